// The model's walks over whole ranges agree with the frame-by-frame walks they replace.
#include "strategy/EcoWalks.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{
    using namespace OpponentEconomicModel;
    constexpr int horizon = EcoTimeline::horizon;
    constexpr int lead = 521;

    // Minerals rise by one every 10 frames and gas by one every 30, then 40 random costs are taken
    // off. A mineral cost stays from its frame on, while a gas cost ends after at most 1999
    // frames, so the gas line can jump back up.
    std::unique_ptr<EcoTimelines> randomLines(std::mt19937 &random)
    {
        auto lines = std::make_unique<EcoTimelines>();
        for (int i = 0; i < horizon; ++i)
        {
            lines->minerals.set(i, i / 10);
            lines->gas.set(i, i / 30);
        }
        lines->minerals.finish();
        lines->gas.finish();
        for (int k = 0; k < 40; ++k)
        {
            const int from = int(random() % horizon);
            lines->minerals.addFrom(from, -int(random() % 300));
            lines->gas.add(from, from + int(random() % 2000), -int(random() % 100));
        }
        return lines;
    }
}

// A unit's walk with a Pylon: its price from frame a on, the Pylon's money moving from the Pylon's
// frame to the unit's below frame m - lead, and no Pylon needed below frame b.
TEST(EcoWalks, WalkWithAPylonMatchesTheFrameByFrameWalk)
{
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round)
    {
        const auto lines = randomLines(random);
        const int n = int(random() % horizon);
        const int a = n + int(random() % 3000), b = n + int(random() % (a - n + 1));
        // b lies in n..a and m within 300 frames of b, so m - lead falls 222 to 821 frames below b
        // and may lie below n, where the walk never gets.
        const int m = std::max(n, b) + int(random() % 600) - 300;
        const int from = a + int(random() % 1500);
        const int price = 50 + int(random() % 200), gasPrice = int(random() % 100), v = 100 + int(random() % 2) * 8;

        // The order inside a frame decides where each need starts: the price is set before the
        // checks and so counts at a itself, while the changes at m - lead and b come after them
        // and count only from the frame below. A walk that never breaks ends at n - 1.
        int needMinerals = 0, needGas = 0, needPylon = v, k = from;
        for (; k >= n; --k)
        {
            if (k == a)
            {
                needMinerals = price + v;
                needGas = gasPrice;
            }
            if (lines->minerals.at(k) < needMinerals || lines->gas.at(k) < needGas) break;
            if (k == m - lead) needMinerals -= v;
            // Before the game a Pylon that is still needed ends the walk, as that read is below
            // anything; once none is needed, those frames are passed over.
            if ((needPylon > 0 || k - lead >= 0) && lines->minerals.at(k - lead) < needPylon) break;
            if (k == b) needPylon = 0;
        }

        // A break is the lowest frame that still has the needs from above it. The price counts at
        // a itself, so its break is a + 1.
        const int walked = walkDownWithPylon(*lines, lead, from, n, {a + 1, m - lead, b}, [&](int frame) {
            PylonNeeds need;
            if (frame <= a)
            {
                need.minerals = price + v - (m - lead <= a && frame < m - lead ? v : 0);
                need.gas = gasPrice;
            }
            else if (frame < m - lead)
                need.minerals = -v;
            need.pylon = frame < b ? 0 : v;
            return need;
        });
        ASSERT_EQ(walked, k) << "round " << round << " n " << n << " a " << a << " b " << b << " m " << m;
    }
}

TEST(EcoWalks, WalkWithBreaksMatchesTheFrameByFrameWalk)
{
    std::mt19937 random(12);
    for (int round = 0; round < 400; ++round)
    {
        const auto lines = randomLines(random);
        const int lo = int(random() % horizon) - 600, first = int(random() % horizon), second = int(random() % horizon);
        const auto needAt = [&](int frame) {
            // Going down, passing `first` makes the price dearer and passing `second` makes it
            // cheaper, in either order. It is never below 50 minerals, and the ramp gives only 49
            // at frame 499, so a walk with a lower `lo` stops there at the latest.
            return Price{80 + (frame < first ? 40 : 0) - (frame < second ? 30 : 0), frame < first ? 20 : 0};
        };
        int i = horizon - 1;
        for (; i >= lo; --i)
            if (lines->minerals.at(i) < needAt(i).minerals || lines->gas.at(i) < needAt(i).gas) break;
        ASSERT_EQ(walkDownWithBreaks(*lines, horizon - 1, lo, {first, second}, needAt), i) << round;
    }
}
