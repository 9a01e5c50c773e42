// The map's own base search, used when the module installs no base creation: resources go to the
// area they stand in, then each area places depots where the resources left over pull hardest.
#include "BWEM/Map.h"

#include <algorithm>
#include <cmath>

namespace BWEM
{
    namespace
    {
        constexpr int minMineralAmount = 40;   // smaller fields are not worth a base
        constexpr int minGeyserAmount = 300;
        constexpr int pullTiles = 13;          // a resource pulls depots up to this many tiles away
        constexpr int keepAwayTiles = 3;       // no depot this close to a resource
        constexpr int minBaseSpacing = 10;     // tiles between two bases of one area
        constexpr int assignRange = 320;       // pixels from the depot to the resources it mines
        const BWAPI::TilePosition depotSize(4, 3);

        struct PixelRect
        {
            int left, top, right, bottom;   // inclusive
        };

        // Tile (2, 3) with size 4 x 3 gives left 64, top 96, right 191 and bottom 191; the -1
        // makes the far edges the last pixels inside.
        PixelRect rectOf(BWAPI::TilePosition topLeft, BWAPI::TilePosition size)
        {
            return {topLeft.x * 32, topLeft.y * 32, (topLeft.x + size.x) * 32 - 1, (topLeft.y + size.y) * 32 - 1};
        }

        // 0 inside, the gap beside it, the rounded Euclidean distance to the nearest corner diagonally.
        int distanceToRect(BWAPI::Position p, const PixelRect &r)
        {
            const int dx = p.x < r.left ? r.left - p.x : (p.x > r.right ? p.x - r.right : 0);
            const int dy = p.y < r.top ? r.top - p.y : (p.y > r.bottom ? p.y - r.bottom : 0);
            if (dx && dy) return int(std::sqrt(double(dx) * dx + double(dy) * dy) + 0.5);
            return dx + dy;
        }

        // Gives lo when hi is below lo, as happens for an area narrower or lower than a depot; the
        // search range then shrinks to one position in that direction.
        int clampInto(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

        bool isGeyser(const Ressource *r) { return dynamic_cast<const Geyser *>(r) != nullptr; }
    }

    void Map::assignResourcesToAreas()
    {
        // A resource belongs to the highest-numbered area under its footprint.
        const auto areaUnder = [&](const Neutral &n) -> Area * {
            // Starting at 0 means that only positive ids can win. With none under its footprint, a
            // resource goes to no area.
            Area::id best = 0;
            for (int y = std::max(0, n.TopLeft().y); y < std::min(tileSize.y, n.TopLeft().y + n.Size().y); ++y)
                for (int x = std::max(0, n.TopLeft().x); x < std::min(tileSize.x, n.TopLeft().x + n.Size().x); ++x)
                    best = std::max(best, TileAreaId({x, y}));
            return best > 0 ? &areas[size_t(best - 1)] : nullptr;
        };
        // The areas receive plain pointers, so the objects in minerals and geysers must live as
        // long as the areas use them.
        for (const auto &m : minerals)
            if (Area *a = areaUnder(*m)) a->minerals.push_back(m.get());
        for (const auto &g : geysers)
            if (Area *a = areaUnder(*g)) a->geysers.push_back(g.get());
    }

