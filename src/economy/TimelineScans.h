#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// The searches the producer runs over its resource timelines many times a frame. Each walks the
// timeline in blocks of a fixed size first, so the compiler compares a whole block at once, and
// finishes one entry at a time; the answers are those of the plain entry-by-entry loop. Entries
// narrower than an int are compared at their own width, which packs twice as many into one
// comparison; a value beyond their range is passed by every entry or by none.
namespace TimelineScans
{
    constexpr int block = 16;
    // The searches test blocks of twice that size: the test that ends a block costs as much as
    // several rows of comparisons, and is paid half as often.
    constexpr int scanBlock = 2 * block;

    // Whether `passes` holds for any of the block of entries from `entries`. The block is read as
    // rows of one 16-byte comparison each, a running mask per lane, so that the compiler compares a
    // row at once and lays the rows out one after another instead of looping over them. The lanes
    // are then tested as two 8-byte words rather than one by one.
    template <class T, class Passes>
    bool anyInBlock(const T *entries, Passes passes)
    {
        constexpr int lanes = int(16 / sizeof(T));
        static_assert(scanBlock % lanes == 0);
        T any[lanes] = {};
#pragma GCC unroll 32
        for (int row = 0; row < scanBlock; row += lanes)
            for (int k = 0; k < lanes; ++k) any[k] |= T(-T(passes(entries[row + k])));
        std::uint64_t words[2];
        std::memcpy(words, any, sizeof words);
        return (words[0] | words[1]) != 0;
    }

    // The first index of [from, to) whose entry is below `value`; `to` when there is none.
    template <class T>
    int firstBelow(const std::vector<T> &timeline, int from, int to, int value)
    {
        if constexpr (sizeof(T) < sizeof(int))
        {
            if (value > std::numeric_limits<T>::max()) return std::min(from, to);
            if (value <= std::numeric_limits<T>::min()) return to;
        }
        const T bound = T(value);
        const T *data = timeline.data();
        int t = from;
        for (; t + scanBlock <= to; t += scanBlock)
            if (anyInBlock(data + t, [bound](T entry) { return entry < bound; })) break;
        for (; t < to; ++t)
            if (data[t] < bound) return t;
        return to;
    }

    // The first index of [from, to) whose entry is at least `value`; `to` when there is none.
    template <class T>
    int firstAtLeast(const std::vector<T> &timeline, int from, int to, int value)
    {
        if constexpr (sizeof(T) < sizeof(int))
        {
            if (value > std::numeric_limits<T>::max()) return to;
            if (value <= std::numeric_limits<T>::min()) return std::min(from, to);
        }
        const T bound = T(value);
        const T *data = timeline.data();
        int t = from;
        for (; t + scanBlock <= to; t += scanBlock)
            if (anyInBlock(data + t, [bound](T entry) { return entry >= bound; })) break;
        for (; t < to; ++t)
            if (data[t] >= bound) return t;
        return to;
    }

    // The start of the run of entries at least `value` that ends at `top`, going no lower than
    // `lowest`: the i in [lowest, top + 1] with every entry of [i, top] at least `value`.
    template <class T>
    int tailAtLeast(const std::vector<T> &timeline, int lowest, int top, int value)
    {
        const T *data = timeline.data();
        int i = top;
        for (; i - scanBlock + 1 >= lowest; i -= scanBlock)
            if (anyInBlock(data + (i - scanBlock + 1), [value](T entry) { return entry < value; })) break;
        while (i >= lowest && data[i] >= value) --i;
        return i + 1;
    }

    // Over the entries of [lowest, top] short of `need`, the least of t - (need - entry) x 75 / 16
    // (how soon more gas must flow to cover the shortage there), ties going to the highest t.
    // Returns {that least value, the shortage at its t}; {INT_MAX, 0} when no entry is short.
    struct WorstShortfall
    {
        int frame = INT_MAX;
        int shortage = 0;
    };
    inline WorstShortfall worstGasShortfall(const std::vector<int> &timeline, int lowest, int top, int need)
    {
        const int *data = timeline.data();
        const auto lead = [&](int t)
        {
            // Shifts, not a multiplication and a division: the shortage is positive where it
            // counts, and 75 x s is 64 s + 8 s + 2 s + s.
            const int shortage = need - data[t];
            const int value = t - (((shortage << 6) + (shortage << 3) + (shortage << 1) + shortage) >> 4);
            return shortage > 0 ? value : INT_MAX;
        };
        // The least value and the highest block reaching it, a block at a time; then that
        // block's highest t reaching it. Entries before the first short one cannot take part, and
        // the cheaper comparison finds it.
        int least = INT_MAX;
        int where = 0;
        int whereEnd = 0;
        int t = firstBelow(timeline, lowest, top + 1, need);
        constexpr int lanes = 4;
        for (; t + block <= top + 1; t += block)
        {
            // A running least per lane of a row of four, the rows laid out one after another.
            int laneLeast[lanes] = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
#pragma GCC unroll 16
            for (int row = 0; row < block; row += lanes)
                for (int k = 0; k < lanes; ++k) laneLeast[k] = std::min(laneLeast[k], lead(t + row + k));
            int blockLeast = INT_MAX;
            for (int k = 0; k < lanes; ++k) blockLeast = std::min(blockLeast, laneLeast[k]);
            if (blockLeast != INT_MAX && blockLeast <= least)
            {
                least = blockLeast;
                where = t;
                whereEnd = t + block;
            }
        }
        for (; t <= top; ++t)
        {
            const int value = lead(t);
            if (value != INT_MAX && value <= least)
            {
                least = value;
                where = t;
                whereEnd = t + 1;
            }
        }
        for (int i = whereEnd - 1; i >= where && least != INT_MAX; --i)
            if (lead(i) == least) return {least, need - data[i]};
        return {};
    }
}
