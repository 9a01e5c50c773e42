#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// The changes the producer makes to its resource timelines many times a frame. Like the searches,
// each works in blocks of a fixed size, so the compiler handles a whole block at once, and
// finishes one entry at a time; the results are those of the plain entry-by-entry loops.
namespace TimelineUpdates
{
    constexpr int block = 16;

    // Adds amount to the entries of [from, to).
    template <class T>
    void addConstant(T *data, int from, int to, int amount)
    {
        int i = from;
        for (; i + block <= to; i += block)
            for (int k = 0; k < block; ++k) data[i + k] = T(data[i + k] + amount);
        for (; i < to; ++i) data[i] = T(data[i] + amount);
    }

    // Entry i of the count entries from data gains steps[i].
    inline void addSteps(int *__restrict data, const int *__restrict steps, int count)
    {
        int i = 0;
        for (; i + block <= count; i += block)
            for (int k = 0; k < block; ++k) data[i + k] += steps[i + k];
        for (; i < count; ++i) data[i] += steps[i];
    }

    // Adds amount to the count total supply entries from total; the free supply entries beside
    // them change by what that adds below the cap.
    inline void addCappedSupply(int16_t *__restrict total, int16_t *__restrict free, int count, int amount, int cap)
    {
        const auto change = [&](int i)
        {
            const int before = total[i];
            const int after = before + amount;
            total[i] = int16_t(after);
            free[i] = int16_t(free[i] + std::min(after, cap) - std::min(before, cap));
        };
        int i = 0;
        for (; i + block <= count; i += block)
            for (int k = 0; k < block; ++k) change(i + k);
        for (; i < count; ++i) change(i);
    }

    // The whole parts int(k x rate) for k = 0 .. length - 1, one table per rate kept for the
    // process and grown on demand: an income's gains are the same every time it begins.
    const std::vector<int> &incomeSteps(double rate, int length);
}
