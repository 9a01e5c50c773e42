#include "units/RangeGrid.h"

#include <sys/mman.h>

namespace ZeroedStorage
{
    namespace
    {
        // From this size on, a mapping of its own: fresh pages come zeroed and are only filled in
        // when touched. Smaller storage is not worth a system call.
        constexpr std::size_t mappedFrom = 64 * 1024;
    }

    void *allocate(std::size_t bytes)
    {
        if (bytes >= mappedFrom)
        {
            void *p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) throw std::bad_alloc();
            return p;
        }
        if (void *p = std::calloc(bytes == 0 ? 1 : bytes, 1)) return p;
        throw std::bad_alloc();
    }

    void release(void *p, std::size_t bytes)
    {
        if (!p) return;
        if (bytes >= mappedFrom)
            munmap(p, bytes);
        else
            std::free(p);
    }
}
