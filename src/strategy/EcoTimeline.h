#pragma once

#include <array>
#include <climits>
#include <vector>

// One per-frame value of the opponent economic model (its mineral bank, gas bank or free supply)
// over the model's horizon. Purchases are range updates; walks look for the last frame below a
// need. Both are answered through per-block minimums, so neither touches every frame.
//
// Every frame outside the horizon is safe to name: updates are clipped to it, a frame before 0
// reads as "nothing affordable, supply blocked" and a frame at or after the horizon reads as the
// horizon's last frame.
class EcoTimeline
{
public:
    static constexpr int horizon = 20000;
    // What a frame before the game reads as: below every price and every supply need.
    static constexpr int beforeGame = INT_MIN / 4;

    EcoTimeline();

    int at(int frame) const;
    // Sets the stored values from frame 0 on; call finish() after the last one.
    void set(int frame, int value) { values[std::size_t(frame)] = value; }
    void finish();

    // Adds `delta` to the frames [from, to), clipped to the horizon.
    void add(int from, int to, int delta);
    void addFrom(int from, int delta) { add(from, horizon, delta); }

    // The highest frame of [lo, hi] whose value is below `threshold`. Frames before 0 always are;
    // when there is none, lo - 1.
    int lastBelow(int lo, int hi, int threshold) const;
    // The lowest frame of [lo, hi] (within the horizon) below `threshold`; hi + 1 when none.
    int firstBelow(int lo, int hi, int threshold) const;

private:
    static constexpr int blockSize = 64;
    static constexpr int blocks = (horizon + blockSize - 1) / blockSize;

    int blockMin(int block) const { return minimums[std::size_t(block)] + pending[std::size_t(block)]; }
    void refreshBlock(int block);

    std::array<int, horizon> values{};
    std::array<int, blocks> pending{};  // added to every value of the block
    std::array<int, blocks> minimums{}; // of the stored values, without the pending add
};

// The three timelines of one view of the enemy's economy.
struct EcoTimelines
{
    EcoTimeline minerals;
    EcoTimeline gas;
    EcoTimeline supply;
};
