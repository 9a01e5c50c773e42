/*
 * Collects the Forge and Gateway positions that could narrow the natural's choke and turns them
 * into scored pairs. computeChokeEndCandidates scans the tiles round both choke ends and fills,
 * per end, a set of blocked walk cells facing free ground and two sets of building tiles that lean
 * on an obstacle. computePairs combines positions from opposite ends, or stacks one building on
 * the other, and has evaluatePair measure the narrowest gap left. Rejected pairs stay listed until
 * the end, because the list is also the record of what was already tried.
 */
#include "placement/WallSearchDetail.h"

#include "map/Base.h"
#include "map/Choke.h"

#include <BWAPI/Game.h>
#include <BWEM/ChokePoint.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace WallFinder
{
    namespace
    {
        // Whether any walk tile of the rectangle is blocked; an off-map tile counts as blocked.
        bool stripBlocked(int walkX, int walkY, int walkWidth, int walkHeight)
        {
            // Stops at the first blocked cell. Coordinates are walk tiles of 8 pixels, so a strip
            // 6 long beside a build tile covers its 4 cells and one more at both ends, which
            // catches obstacles that touch only at a corner.
            for (int x = walkX; x < walkX + walkWidth; ++x)
                for (int y = walkY; y < walkY + walkHeight; ++y)
                    if (!isWalkFree({x, y})) return true;
            return false;
        }

        BWAPI::Position walkCentre(BWAPI::WalkPosition cell) { return {cell.x * 8 + 4, cell.y * 8 + 4}; }
        BWAPI::Position tileCentre(BWAPI::TilePosition tile) { return {tile.x * 32 + 16, tile.y * 32 + 16}; }

        // Validity is tested first, so getGroundHeight is asked only about tiles on the map. Just
        // this one tile is compared, not the whole footprint of a building placed over it.
        bool sameHeightAsNatural(BWAPI::TilePosition tile, int height)
        {
            return tile.isValid() && BWAPI::BroodwarPtr->getGroundHeight(tile) == height;
        }

        // Output sets of one choke end, as non-owning pointers into the ChokeEndCandidates being
        // filled, which has to outlive them. Passing this struct as const still lets the sets be
        // written.
        struct EndSets
        {
            std::set<BWAPI::WalkPosition> *edgeCells;
            std::set<BWAPI::TilePosition> *forges;
            std::set<BWAPI::TilePosition> *gateways;
        };

        // Edge cells are gathered before the height test, since terrain on another level can still
        // bound the gap, while buildings are tried only from tiles at the natural's height.
        void examineAll(BWAPI::TilePosition tile, int height, const EndSets &sets)
        {
            if (!tile.isValid()) return;
            addWalkEdgeCells(tile, *sets.edgeCells);
            if (!sameHeightAsNatural(tile, height)) return;
            addPlacementsAgainstObstacles(BWAPI::UnitTypes::Protoss_Forge, tile, *sets.forges);
            addPlacementsAgainstObstacles(BWAPI::UnitTypes::Protoss_Gateway, tile, *sets.gateways);
        }

        // A tile counts for an end when a building with its top-left corner there has its centre
        // clearly nearer that end, under 0.8 of the distance to the other. With 100 pixels to the
        // near end and 120 to the far one, 100 is not below 96 and the type does not qualify. So
        // one tile cannot qualify for the same type at both ends.
        void examineDiagonal(BWAPI::TilePosition tile, BWAPI::TilePosition near, BWAPI::TilePosition far, int height,
                             const EndSets &sets)
        {
            const BWAPI::Position nearPixel = tileCentre(near), farPixel = tileCentre(far);
            // Half of the Forge's 3 by 2 tiles is 48 by 32 pixels, half of the Gateway's 4 by 3 is
            // 64 by 48.
            const BWAPI::Position forge(tile.x * 32 + 48, tile.y * 32 + 32);
            const BWAPI::Position gateway(tile.x * 32 + 64, tile.y * 32 + 48);
            const bool forgeQualifies = forge.getDistance(nearPixel) < 0.8 * forge.getDistance(farPixel);
            const bool gatewayQualifies = gateway.getDistance(nearPixel) < 0.8 * gateway.getDistance(farPixel);
            if (!forgeQualifies && !gatewayQualifies) return;
            addWalkEdgeCells(tile, *sets.edgeCells);
            // Off-map tiles have no ground height and are never tried.
            if (!sameHeightAsNatural(tile, height)) return;
            if (forgeQualifies) addPlacementsAgainstObstacles(BWAPI::UnitTypes::Protoss_Forge, tile, *sets.forges);
            if (gatewayQualifies) addPlacementsAgainstObstacles(BWAPI::UnitTypes::Protoss_Gateway, tile, *sets.gateways);
        }
    }

    // The gap score is handed on as gapSize. Pylon and cannons keep their initial state until
    // findWallLayout fills them in.
    WallLayout Candidate::toLayout() const
    {
        WallLayout layout;
        layout.forge = forge;
        layout.gateway = gateway;
        layout.gapSize = gapScore;
        layout.gapCenter = gapCenter;
        layout.gapEnd1 = gapEnd1;
        layout.gapEnd2 = gapEnd2;
        return layout;
    }

    // A cell is kept when it is blocked and one of its four direct neighbours is free, so cells
    // deep inside an obstacle, or touching free ground only diagonally, are left out. The
    // neighbour may belong to another tile.
    void addWalkEdgeCells(BWAPI::TilePosition tile, std::set<BWAPI::WalkPosition> &out)
    {
        for (int x = tile.x * 4; x < tile.x * 4 + 4; ++x)
            for (int y = tile.y * 4; y < tile.y * 4 + 4; ++y)
            {
                if (isWalkFree({x, y})) continue;
                if (isWalkFree({x + 1, y}) || isWalkFree({x, y + 1}) || isWalkFree({x - 1, y}) || isWalkFree({x, y - 1}))
                    out.insert({x, y});
            }
    }

    // Looks for obstacles along the sides of the tile and proposes the positions where the
    // building covers the tile and turns its edge to that obstacle. A position found through
    // several sides enters the set once. An off-map tile counts as blocked on each tested side.
    void addPlacementsAgainstObstacles(BWAPI::UnitType type, BWAPI::TilePosition tile, std::set<BWAPI::TilePosition> &out)
    {
        const int x = tile.x, y = tile.y;
        const int wx = x * 4, wy = y * 4;
        const bool invalid = !tile.isValid();
        std::vector<BWAPI::TilePosition> tiles;
        if (type == BWAPI::UnitTypes::Protoss_Forge)
        {
            // An obstacle above puts the tile in the Forge's top row, in any of its three columns:
            // tile (10, 20) gives (10, 20), (9, 20) and (8, 20). An obstacle below puts it in the
            // bottom row instead, hence y - 1.
            if (invalid || stripBlocked(wx - 1, wy - 1, 6, 1)) tiles.insert(tiles.end(), {{x, y}, {x - 1, y}, {x - 2, y}});
            if (invalid || stripBlocked(wx - 1, wy - 1, 1, 6)) tiles.insert(tiles.end(), {{x, y}, {x, y - 1}});
            if (invalid || stripBlocked(wx - 1, wy + 4, 6, 1))
                tiles.insert(tiles.end(), {{x, y - 1}, {x - 1, y - 1}, {x - 2, y - 1}});
            if (invalid || stripBlocked(wx + 4, wy - 1, 1, 6)) tiles.insert(tiles.end(), {{x - 2, y}, {x - 2, y - 1}});
        }
        else if (type == BWAPI::UnitTypes::Protoss_Gateway)
        {
            // For a Gateway only the ground below and to the right is looked at. The lower strip
            // is two walk cells deep, so an obstacle starting 8 pixels further down still counts.
            // The tile lies in the bottom row, which puts the top at y - 2.
            if (invalid || stripBlocked(wx, wy + 4, 5, 2))
                tiles.insert(tiles.end(), {{x, y - 2}, {x - 1, y - 2}, {x - 2, y - 2}, {x - 3, y - 2}});
            if (invalid || stripBlocked(wx + 4, wy, 1, 6)) tiles.insert(tiles.end(), {{x - 3, y}, {x - 3, y - 1}, {x - 3, y - 2}});
        }
        for (const auto &t : tiles)
            if (t.isValid() && canPlace(type, t)) out.insert(t);
    }

    ChokeEndCandidates computeChokeEndCandidates()
    {
        ChokeEndCandidates result;
        if (!natural || !naturalChoke || !naturalChoke->chokePoint) return result;
        BWAPI::TilePosition e1(naturalChoke->chokePoint->Pos(BWEM::ChokePoint::end1));
        BWAPI::TilePosition e2(naturalChoke->chokePoint->Pos(BWEM::ChokePoint::end2));
        const int height = BWAPI::BroodwarPtr->getGroundHeight(natural->depotTile);

        const EndSets sets1{&result.edgeCells1, &result.forges1, &result.gateways1};
        const EndSets sets2{&result.edgeCells2, &result.forges2, &result.gateways2};
        // Measured in build tiles. More than 2 on both axes means a slanted choke; ends within 2
        // on both axes are handled like ends lying side by side.
        const int dx = std::abs(e1.x - e2.x), dy = std::abs(e1.y - e2.y);
        if (dy > 2 && dx > 2)
        {
            if (e2.x < e1.x) std::swap(e1, e2);
            const BWAPI::Position p1 = tileCentre(e1), p2 = tileCentre(e2);
            // Slope at right angles to the choke; both differences exceed 2 tiles, so no division
            // meets zero. Ends (10, 10) and (20, 15) have slope 0.5 and give m = -2, so at the
            // first end column j = 1 is shifted by -2 and covers y from 5 to 11.
            const double m = -1.0 / (double(p2.y - p1.y) / double(p2.x - p1.x));
            for (int j = -4; j <= 4; ++j)
                for (int k = -3; k <= 3; ++k)
                {
                    const int shift = int(std::round(j * m));
                    examineDiagonal({e1.x + j, e1.y + k + shift}, e1, e2, height, sets1);
                    examineDiagonal({e2.x + j, e2.y + k + shift}, e2, e1, height, sets2);
                }
        }
        else
        {
            const bool vertical = dy > 2;
            if (vertical ? e2.y < e1.y : e2.x < e1.x) std::swap(e1, e2);
            // The window reaches 5 tiles through the choke and 2 along the line between its ends:
            // 11 by 5 tiles when one end is above the other, 5 by 11 when they lie side by side.
            const int spanX = vertical ? 5 : 2, spanY = vertical ? 2 : 5;
            for (const auto &[end, sets] : {std::pair{e1, sets1}, std::pair{e2, sets2}})
                for (int x = end.x - spanX; x <= end.x + spanX; ++x)
                    for (int y = end.y - spanY; y <= end.y + spanY; ++y) examineAll({x, y}, height, sets);
        }
        return result;
    }

    // Lists the rim of the walk cells wholly covered by the building's body, which can be smaller
    // than its build tiles. The two rows bring the corners, so the side columns skip them and no
    // cell appears twice.
    std::vector<BWAPI::WalkPosition> outlineCells(BWAPI::UnitType type, BWAPI::TilePosition tile)
    {
        const int w = type.tileWidth(), h = type.tileHeight();
        // Free pixels at the left edge, rounded up to cells so that a partly covered one is left
        // out. A type 4 tiles wide reaching 48 pixels left of its centre leaves 64 - 48 = 16, and
        // (16 + 7) / 8 = 2 makes column 2 the first.
        const int firstColumn = (w * 16 - type.dimensionLeft() + 7) / 8;
        // The body includes its last pixel on the right and at the bottom, which leaves one free
        // pixel less there; hence 6 where left and top add 7.
        const int lastColumn = w * 4 - (w * 16 - type.dimensionRight() + 6) / 8 - 1;
        const int firstRow = (h * 16 - type.dimensionUp() + 7) / 8;
        const int endRow = h * 4 - (h * 16 - type.dimensionDown() + 6) / 8;
        const int ox = tile.x * 4, oy = tile.y * 4;
        std::vector<BWAPI::WalkPosition> cells;
        for (int x = firstColumn; x <= lastColumn; ++x) cells.emplace_back(ox + x, oy + firstRow);
        if (endRow - 1 != firstRow)
            for (int x = firstColumn; x <= lastColumn; ++x) cells.emplace_back(ox + x, oy + endRow - 1);
        for (int y = firstRow + 1; y < endRow - 1; ++y)
        {
            cells.emplace_back(ox + firstColumn, oy + y);
            if (lastColumn != firstColumn) cells.emplace_back(ox + lastColumn, oy + y);
        }
        return cells;
    }

    // Appends one entry, kept or rejected, for a pair not yet listed. Without farEdgeCells the gap
    // runs between Forge and Gateway; with them both buildings form one side and the far terrain
    // the other. The first call for a pair decides which gap counts.
    void evaluatePair(std::vector<Candidate> &pairs, BWAPI::TilePosition forge, BWAPI::TilePosition gateway,
                      const std::set<BWAPI::WalkPosition> *farEdgeCells)
    {
        for (const auto &pair : pairs)
            if (pair.forge == forge && pair.gateway == gateway) return;

        Candidate rejected{forge, gateway};
        // Neither building is placed yet, so canPlace cannot report a clash between the two.
        // Touching edges are no overlap.
        const bool overlap = forge.x < gateway.x + 4 && forge.y < gateway.y + 3 && gateway.x < forge.x + 3 && gateway.y < forge.y + 2;
        if (overlap || !canPlace(BWAPI::UnitTypes::Protoss_Forge, forge) || !canPlace(BWAPI::UnitTypes::Protoss_Gateway, gateway))
        {
            pairs.push_back(rejected);
            return;
        }

        std::vector<BWAPI::WalkPosition> sideA = outlineCells(BWAPI::UnitTypes::Protoss_Forge, forge);
        std::vector<BWAPI::WalkPosition> sideB;
        const auto gatewayCells = outlineCells(BWAPI::UnitTypes::Protoss_Gateway, gateway);
        if (farEdgeCells)
        {
            sideA.insert(sideA.end(), gatewayCells.begin(), gatewayCells.end());
            sideB.assign(farEdgeCells->begin(), farEdgeCells->end());
        }
        else
            sideB = gatewayCells;

        const BWAPI::Position naturalCentre = natural ? natural->centre : BWAPI::Position{};
        // Squared pixel distances are exact; two different ones between walk cells of a kept gap
        // (under 144 pixels) never come within the 0.0001 pixel that counts as a tie.
        // Pixel coordinates stay below 8192, so the squares fit an int.
        auto squaredDistance = [](BWAPI::Position p, BWAPI::Position q) {
            const int dx = p.x - q.x, dy = p.y - q.y;
            return dx * dx + dy * dy;
        };
        std::vector<BWAPI::Position> centresB;
        centresB.reserve(sideB.size());
        for (const auto &b : sideB) centresB.push_back(walkCentre(b));
        int best = std::numeric_limits<int>::max();
        int bestMiddleToNatural = std::numeric_limits<int>::max();
        BWAPI::Position bestA = noPosition, bestB = noPosition, bestMiddle = noPosition;
        for (const auto &a : sideA)
        {
            const BWAPI::Position pa = walkCentre(a);
            for (const BWAPI::Position pb : centresB)
            {
                const int d = squaredDistance(pa, pb);
                if (d > best) continue;
                const BWAPI::Position middle((pa.x + pb.x) / 2, (pa.y + pb.y) / 2);
                const int middleToNatural = squaredDistance(middle, naturalCentre);
                // Facing straight edges give many equal distances; among those the middle nearest
                // the natural wins.
                if (d < best || middleToNatural < bestMiddleToNatural)
                {
                    best = d;
                    bestMiddleToNatural = middleToNatural;
                    bestA = pa;
                    bestB = pb;
                    bestMiddle = middle;
                }
            }
        }
        const double gap = std::sqrt(double(best));
        // An empty far side leaves bestMiddle unset. Distances run between cell centres, so 64
        // pixels straight across means seven free cells, or 56 pixels, in between.
        if (bestMiddle == noPosition || !bestMiddle.isValid() || gap < 64)
        {
            pairs.push_back(rejected);
            return;
        }
        // Scores count steps of 16 pixels: a gap of 64 gives 4 - 2 = 2, 100 gives 4 and 143 gives
        // 6. From 144 on the score is at least 7 and computePairs drops the pair.
        pairs.push_back({forge, gateway, int(std::floor(gap / 16)) - 2, bestMiddle, bestA, bestB});
    }

    std::vector<Candidate> computePairs(const ChokeEndCandidates &ends)
    {
        std::vector<Candidate> pairs;
        // The stacked Gateway runs from f.x - 3 to f.x + 2, the range in which its four columns
        // share at least one with the Forge's three, and its three rows end right above the Forge.
        auto forgeWithGateways = [&](const std::set<BWAPI::TilePosition> &forges, const std::set<BWAPI::TilePosition> &gateways,
                                     const std::set<BWAPI::WalkPosition> &farEdges) {
            for (const auto &f : forges)
            {
                for (const auto &g : gateways) evaluatePair(pairs, f, g, nullptr);
                // The Gateway stacked directly above the Forge, against the far end.
                for (int k = 0; k <= 5; ++k) evaluatePair(pairs, f, {f.x - 3 + k, f.y - 3}, &farEdges);
            }
        };
        forgeWithGateways(ends.forges1, ends.gateways2, ends.edgeCells2);
        forgeWithGateways(ends.forges2, ends.gateways1, ends.edgeCells1);
        auto gatewayOverForge = [&](const std::set<BWAPI::TilePosition> &gateways, const std::set<BWAPI::WalkPosition> &farEdges) {
            for (const auto &g : gateways)
                for (int k = 0; k <= 5; ++k) evaluatePair(pairs, {g.x - 2 + k, g.y + 3}, g, &farEdges);
        };
        gatewayOverForge(ends.gateways1, ends.edgeCells2);
        gatewayOverForge(ends.gateways2, ends.edgeCells1);

        // Has to wait until all pairs are evaluated, since evaluatePair relies on rejected entries
        // to skip repeats. The order of the rest is kept, and rankPairs settles full ties by it.
        std::erase_if(pairs, [](const Candidate &c) { return c.rejected() || c.gapScore > 6; });
        return pairs;
    }
}
