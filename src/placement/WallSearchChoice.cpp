/*
 * Chooses the wall: ranks the Forge and Gateway pairs, finds a Pylon that powers them and adds
 * cannons, keeping a walking path open. computeNaturalOptions has to run beforehand to fill
 * naturalOptions, the shared list that the first ranking pass takes its Pylons from.
 * findWallLayout then drives the search, falling back to a free Pylon search when no listed option
 * fits. Trial pieces are set through TemporaryPlacement and chosen ones through place, so later
 * path and placement questions depend on what already stands.
 */
#include "placement/WallSearchDetail.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Walkability.h"
#include "placement/BuildingPlacement.h"
#include "shell/Geo.h"
#include "units/ResourceImpl.h"
#include "units/UnitUtil.h"

#include <BWEM/Map.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace WallFinder
{
    // Pylon spots beside the natural's depot, each with two cannon spots, lowest score first.
    // pylonFromOptions takes the first that fits, so the order decides.
    std::vector<NaturalOption> naturalOptions;

    namespace
    {
        using BWAPI::UnitTypes::Protoss_Forge;
        using BWAPI::UnitTypes::Protoss_Gateway;
        using BWAPI::UnitTypes::Protoss_Photon_Cannon;
        using BWAPI::UnitTypes::Protoss_Pylon;

        BWAPI::Position middle(BWAPI::Position a, BWAPI::Position b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
        BWAPI::Position tileCentre(BWAPI::TilePosition t) { return {t.x * 32 + 16, t.y * 32 + 16}; }

        bool powers(BWAPI::TilePosition pylon, BWAPI::TilePosition tile, BWAPI::UnitType type)
        {
            return UnitUtil::isInPowerField(pylon.x, pylon.y, tile.x, tile.y, type);
        }

        // Cannons already in the layout have to be powered too. With none listed only the two
        // buildings count, which is why findWallLayout can win back a Pylon by dropping cannons.
        bool powersWall(BWAPI::TilePosition pylon, const WallLayout &layout)
        {
            if (!powers(pylon, layout.gateway, Protoss_Gateway) || !powers(pylon, layout.forge, Protoss_Forge)) return false;
            return std::ranges::all_of(layout.cannons, [&](const auto &c) { return powers(pylon, c, Protoss_Photon_Cannon); });
        }

        // The reference path with the piece in place stays open and within `factor` times its length with
        // nothing placed; a unit leaving the Gateway on the inside can still get out.
        bool keepsPathOpen(const WallLayout &layout, BWAPI::UnitType type, BWAPI::TilePosition tile, BWAPI::TilePosition exit,
                           int base, int factor)
        {
            // Stays in place for both path questions below and is taken back on return.
            TemporaryPlacement piece(type, tile);
            // A base of 0 means there was no path even before building, so there is no length to
            // compare with and any path will do. With base 40 and factor 2, a path of up to 80
            // passes.
            const bool open = base != 0 ? pathOpenWithin(factor * base) : pathLength() != 0;
            if (!open) return false;
            return !onNaturalSideOfWall(layout, tileCentre(exit)) || pathLength(exit) != 0;
        }

        // Some tiles belong to no area, so the nearest one stands in for them. Off-map tiles give
        // null.
        const BWEM::Area *areaOrNearest(BWAPI::TilePosition tile)
        {
            if (!tile.isValid()) return nullptr;
            const auto &map = BWEM::Map::Instance();
            const BWEM::Area *area = map.GetArea(tile);
            return area ? area : map.GetNearestArea(tile);
        }

        // Plug positions are in pixels and are cut down to build tiles: (330, 170) becomes (10,
        // 5), which a cannon at (9, 4) covers with its 2 by 2 tiles.
        bool coversPlugPosition(const WallLayout &layout, BWAPI::TilePosition cannon)
        {
            return std::ranges::any_of(layout.plugPositions, [&](const BWAPI::Position &p) {
                const BWAPI::TilePosition t(p.x / 32, p.y / 32);
                return t.x >= cannon.x && t.x < cannon.x + 2 && t.y >= cannon.y && t.y < cannon.y + 2;
            });
        }

        // Lists Pylon tiles along one side of the 4 by 3 depot: 0 above, 1 below, 2 left, 3 right.
        // Another value gives an empty list, and computeNaturalOptions then offers nothing.
        // Sorting fixes which Pylon comes first among options of equal score.
        std::vector<BWAPI::TilePosition> pylonCandidates(BWAPI::TilePosition depot, int side)
        {
            const int dx = depot.x, dy = depot.y;
            std::vector<BWAPI::TilePosition> tiles;
            switch (side)
            {
            case 0:
                tiles = {{dx - 2, dy - 1}, {dx - 1, dy - 2}, {dx, dy - 2}, {dx + 1, dy - 2},
                         {dx + 2, dy - 2}, {dx + 3, dy - 2}, {dx + 4, dy - 2}, {dx + 4, dy - 1}};
                break;
            case 1:
                tiles = {{dx - 2, dy + 2}, {dx - 2, dy + 3}, {dx - 1, dy + 3}, {dx, dy + 3},
                         {dx + 1, dy + 3}, {dx + 2, dy + 3}, {dx + 3, dy + 3}, {dx + 4, dy + 2},
                         {dx + 4, dy + 3}, {dx + 5, dy + 2}, {dx + 5, dy + 3}};
                break;
            case 2:
                for (int x = dx - 3; x <= dx - 2; ++x)
                    for (int y = dy - 1; y <= dy + 3; ++y) tiles.emplace_back(x, y);
                break;
            case 3:
                for (int x = dx + 4; x <= dx + 5; ++x)
                    for (int y = dy - 2; y <= dy + 3; ++y) tiles.emplace_back(x, y);
                break;
            default:
                break;
            }
            std::ranges::sort(tiles);
            return tiles;
        }

        // Two 2 by 2 pieces overlap exactly when their corners differ by at most 1 on both axes,
        // so these nine tiles are all the spots that would clash.
        void removeOverlapping(std::set<BWAPI::TilePosition> &spots, BWAPI::TilePosition tile)
        {
            for (int x = tile.x - 1; x <= tile.x + 1; ++x)
                for (int y = tile.y - 1; y <= tile.y + 1; ++y) spots.erase({x, y});
        }

        // A place for a piece with its value and the tile a unit leaves the Gateway by.
        struct ValuedSpot
        {
            BWAPI::TilePosition tile;
            BWAPI::TilePosition exit;
            double value;
            bool preferred; // taken without the path test
        };

        // The spot of greatest value that is preferred or keeps the path open, the first listed among
        // equal values; noTile when none does.
        BWAPI::TilePosition bestSpotKeepingPathOpen(const WallLayout &layout, BWAPI::UnitType type, std::vector<ValuedSpot> &spots,
                                                    int base, int factor)
        {
            // The sort reorders the caller's list and needs values that compare, so callers add a
            // spot only when its value is above 0, which also keeps out NaN.
            std::stable_sort(spots.begin(), spots.end(), [](const ValuedSpot &a, const ValuedSpot &b) { return a.value > b.value; });
            for (const ValuedSpot &spot : spots)
                if (spot.preferred || keepsPathOpen(layout, type, spot.tile, spot.exit, base, factor)) return spot.tile;
            return noTile;
        }

        // Holds a copy of the winning pair and the rule that found its Pylon, because
        // findWallLayout has to ask the same rule again once cannons stand.
        struct PassResult
        {
            Candidate pair;
            PylonRule rule;
        };

        // A pair that may win a ranking pass: what the pass compares it by, known before its Pylon.
        struct RankedPair
        {
            // Points into the list given to rankPairs and is used only during that call.
            const Candidate *pair;
            double weight;
            double reach;
        };

        // One ranking pass over the pairs with a Pylon rule; the winner, if any: of the pairs the rule
        // finds a Pylon for, the one of least weight, then of greatest reach, then the first listed.
        // Only the Pylon search costs (it asks for paths), so the pairs are tried from the best down
        // and the first with a Pylon wins; no pair that could not win is searched.
        std::optional<PassResult> rankPairs(const std::vector<Candidate> &pairs, PylonRule rule, int base, bool recheckPlacement)
        {
            std::vector<RankedPair> ranked;
            bool anyUnordered = false;
            for (const auto &pair : pairs)
            {
                // Reserved spots may have joined since the pairs were listed.
                if (recheckPlacement && (!canPlace(Protoss_Forge, pair.forge) || !canPlace(Protoss_Gateway, pair.gateway))) continue;
                const double pairReach = reach(pair.toLayout());
                // Pairs whose middle lies less than 192 pixels, or 6 tiles, from the natural's
                // centre leave too little room behind the wall.
                if (pairReach < 192) continue;
                const double weight = pairWeight(pair);
                // A NaN weight would break the strict ordering that the sort below needs, so one
                // such pair switches the whole pass to the walk in list order.
                anyUnordered = anyUnordered || std::isnan(weight);
                ranked.push_back({&pair, weight, pairReach});
            }
            // Sets both buildings for the length of the question, so the rule sees paths and free
            // tiles as they would be with the wall up. The layout has no cannons yet.
            auto hasPylon = [&](const Candidate &pair) {
                const WallLayout layout = pair.toLayout();
                TemporaryPlacement forge(Protoss_Forge, pair.forge);
                TemporaryPlacement gateway(Protoss_Gateway, pair.gateway);
                return rule(layout, base).isValid();
            };
            auto beats = [](const RankedPair &a, const RankedPair &b) {
                return a.weight < b.weight || (a.weight == b.weight && a.reach > b.reach);
            };

            // A weight of no value compares with nothing: such a pair wins only as the first with a
            // Pylon and then stays, so the pairs are walked in their order, each searched only when
            // it would take the lead.
            if (anyUnordered)
            {
                const RankedPair *winner = nullptr;
                for (const RankedPair &pair : ranked)
                    if ((!winner || beats(pair, *winner)) && hasPylon(*pair.pair)) winner = &pair;
                if (!winner) return std::nullopt;
                return PassResult{*winner->pair, rule};
            }
            std::stable_sort(ranked.begin(), ranked.end(), beats);
            for (const RankedPair &pair : ranked)
                if (hasPylon(*pair.pair)) return PassResult{*pair.pair, rule};
            return std::nullopt;
        }
    }

    BWAPI::Position forgeCentre(BWAPI::TilePosition forge) { return {forge.x * 32 + 48, forge.y * 32 + 32}; }
    BWAPI::Position gatewayCentre(BWAPI::TilePosition gateway) { return {gateway.x * 32 + 64, gateway.y * 32 + 48}; }

    // True when the 3 by 2 Forge and the 4 by 3 Gateway touch, corners included. For a Gateway at
    // (10, 10) the Forge may have x from 7 to 14 and y from 8 to 13.
    bool adjacent(BWAPI::TilePosition f, BWAPI::TilePosition g)
    {
        return !(f.x < g.x - 3 || g.x + 4 < f.x || f.y < g.y - 2 || g.y + 3 < f.y);
    }

    // Compares the sign of two cross products: the point and the natural's centre have to fall on
    // the same side of the line through from and to. A point exactly on the line counts with the
    // non-negative side. natural must not be null.
    bool onNaturalSide(BWAPI::Position point, BWAPI::Position from, BWAPI::Position to)
    {
        auto cross = [&](BWAPI::Position p) {
            return int64_t(p.x - from.x) * int64_t(to.y - from.y) - int64_t(p.y - from.y) * int64_t(to.x - from.x);
        };
        return (cross(point) < 0) == (cross(natural->centre) < 0);
    }

    bool onNaturalSideOfWall(const WallLayout &layout, BWAPI::Position point)
    {
        return onNaturalSide(point, forgeCentre(layout.forge), gatewayCentre(layout.gateway));
    }

    double reach(const WallLayout &layout)
    {
        return natural->centre.getDistance(middle(forgeCentre(layout.forge), gatewayCentre(layout.gateway)));
    }

    // Lower is better. The gap score is multiplied by a factor of at least 1 that grows by 0.5 for
    // each whole step of shape away from 2.
    double pairWeight(const Candidate &pair)
    {
        const BWAPI::Position fc = forgeCentre(pair.forge), gc = gatewayCentre(pair.gateway);
        double shape;
        if (adjacent(pair.forge, pair.gateway))
        {
            auto angle = [](BWAPI::Position a, BWAPI::Position b) {
                return a.x == b.x ? std::numbers::pi / 2 : std::atan(double(b.y - a.y) / double(b.x - a.x));
            };
            double difference = std::abs(angle(fc, gc) - angle(pair.gapEnd1, pair.gapEnd2));
            // Lines have no direction, so an angle above 90 degrees is folded back: 150 becomes
            // 30.
            if (difference > std::numbers::pi / 2) difference = std::numbers::pi - difference;
            // Counts steps of 15 degrees between the building line and the gap line. At 35 degrees
            // the floor is 2 and the factor 1; at 0 degrees the factor is 2.
            shape = difference / (std::numbers::pi / 12);
        }
        else
        {
            const double d1 = natural->centre.getDistance(fc), d2 = natural->centre.getDistance(gc);
            // Prefers buildings about equally far from the natural. Distances of 300 and 480 give
            // 2 * 1.6 = 3.2, floor 3 and factor 1.5, so a gap score of 4 weighs 6.
            shape = 2 * std::max(d1, d2) / std::min(d1, d2);
        }
        return (std::abs(2 - std::floor(shape)) * 0.5 + 1) * pair.gapScore;
    }

    // Clears the old list first, so each early return leaves it empty and the first ranking pass
    // finds no Pylon. For each possible Pylon it picks a powered cannon spot near one resource
    // field and then another near the second.
    void computeNaturalOptions()
    {
        naturalOptions.clear();
        if (!natural || !naturalChoke) return;
        const BWAPI::TilePosition depot = natural->depotTile;
        const int side = Geo::sideOfRectangle(depot.x, depot.y, 4, 3, naturalChoke->centre.x, naturalChoke->centre.y);
        const auto pylons = pylonCandidates(depot, side);
        const StaticDefenseCandidates spots = BuildingPlacement::staticDefenseCandidates(natural);
        if (pylons.empty() || !spots.fieldA || spots.spots.empty()) return;

        for (const auto &pylon : pylons)
        {
            if (!canPlace(Protoss_Pylon, pylon)) continue;
            if (natural->miningAreaTiles.contains(pylon) || natural->miningAreaTiles.contains({pylon.x + 1, pylon.y + 1})) continue;
            // A fresh copy for each Pylon, since spots are struck from it as pieces are chosen.
            std::set<BWAPI::TilePosition> remaining = spots.spots;
            removeOverlapping(remaining, pylon);
            NaturalOption option{pylon, {}, 0};
            for (const ResourceImpl *field : {spots.fieldA, spots.fieldB})
            {
                std::optional<BWAPI::TilePosition> best;
                int bestDistance = 0;
                for (const auto &spot : remaining)
                {
                    if (!powers(pylon, spot, Protoss_Photon_Cannon)) continue;
                    const int d = tileCentre(spot).getApproxDistance(field->position);
                    if (!best || d < bestDistance)
                    {
                        best = spot;
                        bestDistance = d;
                    }
                }
                if (!best) break;
                // Keeps the second cannon off the ground of the first.
                removeOverlapping(remaining, *best);
                option.cannons.insert(*best);
                option.score += bestDistance;
            }
            // An option counts only with both cannons. Its score is the sum of their distances, so
            // 70 and 90 pixels make 160.
            if (option.cannons.size() == 2) naturalOptions.push_back(std::move(option));
        }
        std::ranges::stable_sort(naturalOptions, {}, &NaturalOption::score);
    }

    // Walks once round the Gateway, starting below its left column, then right, up, back along the
    // top and down the left side, and returns the first walkable tile that nothing placed covers.
    // The given piece stands meanwhile, because it may push the exit further along. Returns noTile
    // when the ring is closed.
    BWAPI::TilePosition gatewayExit(const WallLayout &layout, BWAPI::UnitType type, BWAPI::TilePosition tile)
    {
        TemporaryPlacement piece(type, tile);
        const BWAPI::TilePosition g = layout.gateway;
        std::vector<BWAPI::TilePosition> ring;
        for (int x = g.x; x <= g.x + 4; ++x) ring.emplace_back(x, g.y + 3);
        for (int y = g.y + 2; y >= g.y; --y) ring.emplace_back(g.x + 4, y);
        for (int x = g.x + 4; x >= g.x; --x) ring.emplace_back(x, g.y - 1);
        for (int y = g.y - 1; y <= g.y + 2; ++y) ring.emplace_back(g.x - 1, y);
        ring.emplace_back(g.x - 1, g.y + 3);
        for (const auto &t : ring)
            if (t.isValid() && Walkability::isWalkable(t.x, t.y) && !placedTiles.contains(t)) return t;
        return noTile;
    }

    BWAPI::TilePosition pylonFromOptions(const WallLayout &layout, int base)
    {
        // Options come best first, so the first to pass wins. Cheap tests run before the path
        // search, and the cannon check repeats here because wall pieces have been set since the
        // list was made.
        for (const auto &option : naturalOptions)
        {
            const BWAPI::TilePosition p = option.pylon;
            if (!powersWall(p, layout)) continue;
            if (!std::ranges::all_of(option.cannons, [](const auto &c) { return canPlace(Protoss_Photon_Cannon, c); })) continue;
            if (!canPlace(Protoss_Pylon, p)) continue;
            const BWAPI::TilePosition exit = gatewayExit(layout, Protoss_Pylon, p);
            if (!exit.isValid()) continue;
            if (keepsPathOpen(layout, Protoss_Pylon, p, exit, base, 2)) return p;
        }
        return noTile;
    }

    // Fallback for when no listed option fits: searches the 21 by 21 tiles round the Gateway's
    // corner for a powered Pylon spot behind the wall or behind the gap.
    BWAPI::TilePosition pylonAnywhere(const WallLayout &layout, int base)
    {
        const BWAPI::TilePosition g = layout.gateway;
        const BWAPI::Position n = natural->centre;
        const BWAPI::Position start(pathStart.x * 32 + 16, pathStart.y * 32 + 16);
        const double pairReach = reach(layout);
        // The spot of greatest value that keeps the path open, the first found among equals: tried
        // from the best down, so that only spots that would win ask for a path.
        std::vector<ValuedSpot> spots;
        for (int x = g.x - 10; x <= g.x + 10; ++x)
            for (int y = g.y - 10; y <= g.y + 10; ++y)
            {
                const BWAPI::TilePosition p(x, y);
                if (!p.isValid() || !powersWall(p, layout) || !canPlace(Protoss_Pylon, p)) continue;
                // Opposite corners of the Pylon's 64 pixel square, widened by 8 pixels on all
                // sides. Both have to lie behind the same line, either the one through the
                // buildings or the one across the gap.
                const BWAPI::Position corner1(x * 32 - 8, y * 32 - 8), corner2(x * 32 + 72, y * 32 + 72);
                const bool insideWall = onNaturalSideOfWall(layout, corner1) && onNaturalSideOfWall(layout, corner2);
                const bool insideGap = onNaturalSide(corner1, layout.gapEnd1, layout.gapEnd2) &&
                                       onNaturalSide(corner2, layout.gapEnd1, layout.gapEnd2);
                if (!insideWall && !insideGap) continue;
                const BWAPI::Position centre(x * 32 + 32, y * 32 + 32);
                // Keeps the Pylon no further from the natural than the wall itself.
                if (centre.getDistance(n) > pairReach) continue;
                const BWAPI::TilePosition exit = gatewayExit(layout, Protoss_Pylon, p);
                if (!exit.isValid()) continue;
                // Grows with distance from the path's start and with closeness to the natural: 600
                // pixels from the start and 200 from the natural give 3.
                const double value = centre.getDistance(start) / centre.getDistance(n);
                // Only a spot worth more than nothing is chosen (a value of no number never is).
                if (value > 0) spots.push_back({p, exit, value, false});
            }
        return bestSpotKeepingPathOpen(layout, Protoss_Pylon, spots, base, 2);
    }

    // Scores cannon spots in a 21 by 21 tile square and returns the best that passes. Preferred
    // spots skip the tests for power, room, area, side and path, but still compete by value, so a
    // better ordinary spot can win over them.
    BWAPI::TilePosition nextCannon(const WallLayout &layout, int base, const std::set<BWAPI::TilePosition> &preferred)
    {
        const BWAPI::Position fc = forgeCentre(layout.forge), gc = gatewayCentre(layout.gateway);
        const BWAPI::TilePosition centre = layout.pylon.isValid() ? layout.pylon : BWAPI::TilePosition(middle(fc, gc) / 32);
        const bool pairAdjacent = adjacent(layout.forge, layout.gateway);
        // The spot of greatest value that is preferred or keeps the path open, the first found among
        // equals: tried from the best down, so that only spots that would win ask for a path.
        std::vector<ValuedSpot> spots;
        for (int x = centre.x - 10; x <= centre.x + 10; ++x)
            for (int y = centre.y - 10; y <= centre.y + 10; ++y)
            {
                const BWAPI::TilePosition t(x, y);
                const bool isPreferred = preferred.contains(t);
                BWAPI::TilePosition exit = noTile;
                if (!isPreferred)
                {
                    if (!t.isValid()) continue;
                    // Before the Pylon is chosen no power is asked for; the Pylon then has to
                    // reach these cannons instead.
                    if (layout.pylon.isValid() && !powers(layout.pylon, t, Protoss_Photon_Cannon)) continue;
                    if (!canPlace(Protoss_Photon_Cannon, t)) continue;
                    bool inNatural = false;
                    // One of the four covered tiles in the natural's area is enough, whereas the
                    // side test below asks it of all four tile centres.
                    for (int i = 0; i < 4 && !inNatural; ++i)
                        inNatural = areaOrNearest({x + i % 2, y + i / 2}) == natural->area;
                    if (!inNatural || coversPlugPosition(layout, t)) continue;
                    bool inside = true;
                    for (int i = 0; i < 4 && inside; ++i)
                        inside = onNaturalSideOfWall(layout, {x * 32 + (i % 2 ? 48 : 16), y * 32 + (i / 2 ? 48 : 16)});
                    if (!inside) continue;
                    exit = gatewayExit(layout, Protoss_Photon_Cannon, t);
                    if (!exit.isValid()) continue;
                }

                // Counts taken tiles among the eight along the cannon's sides, corners left out.
                int blocked = 0;
                for (const BWAPI::TilePosition n : {BWAPI::TilePosition(x - 1, y), BWAPI::TilePosition(x - 1, y + 1),
                                                    BWAPI::TilePosition(x, y - 1), BWAPI::TilePosition(x + 1, y - 1),
                                                    BWAPI::TilePosition(x + 2, y), BWAPI::TilePosition(x + 2, y + 1),
                                                    BWAPI::TilePosition(x, y + 2), BWAPI::TilePosition(x + 1, y + 2)})
                    if (!isTileFree(n)) ++blocked;
                const BWAPI::Position c(x * 32 + 32, y * 32 + 32);
                const double toGap = layout.gapCenter.getDistance(c);
                double s, e;
                // For touching buildings the logarithm lowers the value slowly as the gap gets
                // further away: e is 2 at 100 pixels and 3 at 1000. For parted ones the inverse
                // favours spots further from the gap, and s takes the nearer building.
                if (pairAdjacent)
                {
                    s = middle(fc, gc).getDistance(c);
                    e = std::log10(toGap);
                }
                else
                {
                    s = std::min(fc.getDistance(c), gc.getDistance(c));
                    e = 1 / std::log(toGap);
                }
                // Each taken neighbour shrinks the divisor by 5 percent, so snug spots gain: four
                // of them give 0.8145 and raise the value by about 23 percent.
                const double value = 1 / (std::pow(0.95, blocked) * e * s);
                // A cannon centred on the gap itself would score without bound.
                if (!std::isfinite(value)) continue;
                if (value > 0) spots.push_back({t, exit, value, isPreferred});
            }
        // Cannons may stretch the path to three times its base length, a Pylon only to twice.
        return bestSpotKeepingPathOpen(layout, Protoss_Photon_Cannon, spots, base, 3);
    }

    // Order matters throughout: the base length is taken before anything is placed, the pair is
    // fixed first, then up to two cannons, then a Pylon reaching them all, then the remaining
    // cannons. An empty layout is returned when no pair or no Pylon is found.
    WallLayout findWallLayout()
    {
        // Without a start there is no reference path to keep open.
        if (!natural || !naturalChoke || !pathStart.isValid() || !pathTarget.isValid()) return {};
        const int base = pathLength();
        const std::vector<Candidate> pairs = computePairs(computeChokeEndCandidates());
        if (pairs.empty()) return {};

        std::optional<PassResult> winner = rankPairs(pairs, &pylonFromOptions, base, false);
        if (!winner)
        {
            const BaseStaticDefenseLocations &record = BuildingPlacement::getBaseStaticDefenseLocations(natural);
            if (record.pylon != noTile && !record.cannons.empty())
            {
                for (int x = 0; x < 2; ++x)
                    for (int y = 0; y < 2; ++y)
                    {
                        // Reserves the natural's own Pylon and cannon tiles, 2 by 2 each, before
                        // the second pass. Pairs listed earlier may now stand on them, hence the
                        // recheck in that pass.
                        reservedTiles.insert({record.pylon.x + x, record.pylon.y + y});
                        for (const auto &c : record.cannons) reservedTiles.insert({c.x + x, c.y + y});
                    }
            }
            winner = rankPairs(pairs, &pylonAnywhere, base, true);
        }
        if (!winner) return {};

        WallLayout layout = winner->pair.toLayout();
        const PylonRule rule = winner->rule;
        place(layout.forge, 3, 2);
        place(layout.gateway, 4, 3);
        for (int i = 0; i < 2; ++i)
        {
            const BWAPI::TilePosition c = nextCannon(layout, base, {});
            if (!c.isValid()) continue;
            place(c, 2, 2);
            layout.cannons.push_back(c);
        }

        // The rule is asked again because the new cannons need power too and may block the exit or
        // the path. The latest cannon is given up first, until a Pylon fits.
        BWAPI::TilePosition pylon = rule(layout, base);
        while (!pylon.isValid() && !layout.cannons.empty())
        {
            unplace(layout.cannons.back(), 2, 2);
            layout.cannons.pop_back();
            pylon = rule(layout, base);
        }
        if (!pylon.isValid()) return {};

        layout.pylon = pylon;
        place(pylon, 2, 2);
        std::set<BWAPI::TilePosition> preferred;
        const auto option = std::ranges::find(naturalOptions, pylon, &NaturalOption::pylon);
        // The option's cannons were checked against the wall only when the Pylon came from the options.
        if (option != naturalOptions.end() &&
            std::ranges::all_of(option->cannons, [](const auto &c) { return canPlace(Protoss_Photon_Cannon, c); }))
        {
            layout.naturalCannons.assign(option->cannons.begin(), option->cannons.end());
            // These cannons are placed right away, so the usual room test can no longer serve for
            // them; as preferred spots they skip it in nextCannon.
            preferred = option->cannons;
            for (const auto &c : option->cannons) place(c, 2, 2);
        }

        completeWall(layout);

        // Cannons on a plug position would stand in the gap; their ground stays taken.
        std::erase_if(layout.cannons, [&](const auto &c) { return coversPlugPosition(layout, c); });
        // Fills up to six, counting the early cannons that were kept, and stops sooner when no
        // spot passes.
        while (layout.cannons.size() < 6)
        {
            const BWAPI::TilePosition c = nextCannon(layout, base, preferred);
            if (!c.isValid()) break;
            place(c, 2, 2);
            layout.cannons.push_back(c);
            // Without this the same spot could be returned again, since preferred spots are not
            // tested for room.
            preferred.erase(c);
        }
        return layout;
    }
}
