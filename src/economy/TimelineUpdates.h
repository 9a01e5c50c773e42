#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// The additions the producer makes to its resource timelines many times a frame: a price over a
// range, and incomes, whose whole gains come from a table kept per rate. Both add a block of a
// fixed size at a time so that the compiler handles a whole block at once; the results are those
// of the plain entry-by-entry loops.
namespace TimelineUpdates
{
    constexpr int block = 16;
    // Each block is done as rows of four entries, one 16-byte addition each, laid out one after
    // another rather than looped over.
    constexpr int lanes = 4;

    // Each of the count entries from data gains amount.
    inline void addToEach(int *data, int count, int amount)
    {
        int i = 0;
        for (; i + block <= count; i += block)
        {
#pragma GCC unroll 16
            for (int row = 0; row < block; row += lanes)
                for (int k = 0; k < lanes; ++k) data[i + row + k] += amount;
        }
        for (; i < count; ++i) data[i] += amount;
    }

    // Entry i of the count entries from data gains steps[i].
    inline void addSteps(int *__restrict data, const int *__restrict steps, int count)
    {
        int i = 0;
        for (; i + block <= count; i += block)
        {
#pragma GCC unroll 16
            for (int row = 0; row < block; row += lanes)
                for (int k = 0; k < lanes; ++k) data[i + row + k] += steps[i + row + k];
        }
        for (; i < count; ++i) data[i] += steps[i];
    }

    // Each of the count supply entries from data gains amount, wrapping at the entries' width as
    // the plain int16_t(entry + amount) does.
    inline void addToEach(int16_t *data, int count, int amount)
    {
        // Wrapping arithmetic at 16 bits gives the same bits as at int width, then truncated.
        const int16_t step = int16_t(amount);
        int i = 0;
        for (; i + block <= count; i += block)
        {
#pragma GCC unroll 16
            for (int k = 0; k < block; ++k) data[i + k] = int16_t(uint16_t(data[i + k]) + uint16_t(step));
        }
        for (; i < count; ++i) data[i] = int16_t(data[i] + amount);
    }

    // Each of the count total supply entries from total gains amount, and the free supply beside
    // it gains what that adds below the cap: min(after, cap) - min(before, cap), all wrapping at
    // the entries' width as the plain loop's int16_t(...) does.
    inline void addSupplyBelowCap(int16_t *__restrict total, int16_t *__restrict free, int count, int amount, int cap)
    {
        // At 16 bits: an entry ends at or above the cap exactly when it starts at or above
        // reach = cap - amount, and the wrapped sum stands for the sum below the cap. A reach past
        // the entries' range (an amount no supply comes near) takes the plain loop.
        const int reach = cap - amount;
        if (reach > INT16_MAX || cap > INT16_MAX || cap < INT16_MIN)
        {
            for (int i = 0; i < count; ++i)
            {
                const int before = total[i];
                const int after = before + amount;
                total[i] = int16_t(after);
                free[i] = int16_t(free[i] + std::min(after, cap) - std::min(before, cap));
            }
            return;
        }
        const int16_t reach16 = int16_t(std::max(reach, int(INT16_MIN)));
        const int16_t cap16 = int16_t(cap);
        const uint16_t step = uint16_t(amount);
        int i = 0;
        for (; i + block <= count; i += block)
        {
#pragma GCC unroll 16
            for (int k = i; k < i + block; ++k)
            {
                const int16_t before = total[k];
                const int16_t after = int16_t(uint16_t(before) + step);
                const int16_t afterBelowCap = before >= reach16 ? cap16 : after;
                const int16_t beforeBelowCap = std::min(before, cap16);
                total[k] = after;
                free[k] = int16_t(uint16_t(free[k]) + uint16_t(afterBelowCap) - uint16_t(beforeBelowCap));
            }
        }
        for (; i < count; ++i)
        {
            const int16_t before = total[i];
            const int16_t after = int16_t(uint16_t(before) + step);
            const int16_t afterBelowCap = before >= reach16 ? cap16 : after;
            const int16_t beforeBelowCap = std::min(before, cap16);
            total[i] = after;
            free[i] = int16_t(uint16_t(free[i]) + uint16_t(afterBelowCap) - uint16_t(beforeBelowCap));
        }
    }

    // The whole parts int(k x rate) for k = 0 .. length - 1, one table per rate kept for the
    // process and grown on demand: an income's gains are the same every time it begins.
    const std::vector<int> &incomeSteps(double rate, int length);
}
