#pragma once

#include <cstddef>

// Storage for the navigation grids' nodes. A large map's grids together take tens of megabytes
// that the start of a game writes all at once; carved out of large blocks backed by huge pages
// where the system offers them, that memory is touched with a few hundred page faults instead of
// many thousands.
namespace GridStorage
{
    void *allocate(std::size_t bytes);
    void release(void *p, std::size_t bytes);

    // A standard allocator over that storage.
    template <class T>
    struct Allocator
    {
        using value_type = T;

        Allocator() = default;
        template <class U>
        Allocator(const Allocator<U> &) noexcept
        {
        }

        T *allocate(std::size_t n) { return static_cast<T *>(GridStorage::allocate(n * sizeof(T))); }
        void deallocate(T *p, std::size_t n) noexcept { GridStorage::release(p, n * sizeof(T)); }

        template <class U>
        bool operator==(const Allocator<U> &) const noexcept
        {
            return true;
        }
    };
}
