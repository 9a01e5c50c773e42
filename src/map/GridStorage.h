#pragma once

#include <cstddef>

// Storage for the navigation grids' nodes. A large map's grids together take tens of megabytes
// that the start of a game writes all at once; they are carved out of a few large aligned blocks
// instead of thousands of separate allocations.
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