    // Places one base per round in each area: add up the pull of the resources left, score the
    // depot positions in a window around them, keep the best valid one, and take the resources
    // near it off the list. assignResourcesToAreas has to run first, since the rounds start from
    // the lists it fills.
    void Map::createBases()
    {
        const size_t tiles = size_t(tileSize.x) * size_t(tileSize.y);
        std::vector<int> potential(tiles, 0);
        std::vector<uint8_t> forbidden(tiles, 0);
        // Lists the cells written in a round, so that clearing them needs no pass over the whole
        // map. Duplicates do no harm.
        std::vector<size_t> touched;
        const auto at = [&](BWAPI::TilePosition t) { return size_t(t.x + t.y * tileSize.x); };

        baseCount = 0;
        for (Area &area : areas)
        {
            std::vector<const Ressource *> remaining;
            for (const Mineral *m : area.minerals)
                if (m->InitialAmount() >= minMineralAmount && !m->Blocking()) remaining.push_back(m);
            for (const Geyser *g : area.geysers)
                if (g->InitialAmount() >= minGeyserAmount) remaining.push_back(g);
            // Each base takes at least one resource off the list, so a list of bases that starts
            // empty never has to move its elements as it grows.
            area.bases.reserve(remaining.size());

            while (!remaining.empty())
            {
                BWAPI::TilePosition tl(INT32_MAX, INT32_MAX);
                BWAPI::TilePosition br(INT32_MIN, INT32_MIN);
                for (const Ressource *r : remaining)
                {
                    tl = BWAPI::TilePosition(std::min(tl.x, r->TopLeft().x), std::min(tl.y, r->TopLeft().y));
                    br = BWAPI::TilePosition(std::max(br.x, r->BottomRight().x), std::max(br.y, r->BottomRight().y));
                }
                const BWAPI::TilePosition lo = area.topLeft;
                // The last position at which a 4 x 3 depot still ends inside the area's box.
                const BWAPI::TilePosition hi = area.bottomRight - BWAPI::TilePosition(3, 2);
                // Leaves room for the depot and ten free tiles on each side. Before clamping, tl.x
                // = 30 gives 16, a depot on columns 16 to 19, and br.x = 37 gives 48 as the last
                // column to try.
                const BWAPI::TilePosition from(clampInto(tl.x - 4 - 10, lo.x, hi.x), clampInto(tl.y - 3 - 10, lo.y, hi.y));
                const BWAPI::TilePosition to(clampInto(br.x + 1 + 10, lo.x, hi.x), clampInto(br.y + 1 + 10, lo.y, hi.y));

                for (const Ressource *r : remaining)
                {
                    const PixelRect rect = rectOf(r->TopLeft(), r->Size());
                    for (int dy = -pullTiles; dy < r->Size().y + pullTiles; ++dy)
                        for (int dx = -pullTiles - 1; dx < r->Size().x + pullTiles + 1; ++dx)
                        {
                            const BWAPI::TilePosition t = r->TopLeft() + BWAPI::TilePosition(dx, dy);
                            if (TileAreaId(t) != area.Id()) continue;
                            // Measured from the tile's centre and rounded to tiles. Four tiles to
                            // the side of a mineral field this is (112 + 16) / 32 = 4, so the pull
                            // is 9, or 27 for a geyser.
                            const int d = (distanceToRect(BWAPI::Position(t) + BWAPI::Position(16, 16), rect) + 16) / 32;
                            const int pull = std::max(pullTiles - d, 0) * (isGeyser(r) ? 3 : 1);
                            if (pull == 0) continue;
                            potential[at(t)] += pull;
                            touched.push_back(at(t));
                        }
                    for (int dy = -keepAwayTiles; dy < r->Size().y + keepAwayTiles; ++dy)
                        for (int dx = -keepAwayTiles; dx < r->Size().x + keepAwayTiles; ++dx)
                        {
                            const BWAPI::TilePosition t = r->TopLeft() + BWAPI::TilePosition(dx, dy);
                            // The marks ignore area borders, so the tile has to be tested against
                            // the map before it serves as an index.
                            if (!onMap(t)) continue;
                            forbidden[at(t)] = 1;
                            touched.push_back(at(t));
                        }
                }

                int bestScore = 0;
                BWAPI::TilePosition bestLocation;
                std::vector<const Mineral *> bestBlocking;
                for (int y = from.y; y <= to.y; ++y)
                    for (int x = from.x; x <= to.x; ++x)
                    {
                        const BWAPI::TilePosition location(x, y);
                        int score = 0;
                        bool valid = true;
                        for (int dy = 0; dy < depotSize.y && valid; ++dy)
                            for (int dx = 0; dx < depotSize.x && valid; ++dx)
                            {
                                const BWAPI::TilePosition t = location + BWAPI::TilePosition(dx, dy);
                                // onMap comes first because forbidden is indexed by t. A tile
                                // without a neutral passes the last test, since dynamic_cast of a
                                // null pointer gives null.
                                valid = onMap(t) && game->isBuildable(t) && !forbidden[at(t)] && TileAreaId(t) == area.Id() &&
                                        !dynamic_cast<const StaticBuilding *>(GetNeutral(t));
                                if (valid) score += potential[at(t)];
                            }
                        // Ties keep the first position in row order, and a position without pull
                        // never beats the starting 0. The costlier checks below run only for a
                        // candidate that would win.
                        if (!valid || score <= bestScore) continue;

                        // Nothing but small mineral fields around the depot, and room from the other bases.
                        std::vector<const Mineral *> blocking;
                        // The forbidden marks cover only the resources left in this round. This
                        // scan also finds those taken by an earlier base and those never listed,
                        // such as a field of 20, which rules the spot out.
                        for (int dy = -3; dy < depotSize.y + 3 && valid; ++dy)
                            for (int dx = -3; dx < depotSize.x + 3 && valid; ++dx)
                            {
                                const Neutral *n = GetNeutral(location + BWAPI::TilePosition(dx, dy));
                                if (!n) continue;
                                if (dynamic_cast<const Geyser *>(n)) valid = false;
                                else if (const auto *m = dynamic_cast<const Mineral *>(n))
                                {
                                    if (m->InitialAmount() > smallMineralAmount) valid = false;
                                    else if (std::find(blocking.begin(), blocking.end(), m) == blocking.end()) blocking.push_back(m);
                                }
                            }
                        for (const Base &b : area.bases)
                        {
                            const BWAPI::TilePosition d = b.Location() - location;
                            // The distance is rounded: an offset of (9, 3) is 9.49 and counts as
                            // 9, too close, while (9, 4) is 9.85 and counts as 10.
                            if (int(std::sqrt(double(d.x) * d.x + double(d.y) * d.y) + 0.5) < minBaseSpacing) valid = false;
                        }
                        if (!valid) continue;
                        bestScore = score;
                        bestLocation = location;
                        bestBlocking = std::move(blocking);
                    }

                // Comes before the breaks below, so that the next area also starts from zeros.
                for (const size_t t : touched) potential[t] = forbidden[t] = 0;
                touched.clear();
                if (bestScore == 0) break;

                const PixelRect depot = rectOf(bestLocation, depotSize);
                std::vector<const Ressource *> assigned;
                // The gap runs from the resource's centre to the depot's edge; with the 2 added,
                // 318 pixels is the furthest that counts.
                for (const Ressource *r : remaining)
                    if (distanceToRect(r->Pos(), depot) + 2 <= assignRange) assigned.push_back(r);
                // Going on would add a base with nothing to mine and leave remaining as it was.
                if (assigned.empty()) break;
                area.bases.emplace_back(&area, bestLocation, assigned, bestBlocking);
                ++baseCount;
                std::erase_if(remaining, [&](const Ressource *r) { return std::find(assigned.begin(), assigned.end(), r) != assigned.end(); });
            }
        }
    }
}
