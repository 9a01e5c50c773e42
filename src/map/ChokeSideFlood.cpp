#include "map/ChokeSideFlood.h"

#include "shell/Geo.h"

#include <algorithm>
#include <cstring>

namespace
{
    // The flood runs over a copy of the grids with a border of one half tile all round that
    // counts as visited: no neighbour needs a bounds check. A queued cell is its padded index and
    // its side, in one word.
    std::uint32_t entry(std::uint32_t cell, std::int8_t side) { return cell << 2 | (std::uint32_t(side) & 3u); }
    std::int8_t sideOf(std::uint32_t e)
    {
        constexpr std::int8_t sides[4] = {0, 1, -2, 0};
        return sides[e & 3u];
    }

    // Kept from choke to choke: a start-up floods the whole map once per narrow choke.
    struct FloodBuffers
    {
        std::vector<std::uint8_t> visited, whole;
        std::vector<std::int8_t> side;
        // Every cell is queued at most once (the centre perhaps twice): room for all of them in each.
        std::vector<std::uint32_t> wholeStack, wholeLine, partLine;
    };

    FloodBuffers &buffers()
    {
        static FloodBuffers b;
        return b;
    }
}

void floodChokeSides(const ChokeFences &fences, int mapWidth, int mapHeight, const std::vector<std::uint8_t> &wholeHalfTiles,
                     std::vector<std::int8_t> &sideGrid, std::set<BWAPI::TilePosition> &chokeTiles)
{
    const int gw = 2 * mapWidth, gh = 2 * mapHeight;
    const int pw = gw + 2, ph = gh + 2;
    const std::size_t padded = std::size_t(pw) * std::size_t(ph);
    FloodBuffers &b = buffers();
    b.visited.assign(padded, 1);
    b.whole.assign(padded, 0);
    b.side.assign(padded, 0);
    for (int y = 0; y < gh; ++y)
    {
        const std::size_t row = std::size_t(y + 1) * std::size_t(pw) + 1;
        std::memset(&b.visited[row], 0, std::size_t(gw));
        std::memcpy(&b.whole[row], &wholeHalfTiles[std::size_t(y) * std::size_t(gw)], std::size_t(gw));
    }
    for (auto *q : {&b.wholeStack, &b.wholeLine, &b.partLine})
        if (q->size() < padded + 1) q->resize(padded + 1);

    std::uint8_t *visited = b.visited.data();
    const std::uint8_t *whole = b.whole.data();
    std::int8_t *side = b.side.data();
    std::uint32_t *wholeStack = b.wholeStack.data(), *wholeLine = b.wholeLine.data(), *partLine = b.partLine.data();
    std::size_t stackSize = 0, wholeHead = 0, wholeEnd = 0, partHead = 0, partEnd = 0;
    const std::uint32_t up = std::uint32_t(pw);

    auto validPosition = [&](BWAPI::Position p) { return p.x >= 0 && p.y >= 0 && p.x < mapWidth * 32 && p.y < mapHeight * 32; };
    auto addTile = [&](std::uint32_t c) { chokeTiles.insert(BWAPI::TilePosition((int(c % up) - 1) / 2, (int(c / up) - 1) / 2)); };
    auto cellAt = [&](BWAPI::Position p) { return std::uint32_t(p.x / 16 + 1 + (p.y / 16 + 1) * pw); };
    auto markCell = [&](BWAPI::Position p, std::int8_t v) {
        if (!validPosition(p)) return;
        const std::uint32_t c = cellAt(p);
        side[c] = v;
        if (visited[c]) return;
        visited[c] = 1;
        if (whole[c]) wholeLine[wholeEnd++] = entry(c, v);
        else partLine[partEnd++] = entry(c, v);
        addTile(c);
    };
    auto markLine = [&](BWAPI::Position from, BWAPI::Position to, std::int8_t v) {
        markCell(from, v);
        const int total = int(Geo::approxDistance(to.x - from.x, to.y - from.y));
        for (int d = 8; d < total; d += 8)
        {
            const BWAPI::Position s = Geo::scaleToLength(d, to.x - from.x, to.y - from.y);
            if (s != BWAPI::Positions::Invalid) markCell(from + s, v);
        }
        markCell(to, v);
    };
    markLine(fences.p1, fences.beyond1, -2);
    markLine(fences.beyond1, fences.p2, -2);
    markLine(fences.p3, fences.beyond2, 1);
    markLine(fences.beyond2, fences.p4, 1);

    if (validPosition(fences.centre))
    {
        const std::uint32_t c = cellAt(fences.centre);
        if (!visited[c]) wholeStack[stackSize++] = entry(c, 0);
    }

    // Whole half tiles first: the inside's stack, then the fenced sides' line; then the others.
    while (true)
    {
        std::uint32_t e;
        if (stackSize > 0) e = wholeStack[--stackSize];
        else if (wholeHead < wholeEnd) e = wholeLine[wholeHead++];
        else if (partHead < partEnd) e = partLine[partHead++];
        else break;
        const std::uint32_t c = e >> 2;
        const std::int8_t v = sideOf(e);
        const bool cellWhole = whole[c] != 0;
        const bool cellInside = side[c] == 0;
        auto visit = [&](std::uint32_t n) __attribute__((always_inline)) {
            if (visited[n]) return;
            side[n] = v;
            visited[n] = 1;
            if (v != 0)
            {
                if (cellWhole && whole[n]) wholeLine[wholeEnd++] = entry(n, v);
                else partLine[partEnd++] = entry(n, v);
            }
            else if (whole[n])
                wholeStack[stackSize++] = entry(n, 0);
            if (cellInside) addTile(n);
        };
        // Neighbours (+1, 0), (-1, 0), (0, +1), (0, -1); the border stops the flood at the map's edge.
        visit(c + 1);
        visit(c - 1);
        visit(c + up);
        visit(c - up);
    }
    markLine(fences.p1, fences.p2, 0);
    markLine(fences.p3, fences.p4, 0);

    sideGrid.assign(std::size_t(gw) * std::size_t(gh), 0);
    for (int y = 0; y < gh; ++y)
        std::memcpy(&sideGrid[std::size_t(y) * std::size_t(gw)], &side[std::size_t(y + 1) * std::size_t(pw) + 1], std::size_t(gw));
}
