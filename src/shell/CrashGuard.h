#pragma once

#include <cstdint>
#include <functional>

// Stops any failure inside a guarded call (a frame pass, the start or the end of a game) from
// taking the game down: the failure is logged and the module turns idle for the rest of the
// process.
namespace CrashGuard
{
    // Set at the first caught failure; never cleared in the process.
    extern bool minimalMode;
    // Failures caught so far in the process.
    extern int hitCount;

    // The codes a Windows build reports for the same failures, so one log format serves both.
    constexpr std::uint32_t accessViolation = 0xc0000005;
    constexpr std::uint32_t integerDivideByZero = 0xc0000094;
    constexpr std::uint32_t illegalInstruction = 0xc000001d;
    constexpr std::uint32_t cppException = 0xe06d7363;
    // abort(), a failed assertion or std::terminate: the Windows C runtime's abort reports itself
    // with the fatal-application-exit status, and its std::terminate ends in abort as well.
    constexpr std::uint32_t fatalAppExit = 0x40000015;

    // Code of a fatal signal; the access-violation code for an unknown one.
    std::uint32_t codeForSignal(int signalNumber);

    // Runs call. A C++ exception leaving it, a std::terminate call, or a segmentation fault, bus
    // error, arithmetic fault, illegal instruction or abort raised inside it is reported through
    // onException and execution continues here. Returns whether the call ran to its end.
    // A fault abandons the call's stack frames without running their destructors; the module stays
    // idle afterwards, so nothing of that state is used for play again.
    bool runGuarded(const std::function<void()> &call);

    // Counts the failure and writes the crash line; answers that the failure is handled.
    bool onException(std::uint32_t code);
}
