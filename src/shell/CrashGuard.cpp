#include "shell/CrashGuard.h"

#include "shell/FrameStats.h"

#include <BWAPI/Game.h>

#include <array>
#include <csetjmp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <pthread.h>

namespace CrashGuard
{
    bool minimalMode = false;
    int hitCount = 0;

    namespace
    {
        constexpr std::array<int, 5> guardedSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

        sigjmp_buf recoveryPoint;
        pthread_t guardedThread;
        volatile std::uint32_t caughtCode = 0;
        std::array<struct sigaction, guardedSignals.size()> previousActions{};
        std::terminate_handler previousTerminate = nullptr;

        // Own stack for the handler, so a stack overflow inside the call can be caught too.
        alignas(16) char handlerStack[64 * 1024];

        [[noreturn]] void recover(std::uint32_t code)
        {
            caughtCode = code;
            siglongjmp(recoveryPoint, 1);
        }

        void handleSignal(int signalNumber, siginfo_t *, void *)
        {
            if (!pthread_equal(pthread_self(), guardedThread))
            {
                // Not the call's thread: hand the fault back to whoever handled it before us, which
                // the faulting instruction (or abort, raising again) then meets.
                for (std::size_t i = 0; i < guardedSignals.size(); ++i)
                    if (guardedSignals[i] == signalNumber) sigaction(signalNumber, &previousActions[i], nullptr);
                return;
            }
            recover(codeForSignal(signalNumber));
        }

        [[noreturn]] void handleTerminate()
        {
            if (pthread_equal(pthread_self(), guardedThread)) recover(fatalAppExit);
            if (previousTerminate) previousTerminate();
            std::abort();
        }

        // Installs the handlers (and a handler stack when the thread has none) for its lifetime,
        // then puts back what the host had.
        class HandlerScope
        {
        public:
            HandlerScope()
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
                previousTerminate = std::set_terminate(&handleTerminate);
            }

            ~HandlerScope()
            {
                std::set_terminate(previousTerminate);
                for (std::size_t i = 0; i < guardedSignals.size(); ++i)
                    sigaction(guardedSignals[i], &previousActions[i], nullptr);
                if (ownStackInstalled) sigaltstack(&previousStack, nullptr);
            }

            HandlerScope(const HandlerScope &) = delete;
            HandlerScope &operator=(const HandlerScope &) = delete;

        private:
            stack_t previousStack{};
            bool ownStackInstalled = false;
        };

        // A jump out of a catch block, or out of the terminate handler of an exception that left a
        // noexcept function, abandons handlers that had taken their exception: end them, so the
        // thread's exception state is again what it was before the call.
        void endAbandonedCatches(const std::exception_ptr &before)
        {
            for (std::exception_ptr top = std::current_exception(); top && top != before; top = std::current_exception())
                abi::__cxa_end_catch();
        }

        // Kept out of line so that the recovery point's frame holds nothing the jump could clobber.
        [[gnu::noinline]] bool runCall(const std::function<void()> &call, std::uint32_t &code)
        {
            try
            {
                call();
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
            case SIGABRT: return fatalAppExit;
            default: return accessViolation;
        }
    }

    bool runGuarded(const std::function<void()> &call)
    {
        const std::exception_ptr exceptionBefore = std::current_exception();
        HandlerScope scope;
        std::uint32_t code = 0;

        // The mask is saved so that returning through the jump unblocks the caught signal again.
        if (sigsetjmp(recoveryPoint, 1) != 0)
        {
            endAbandonedCatches(exceptionBefore);
            onException(caughtCode);
            return false;
        }

        if (runCall(call, code)) return true;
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
