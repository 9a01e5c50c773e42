#pragma once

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

    // The whole parts int(k x rate) for k = 0 .. length - 1, one table per rate kept for the
    // process and grown on demand: an income's gains are the same every time it begins.
    const std::vector<int> &incomeSteps(double rate, int length);
}
