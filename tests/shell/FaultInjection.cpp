// Built only into the tests' faulting copy of the module library: the step named in the
// environment variable KESTRIMBARD_TEST_FAULT, given as "<step name>=<fault>", fails each time the
// module reaches it. Faults: "memory" (a write to a page the kernel refuses), "abort", "terminate"
// and "exception".
#include "shell/KestrimbardAIModule.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <sys/mman.h>

namespace
{
    void fail(const std::string &fault)
    {
        if (fault == "memory")
        {
            static void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int *>(page) = 1;
        }
        else if (fault == "abort") std::abort();
        else if (fault == "terminate") std::terminate();
        else if (fault == "exception") throw std::runtime_error("injected failure");
    }

    void failAtTheNamedStep(const char *step)
    {
        const char *request = std::getenv("KESTRIMBARD_TEST_FAULT");
        const char *separator = request ? std::strchr(request, '=') : nullptr;
        if (!separator) return;
        if (std::string(request, separator) == step) fail(separator + 1);
    }

    // Installed when the library is loaded.
    struct Installer
    {
        Installer() { KestrimbardAIModule::stepObserver = &failAtTheNamedStep; }
    } installer;
}
