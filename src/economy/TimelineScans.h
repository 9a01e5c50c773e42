#pragma once

#include <algorithm>
#include <climits>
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
        for (; t + block <= to; t += block)
        {
            // All ones for an entry below: the masks the comparison gives, kept at its width.
            T any = 0;
            for (int k = 0; k < block; ++k) any |= T(-T(data[t + k] < bound));
            if (any) break;
        }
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
        for (; t + block <= to; t += block)
        {
            T any = 0;
            for (int k = 0; k < block; ++k) any |= T(-T(data[t + k] >= bound));
            if (any) break;
        }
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
        for (; i - block + 1 >= lowest; i -= block)
        {
            int any = 0;
            for (int k = 0; k < block; ++k) any |= int(data[i - block + 1 + k] < value);
            if (any) break;
        }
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
        for (; t + block <= top + 1; t += block)
        {
            int leads[block];
            for (int k = 0; k < block; ++k) leads[k] = lead(t + k);
            int blockLeast = INT_MAX;
            for (int k = 0; k < block; ++k) blockLeast = std::min(blockLeast, leads[k]);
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
