#include "map/GridStorage.h"

#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace GridStorage
{
    namespace
    {
        constexpr std::size_t hugePage = std::size_t(2) << 20;
        constexpr std::size_t blockSize = 8 * hugePage;
        constexpr std::size_t alignment = 64;
        constexpr std::size_t pageSize = 4096;

        // A mapped block handed out front to back; unmapped once nothing in it is in use.
        struct Block
        {
            char *start;
            std::size_t size;
            std::size_t used = 0;
            std::size_t live = 0; // allocations not yet released
        };

        struct State
        {
            std::mutex mutex;
            std::vector<Block> blocks; // the last one is the one being filled
        };

        // Never destroyed: grids held in static storage release their nodes at exit, after the
        // statics of this file would have gone.
        State &state()
        {
            static State *const s = new State;
            return *s;
        }

        std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

        // A block aligned to the huge page size, so that every whole huge page of it can be one.
        char *mapBlock(std::size_t size)
        {
            void *raw = mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (raw == MAP_FAILED) return nullptr;
            const auto address = reinterpret_cast<std::uintptr_t>(raw);
            const std::uintptr_t aligned = roundUp(address, hugePage);
            if (aligned > address) munmap(raw, aligned - address);
            const std::size_t tail = hugePage - (aligned - address);
            if (tail > 0) munmap(reinterpret_cast<char *>(aligned) + size, tail);
            char *start = reinterpret_cast<char *>(aligned);
            // No huge-page advice: where the kernel compacts memory for such advice on the fault, a
            // start-up stalls for tens of milliseconds more than the faults it saves.
            return start;
        }

        // The nodes are written whole as soon as they are handed out: the kernel makes their pages
        // in one call rather than one fault at a time. Kernels without the advice fault as before.
        void prefault(char *p, std::size_t size)
        {
#ifdef MADV_POPULATE_WRITE
            const auto first = reinterpret_cast<std::uintptr_t>(p) / pageSize * pageSize;
            const auto end = reinterpret_cast<std::uintptr_t>(p) + size;
            madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#else
            (void)p, (void)size;
#endif
        }

        Block *blockOf(std::vector<Block> &blocks, const void *p)
        {
            const char *c = static_cast<const char *>(p);
            for (Block &b : blocks)
                if (c >= b.start && c < b.start + b.size) return &b;
            return nullptr;
        }
    }

    void *allocate(std::size_t bytes)
    {
        const std::size_t size = roundUp(bytes == 0 ? 1 : bytes, alignment);
        State &s = state();
        std::lock_guard lock(s.mutex);
        std::vector<Block> &blocks = s.blocks;
        if (blocks.empty() || blocks.back().size - blocks.back().used < size)
        {
            // A block left empty is not kept beside the new one.
            if (!blocks.empty() && blocks.back().live == 0)
            {
                munmap(blocks.back().start, blocks.back().size);
                blocks.pop_back();
            }
            const std::size_t blockBytes = size > blockSize ? roundUp(size, hugePage) : blockSize;
            char *start = mapBlock(blockBytes);
            if (!start) return ::operator new(bytes);
            blocks.push_back(Block{start, blockBytes});
        }
        Block &b = blocks.back();
        char *p = b.start + b.used;
        b.used += size;
        ++b.live;
        prefault(p, size);
        return p;
    }

    void release(void *p, std::size_t bytes)
    {
        if (!p) return;
        State &s = state();
        std::lock_guard lock(s.mutex);
        std::vector<Block> &blocks = s.blocks;
        Block *b = blockOf(blocks, p);
        if (!b)
        {
            ::operator delete(p);
            return;
        }
        if (--b->live > 0) return;
        if (b == &blocks.back())
        {
            // The block being filled is kept for the next grids, from its start again.
            b->used = 0;
            return;
        }
        munmap(b->start, b->size);
        blocks.erase(blocks.begin() + (b - blocks.data()));
    }
}
