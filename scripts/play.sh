#!/usr/bin/env bash
# Installs what is missing, builds in build/ and plays one game of the module on a shipped map
# with the host's default settings (against the passive opponent), then prints the summary.
# Host options may follow, e.g.
#   scripts/play.sh --map Crossroads --opponent zerg-rush --frames 20000
# or a batch: scripts/play.sh --map Ridgeway --map Crossroads --opponent protoss-waves --games 3
set -euo pipefail
cd "$(dirname "$0")/.."

"scripts/setup.sh"

jobs=$(nproc 2>/dev/null || echo 4)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$jobs" --target kestrimbard-host Kestrimbard

# The game's working directory holds bwapi-data/ (the module's files and logs).
mkdir -p run
exec build/host/kestrimbard-host --workdir run "$@"
