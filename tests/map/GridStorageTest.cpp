/*
 * Checks grid memory first as raw blocks and then through vectors that use its allocator. The raw
 * blocks are all held at once, filled with their own index and compared for overlap, then released
 * out of order before the same sizes are requested again. The vector test checks that copying and
 * moving keep the contents.
 */
#include "map/GridStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
    struct Span
    {
        char *start;
        // Kept because release takes the size along with the pointer.
        std::size_t bytes;
    };

    // Sizes of a large map's grids, one larger than a block, and odd small ones.
    const std::size_t sizes[] = {512 * 1024, 2 * 1024 * 1024, 40 * 1024 * 1024, 1, 24, 512 * 1024 + 8, 3 * 1024 * 1024};
}

TEST(GridStorage, AllocationsAreAlignedWritableAndApart)
{
    std::vector<Span> spans;
    for (int round = 0; round < 6; ++round)
        for (std::size_t bytes : sizes)
        {
            char *p = static_cast<char *>(GridStorage::allocate(bytes));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
            // Six rounds of seven sizes give 42 spans, so the mask never wraps and each span has
            // its own fill byte.
            std::memset(p, int(spans.size() & 0xFF), bytes);
            spans.push_back({p, bytes});
        }
    // Each keeps what was written to it: none overlaps another.
    for (std::size_t i = 0; i < spans.size(); ++i)
    {
        const char expected = char(i & 0xFF);
        EXPECT_EQ(spans[i].start[0], expected) << i;
        EXPECT_EQ(spans[i].start[spans[i].bytes - 1], expected) << i;
    }
    std::vector<Span> sorted = spans;
    std::sort(sorted.begin(), sorted.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
    // Compares whole ranges, which catches an overlap that leaves the first and last bytes intact.
    // Blocks may touch, hence less or equal.
    for (std::size_t i = 1; i < sorted.size(); ++i) EXPECT_LE(sorted[i - 1].start + sorted[i - 1].bytes, sorted[i].start);

    // Released in another order than allocated, then taken again, as the next game's grids are.
    for (std::size_t i = 0; i < spans.size(); i += 2) GridStorage::release(spans[i].start, spans[i].bytes);
    for (std::size_t i = 1; i < spans.size(); i += 2) GridStorage::release(spans[i].start, spans[i].bytes);
    for (std::size_t bytes : sizes)
    {
        char *p = static_cast<char *>(GridStorage::allocate(bytes));
        std::memset(p, 7, bytes);
        EXPECT_EQ(p[bytes - 1], 7);
        GridStorage::release(p, bytes);
    }
}

TEST(GridStorage, VectorsOverItCopyAndMove)
{
    std::vector<int, GridStorage::Allocator<int>> a(100000);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = int(i * 3);
    // Copied before the move, which takes the contents out of the source vector.
    const auto copy = a;
    const auto moved = std::move(a);
    ASSERT_EQ(copy.size(), 100000u);
    ASSERT_EQ(moved.size(), 100000u);
    for (std::size_t i = 0; i < copy.size(); i += 997)
    {
        EXPECT_EQ(copy[i], int(i * 3));
        EXPECT_EQ(moved[i], int(i * 3));
    }
    EXPECT_NE(copy.data(), moved.data());
}
