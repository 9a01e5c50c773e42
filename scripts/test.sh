#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   scripts/test.sh              normal build in build/
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer build with clang in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."

"scripts/setup.sh" "$@"

build_dir=build
cmake_args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
    # The sanitizer build uses clang, so the tree is kept building with both compilers.
    build_dir=build-sanitize
    export CC=clang CXX=clang++
    cmake_args+=(-DCMAKE_CXX_COMPILER=clang++ -DKESTRIMBARD_SANITIZE=ON -DKESTRIMBARD_BENCHMARKS=OFF)
    # A folder configured earlier with another compiler starts afresh: on a compiler change CMake
    # drops its cache and, with it, the options given here.
    if [ -f "$build_dir/CMakeCache.txt" ] && ! grep -Eq '^CMAKE_CXX_COMPILER:[A-Z]+=.*clang\+\+$' "$build_dir/CMakeCache.txt"; then
        rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
    fi
    # handle_abort: a sanitizer's report ends the test even inside the module's crash guard, which
    # would otherwise take the sanitizer's abort for a fault of the module and play on.
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:handle_abort=1}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
fi

jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B "$build_dir" "${cmake_args[@]}"
cmake --build "$build_dir" --parallel "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 600
