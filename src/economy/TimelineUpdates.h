#pragma once

#include <vector>

// The incomes the producer adds to its resource timelines many times a frame: an income's whole
// gains come from a table kept per rate, added a block of a fixed size at a time so that the
// compiler handles a whole block at once; the results are those of the plain entry-by-entry loop.
namespace TimelineUpdates
{
    constexpr int block = 16;

    // Entry i of the count entries from data gains steps[i].
    inline void addSteps(int *__restrict data, const int *__restrict steps, int count)
    {
        int i = 0;
        for (; i + block <= count; i += block)
            for (int k = 0; k < block; ++k) data[i + k] += steps[i + k];
        for (; i < count; ++i) data[i] += steps[i];
    }

    // The whole parts int(k x rate) for k = 0 .. length - 1, one table per rate kept for the
    // process and grown on demand: an income's gains are the same every time it begins.
    const std::vector<int> &incomeSteps(double rate, int length);
}
