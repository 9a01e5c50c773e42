// The producer's block-wise timeline searches against the plain entry-by-entry loops they stand
// for, on timelines whose lengths and ranges cross the block boundaries.
#include "economy/TimelineScans.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // Searches the half-open range [from, to) and answers to when nothing is below value. An empty
    // or reversed range therefore also answers to.
    int plainFirstBelow(const std::vector<int> &timeline, int from, int to, int value)
    {
        for (int t = from; t < to; ++t)
            if (timeline[t] < value) return t;
        return to;
    }

    // Here top is inclusive. The answer is where the unbroken run of entries reaching value up to
    // top begins: for 60, 40, 50, 55 and value 50 it is 2, because the 40 stops the scan. It is
    // top + 1 when the top entry itself falls short, and lowest when none does.
    int plainTailAtLeast(const std::vector<int> &timeline, int lowest, int top, int value)
    {
        int i = top;
        while (i >= lowest && timeline[i] >= value) --i;
        return i + 1;
    }

    // The gas shortfall loop as first written: scanning down, a strictly smaller lead wins.
    TimelineScans::WorstShortfall plainWorstShortfall(const std::vector<int> &timeline, int lowest, int top, int need)
    {
        TimelineScans::WorstShortfall worst;
        for (int t = top; t >= lowest; --t)
        {
            const int shortage = need - timeline[t];
            // The division truncates, so shortage 8 gives 600 / 16 = 37 frames. An entry at 100
            // short by 16 leads to frame 25, and one at 60 short by 8 leads to 23 and replaces it.
            // On equal frames the later entry stays, since it was met first.
            if (shortage > 0 && t - shortage * 75 / 16 < worst.frame) worst = {t - shortage * 75 / 16, shortage};
        }
        return worst;
    }

    // Timelines of 0 to 70 entries: flat, rising with dips, or noisy around the searched value.
    std::vector<std::vector<int>> sampleTimelines()
    {
        // The fixed seed makes a failing timeline come back on the next run with the same standard
        // library.
        std::mt19937 random(7);
        const auto draw = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        std::vector<std::vector<int>> timelines;
        for (int length = 0; length <= 70; ++length)
            for (int shape = 0; shape < 3; ++shape)
            {
                // Shape 0 keeps this fill, so value 50 meets it exactly and 51 misses it by one.
                std::vector<int> timeline(std::size_t(length), 50);
                for (int i = 0; i < length; ++i)
                {
                    // One entry in ten drops by up to 60, so a rising timeline can fall below a
                    // value again after having reached it, even below 0.
                    if (shape == 1) timeline[i] = 20 + 2 * i - (draw(0, 9) == 0 ? draw(0, 60) : 0);
                    if (shape == 2) timeline[i] = draw(40, 60);
                }
                timelines.push_back(timeline);
            }
        return timelines;
    }
}

TEST(TimelineScans, TheBlockwiseSearchesAnswerAsTheirPlainLoops)
{
    for (const auto &timeline : sampleTimelines())
    {
        const int length = int(timeline.size());
        // Starting at length itself gives the empty range, and the empty timeline gets its one
        // turn that way. No entry reaches 200, the highest possible being 20 + 2 * 69 = 158.
        for (int from = 0; from <= length; ++from)
            for (const int value : {0, 45, 50, 51, 55, 200})
            {
                SCOPED_TRACE(testing::Message() << "length " << length << " from " << from << " value " << value);
                EXPECT_EQ(TimelineScans::firstBelow(timeline, from, length, value), plainFirstBelow(timeline, from, length, value));
                // This search and the shortfall take an inclusive top, hence length - 1 where
                // firstBelow takes length.
                EXPECT_EQ(TimelineScans::tailAtLeast(timeline, from, length - 1, value),
                          plainTailAtLeast(timeline, from, length - 1, value));
                const auto worst = TimelineScans::worstGasShortfall(timeline, from, length - 1, value);
                const auto plain = plainWorstShortfall(timeline, from, length - 1, value);
                EXPECT_EQ(worst.frame, plain.frame);
                EXPECT_EQ(worst.shortage, plain.shortage);
            }
    }
}

TEST(TimelineScans, FirstAtLeastFindsTheEndOfAShortRun)
{
    // Supply entries: short of 4 over [3, 40), met again from 40 on.
    std::vector<int16_t> supply(60, 8);
    for (int t = 3; t < 40; ++t) supply[std::size_t(t)] = 2;
    const struct
    {
        // With {3, 40} the run of 2s fills the range and with {20, 35} it outlasts it, so both
        // answer their end. {60, 60} is empty and answers 60 without reading past the last entry.
        int from, to, expected;
    } cases[] = {{0, 60, 0}, {3, 60, 40}, {3, 40, 40}, {20, 35, 35}, {41, 60, 41}, {60, 60, 60}};
    for (const auto &c : cases)
        EXPECT_EQ(TimelineScans::firstAtLeast(supply, c.from, c.to, 4), c.expected) << c.from << ".." << c.to;
    EXPECT_EQ(TimelineScans::firstBelow(supply, 0, 60, 4), 3);
    EXPECT_EQ(TimelineScans::firstBelow(supply, 40, 60, 4), 60);
}

// Supply entries are 16 bits wide and compared at that width: values at and beyond its range,
// and entries at its ends, answer as the plain loops over ints would.
TEST(TimelineScans, NarrowEntriesAnswerAsWideOnesAtTheEndsOfTheirRange)
{
    const int low = std::numeric_limits<int16_t>::min();
    const int high = std::numeric_limits<int16_t>::max();
    std::vector<int16_t> narrow(50, 7);
    // The extremes sit at separate places, so ranges starting at 6 or 22, or ending at 21, can
    // leave one or both out.
    narrow[5] = int16_t(low);
    narrow[21] = int16_t(high);
    narrow[38] = -1;
    const std::vector<int> wide(narrow.begin(), narrow.end());
    // A value cut to 16 bits would wrap: 32768 would become -32768, and firstBelow would find
    // nothing although every entry is below 32768. The range {40, 35} is reversed and must answer
    // 35.
    for (const int value : {low - 70000, low - 1, low, low + 1, -1, 0, 7, 8, high - 1, high, high + 1, high + 70000})
        for (const auto &[from, to] : {std::pair{0, 50}, {6, 50}, {22, 50}, {6, 21}, {30, 30}, {40, 35}})
        {
            SCOPED_TRACE(testing::Message() << "value " << value << " over " << from << ".." << to);
            EXPECT_EQ(TimelineScans::firstBelow(narrow, from, to, value), plainFirstBelow(wide, from, to, value));
            // Starts as the answer for no match, which also covers the empty and the reversed
            // range.
            int plainAtLeast = to;
            for (int t = from; t < to; ++t)
                if (wide[t] >= value)
                {
                    plainAtLeast = t;
                    break;
                }
            EXPECT_EQ(TimelineScans::firstAtLeast(narrow, from, to, value), plainAtLeast);
        }
}
