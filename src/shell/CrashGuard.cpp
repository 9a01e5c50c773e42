#include "shell/CrashGuard.h"

#include "shell/FrameStats.h"

#include <BWAPI/Game.h>

#include <array>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <pthread.h>

namespace CrashGuard
{
    bool minimalMode = false;
    int hitCount = 0;

    namespace
    {
        constexpr std::array<int, 4> guardedSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

        sigjmp_buf recoveryPoint;
        pthread_t guardedThread;
        volatile sig_atomic_t caughtSignal = 0;
        std::array<struct sigaction, guardedSignals.size()> previousActions{};

        // Own stack for the handler, so a stack overflow inside the pass can be caught too.
        alignas(16) char handlerStack[64 * 1024];

        [[noreturn]] void onFatalSignal(int signalNumber)
        {
            caughtSignal = signalNumber;
            siglongjmp(recoveryPoint, 1);
        }

        void handleSignal(int signalNumber, siginfo_t *, void *)
        {
            if (!pthread_equal(pthread_self(), guardedThread))
            {
                // Not the pass's thread: hand the fault back to whoever handled it before us, which
                // the faulting instruction then raises again.
                for (std::size_t i = 0; i < guardedSignals.size(); ++i)
                    if (guardedSignals[i] == signalNumber) sigaction(signalNumber, &previousActions[i], nullptr);
                return;
            }
            onFatalSignal(signalNumber);
        }

        // Installs the handlers (and a handler stack when the thread has none) for its lifetime.
        class SignalScope
        {
        public:
            SignalScope()
            {
                guardedThread = pthread_self();

                stack_t current{};
                sigaltstack(nullptr, &current);
                if (current.ss_flags & SS_DISABLE)
                {
                    stack_t own{};
                    own.ss_sp = handlerStack;
                    own.ss_size = sizeof(handlerStack);
                    own.ss_flags = 0;
                    ownStackInstalled = sigaltstack(&own, &previousStack) == 0;
                }

                struct sigaction action{};
                action.sa_sigaction = &handleSignal;
                action.sa_flags = SA_SIGINFO | SA_ONSTACK;
                sigemptyset(&action.sa_mask);
                for (std::size_t i = 0; i < guardedSignals.size(); ++i)
                    sigaction(guardedSignals[i], &action, &previousActions[i]);
            }

            ~SignalScope()
            {
                for (std::size_t i = 0; i < guardedSignals.size(); ++i)
                    sigaction(guardedSignals[i], &previousActions[i], nullptr);
                if (ownStackInstalled) sigaltstack(&previousStack, nullptr);
            }

            SignalScope(const SignalScope &) = delete;
            SignalScope &operator=(const SignalScope &) = delete;

        private:
            stack_t previousStack{};
            bool ownStackInstalled = false;
        };

        // Kept out of line so that the recovery point's frame holds nothing the jump could clobber.
        [[gnu::noinline]] bool runPass(const std::function<void()> &pass, std::uint32_t &code)
        {
            try
            {
                pass();
                return true;
            }
            catch (...)
            {
                code = cppException;
                return false;
            }
        }
    }

    std::uint32_t codeForSignal(int signalNumber)
    {
        switch (signalNumber)
        {
            case SIGFPE: return integerDivideByZero;
            case SIGILL: return illegalInstruction;
            default: return accessViolation;
        }
    }

    bool runGuarded(const std::function<void()> &pass)
    {
        SignalScope scope;
        std::uint32_t code = 0;

        // The mask is saved so that returning through the jump unblocks the caught signal again.
        if (sigsetjmp(recoveryPoint, 1) != 0)
        {
            onException(codeForSignal(caughtSignal));
            return false;
        }

        if (runPass(pass, code)) return true;
        onException(code);
        return false;
    }

    bool onException(std::uint32_t code)
    {
        ++hitCount;
        const int frame = BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->getFrameCount() : 0;
        char hex[16];
        std::snprintf(hex, sizeof(hex), "%x", unsigned(code));
        FrameStats::appendLine("CRASH GUARD: SEH exception 0x" + std::string(hex) + " at frame " + std::to_string(frame) +
                               " (hit #" + std::to_string(hitCount) + ") - degrading to minimal mode");
        return true;
    }
}
