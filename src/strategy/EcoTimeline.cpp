/*
 * Keeps one value per frame in two layers, a stored number and a pending amount shared by its
 * block. A long range update therefore rewrites frames only in its two end blocks and changes one
 * number for each block between. The searches skip a whole block when its minimum plus pending
 * amount is not below the threshold. After direct writes through set(), finish() has to run, since
 * it clears the pending amounts and rebuilds the minimums.
 */
#include "strategy/EcoTimeline.h"

#include <algorithm>

EcoTimeline::EcoTimeline() { finish(); }

int EcoTimeline::at(int frame) const
{
    if (frame < 0) return beforeGame;
    frame = std::min(frame, horizon - 1);
    return values[std::size_t(frame)] + pending[std::size_t(frame / blockSize)];
}

void EcoTimeline::refreshBlock(int block)
{
    // 20000 frames make 313 blocks; the last begins at 19968 and holds only 32 frames, hence the
    // clip.
    const int begin = block * blockSize, end = std::min(horizon, begin + blockSize);
    int lowest = INT_MAX;
    for (int i = begin; i < end; ++i) lowest = std::min(lowest, values[std::size_t(i)]);
    minimums[std::size_t(block)] = lowest;
}

void EcoTimeline::finish()
{
    pending.fill(0);
    for (int b = 0; b < blocks; ++b) refreshBlock(b);
}

void EcoTimeline::add(int from, int to, int delta)
{
    from = std::max(from, 0);
    to = std::min(to, horizon);
    if (from >= to || delta == 0) return;
    // For the range [60, 200) the end blocks are 0 and 3: frames 60 to 63 and 192 to 199 change
    // singly, blocks 1 and 2 through their pending amount.
    const int firstBlock = from / blockSize, lastBlock = (to - 1) / blockSize;
    auto addPart = [&](int block, int begin, int end) {
        for (int i = begin; i < end; ++i) values[std::size_t(i)] += delta;
        refreshBlock(block);
    };
    if (firstBlock == lastBlock)
    {
        addPart(firstBlock, from, to);
        return;
    }
    addPart(firstBlock, from, (firstBlock + 1) * blockSize);
    for (int b = firstBlock + 1; b < lastBlock; ++b) pending[std::size_t(b)] += delta;
    addPart(lastBlock, lastBlock * blockSize, to);
}

int EcoTimeline::lastBelow(int lo, int hi, int threshold) const
{
    const int none = lo - 1;
    if (hi < lo) return none;
    if (hi >= horizon)
    {
        // Frames past the end all read as the last one, so if that is below the threshold the
        // highest match is hi itself.
        if (at(horizon - 1) < threshold) return hi;
        hi = horizon - 1;
    }
    const int start = std::max(lo, 0);
    for (int i = hi; i >= start;)
    {
        const int block = i / blockSize, blockBegin = block * blockSize;
        if (blockMin(block) >= threshold)
        {
            i = blockBegin - 1;
            continue;
        }
        const int add = pending[std::size_t(block)];
        for (const int stop = std::max(blockBegin, start); i >= stop; --i)
            if (values[std::size_t(i)] + add < threshold) return i;
    }
    return lo < 0 ? std::min(hi, -1) : none;
}

int EcoTimeline::firstBelow(int lo, int hi, int threshold) const
{
    const int none = hi + 1;
    lo = std::max(lo, 0);
    hi = std::min(hi, horizon - 1);
    for (int i = lo; i <= hi;)
    {
        const int block = i / blockSize, blockEnd = block * blockSize + blockSize - 1;
        if (blockMin(block) >= threshold)
        {
            i = blockEnd + 1;
            continue;
        }
        const int add = pending[std::size_t(block)];
        for (const int stop = std::min(blockEnd, hi); i <= stop; ++i)
            if (values[std::size_t(i)] + add < threshold) return i;
    }
    return none;
}
