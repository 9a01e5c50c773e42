/*
 * Chooses Pylon and cannon spots for the bases and one cannon spot near our main choke, comparing
 * candidates by pixel distances. Base planning collects spots around a depot, takes cannons near
 * two mineral fields, then a Pylon that powers them, and hands the record to addBaseStaticDefense;
 * a main that already has a record only gets its cannons reordered. The choke cannon comes from a
 * separate search over Pylon slots and free tiles. That search reads the tile states, the blocks
 * and the main's areas, so these must be filled before it runs.
 */
#include "placement/BuildingPlacement.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/Walkability.h"
#include "shell/Geo.h"
#include "units/ResourceImpl.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <climits>
#include <tuple>

namespace BuildingPlacement
{
    namespace
    {
        const BWAPI::UnitType cannonType = BWAPI::UnitTypes::Protoss_Photon_Cannon;
        // A bit that spotValue ORs into tile states, so it must not coincide with a flag stored in
        // the grid.
        constexpr int notWalkable = 16;

        // The centre of one tile, (10, 4) giving (336, 144). For a 2x2 spot this is its top-left
        // tile, not its middle; distances between two spots are unaffected.
        BWAPI::Position tileCentre(BWAPI::TilePosition tile) { return {tile.x * 32 + 16, tile.y * 32 + 16}; }

        // Signed, because the scores below subtract distances.
        int distance(BWAPI::Position a, BWAPI::Position b) { return int(Geo::approxDistance(a.x - b.x, a.y - b.y)); }

        // Removes the spot and every spot whose 2x2 would overlap it.
        void removeOverlapping(std::set<BWAPI::TilePosition> &spots, BWAPI::TilePosition spot)
        {
            // Two 2x2 footprints overlap exactly when their top-left tiles differ by at most 1 on
            // both axes. Spot (10, 5) removes x 9..11 and y 4..6, while (12, 5) only touches it
            // and stays. Erasing an absent spot does nothing.
            for (int x = spot.x - 1; x <= spot.x + 1; ++x)
                for (int y = spot.y - 1; y <= spot.y + 1; ++y) spots.erase(BWAPI::TilePosition(x, y));
        }

        // Returns Invalid for an empty set, which the caller has to check. On equal distances the
        // spot earlier in set order wins.
        BWAPI::TilePosition closestSpot(const std::set<BWAPI::TilePosition> &spots, BWAPI::Position target)
        {
            BWAPI::TilePosition best = BWAPI::TilePositions::Invalid;
            int bestDistance = INT_MAX;
            for (BWAPI::TilePosition spot : spots)
                if (const int d = distance(tileCentre(spot), target); d < bestDistance)
                {
                    bestDistance = d;
                    best = spot;
                }
            return best;
        }

        // Null without a player of our own, as in a replay, or when the main has no choke; the
        // callers handle both alike.
        Choke *myMainChoke()
        {
            BWAPI::Player self = BWAPI::BroodwarPtr->self();
            return self ? Map::getPlayerBases(self).mainChoke : nullptr;
        }

        // Puts the best-scored cannon first and the one most nearly on the way from the pylon to the
        // choke second, so the first two cannons cover both the mining and the entrance.
        void reorderMainCannons(Base *main, BaseStaticDefenseLocations &record)
        {
            const BWAPI::Position mineralLine = main->mineralLinePoint;
            const Choke *choke = myMainChoke();
            const BWAPI::Position chokeCentre = choke ? choke->centre : BWAPI::Positions::Invalid;
            const int chokeToMinerals = choke ? distance(chokeCentre, mineralLine) : 0;

            // Holds score, x and y, so that sorting puts the lowest score first and settles ties
            // by tile, giving the same order on each run.
            std::vector<std::tuple<int, int, int>> scored;
            for (BWAPI::TilePosition cannon : record.cannons)
            {
                const BWAPI::Position c = tileCentre(cannon);
                // Lower is better. Minerals weigh 4, the first geyser 1 and the choke 2: distances
                // of 100, 150 and 600, with the choke 640 from the minerals, give 400 + 150 - 80 =
                // 470. The 640 is the same for each cannon, so it shifts the scores without
                // changing their order.
                int score = 4 * distance(c, mineralLine);
                if (!main->geysers.empty()) score += distance(c, main->geysers.front()->position);
                if (choke) score += 2 * (distance(chokeCentre, c) - chokeToMinerals);
                scored.emplace_back(score, cannon.x, cannon.y);
            }
            std::sort(scored.begin(), scored.end());

            // The start block's power pylon is preferred, and the record's own is used only when
            // there is no start block.
            const BWAPI::TilePosition pylonTile = startBlock ? startBlock->powerPylon : record.pylon;
            const BWAPI::Position pylon = tileCentre(pylonTile);
            const int chokeToPylon = choke ? distance(chokeCentre, pylon) : 0;
            BWAPI::TilePosition onTheWay = BWAPI::TilePositions::Invalid;
            int bestDetour = INT_MAX;
            for (BWAPI::TilePosition cannon : record.cannons)
            {
                const BWAPI::Position c = tileCentre(cannon);
                // Extra length of going from choke to pylon through the cannon: 300 + 120 against
                // a direct 400 is a detour of 20. Without a choke the cannon nearest the pylon
                // wins.
                const int detour = choke ? distance(chokeCentre, c) + distance(c, pylon) - chokeToPylon : distance(c, pylon);
                if (detour < bestDetour)
                {
                    bestDetour = detour;
                    onTheWay = cannon;
                }
            }

            std::vector<BWAPI::TilePosition> ordered;
            // Returning here leaves an empty list untouched and protects the front() calls below.
            if (scored.empty()) return;
            const BWAPI::TilePosition first(std::get<1>(scored.front()), std::get<2>(scored.front()));
            ordered.push_back(first);
            // The best-scored cannon may also have the smallest detour. It is then listed once and
            // the second place falls to the next score.
            const bool takeOnTheWay = onTheWay.isValid() && onTheWay != first;
            if (takeOnTheWay) ordered.push_back(onTheWay);
            for (const auto &[score, x, y] : scored)
            {
                const BWAPI::TilePosition cannon(x, y);
                if (cannon == first || (takeOnTheWay && cannon == onTheWay)) continue;
                ordered.push_back(cannon);
            }
            record.cannons = std::move(ordered);
        }

        // Each early return leaves the base without a record, so a record made here has at least
        // one cannon and a Pylon powering all of them. Our main comes here too when it has no
        // record yet.
        void planOtherBase(Base *base)
        {
            const StaticDefenseCandidates candidates = staticDefenseCandidates(base);
            // Both fields are set together, so testing one is enough.
            if (!candidates.fieldA) return;

            std::set<BWAPI::TilePosition> spots = candidates.spots;
            std::vector<BWAPI::TilePosition> cannons;
            for (const ResourceImpl *field : {candidates.fieldA, candidates.fieldB})
            {
                const BWAPI::TilePosition cannon = closestSpot(spots, field->position);
                if (!cannon.isValid()) continue;
                cannons.push_back(cannon);
                // Keeps the second cannon, and later the Pylon, from being placed on top of this
                // one.
                removeOverlapping(spots, cannon);
            }
            if (cannons.empty()) return;

            // A filler that is not read: without geysers the score below leaves the mean out.
            BWAPI::Position geyserMean{32000, 32000};
            if (!base->geysers.empty())
            {
                int sumX = 0;
                int sumY = 0;
                for (const auto &geyser : base->geysers)
                {
                    sumX += geyser->position.x;
                    sumY += geyser->position.y;
                }
                geyserMean = {sumX / int(base->geysers.size()), sumY / int(base->geysers.size())};
            }

            // The Pylon goes as far from the mining as the cannons allow.
            BWAPI::TilePosition pylon = BWAPI::TilePositions::Invalid;
            // A spot must score above 0 to be taken, and of equal scores the first stays.
            int bestScore = 0;
            for (BWAPI::TilePosition spot : spots)
            {
                // One Pylon has to reach each cannon, since an unpowered cannon does not work. If
                // the cannons are too far apart for that, no spot qualifies.
                const bool powersAll = std::all_of(cannons.begin(), cannons.end(), [&](BWAPI::TilePosition cannon) {
                    return UnitUtil::isInPowerField(spot.x, spot.y, cannon.x, cannon.y, cannonType);
                });
                if (!powersAll) continue;
                const BWAPI::Position p = tileCentre(spot);
                // With geysers, distance from the minerals counts double: 200 from the minerals
                // and 180 from the geysers score 580.
                const int score = base->geysers.empty() ? distance(p, base->mineralLinePoint)
                                                        : 2 * distance(p, base->mineralLinePoint) + distance(p, geyserMean);
                if (score > bestScore)
                {
                    bestScore = score;
                    pylon = spot;
                }
            }
            if (!pylon.isValid()) return;

            BaseStaticDefenseLocations record;
            record.pylon = pylon;
            record.cannons = std::move(cannons);
            addBaseStaticDefense(base, std::move(record));
        }

        std::set<const BWEM::Area *> mainAreas()
        {
            // Looked up with find, because operator[] would add an empty entry to the shared map.
            const auto it = neighbourhoodAreas.find(Neighbourhood::MainBase);
            return it == neighbourhoodAreas.end() ? std::set<const BWEM::Area *>{} : it->second;
        }

        // Tile state plus the not-walkable bit; off the map counts as unusable and unwalkable.
        int32_t spotValue(int x, int y)
        {
            // Has to come first, as the grid may only be read inside its bounds. Callers can
            // therefore pass tiles beyond the map edge.
            if (!tileStateGrid.inside(x, y) || !Map::onMap(x, y)) return Unusable | notWalkable;
            int32_t value = tileStateGrid.at(x, y);
            if (!Map::tileSet(Walkability::walkable, x, y)) value |= notWalkable;
            return value;
        }
    }

    StaticDefenseCandidates staticDefenseCandidates(Base *base)
    {
        StaticDefenseCandidates result;

        // Starting at 0 with a strict comparison keeps a field from pairing with itself, so a base
        // with fewer than two fields returns null fields.
        int largest = 0;
        for (const auto &outer : base->minerals)
            for (const auto &inner : base->minerals)
                if (const int d = outer->getDistanceToResource(*inner); d > largest)
                {
                    // Plain pointers into the base's own list, valid only as long as the base
                    // keeps these minerals.
                    largest = d;
                    result.fieldA = outer.get();
                    result.fieldB = inner.get();
                }

        // All four tiles of the 2x2 must pass. Only Unusable rejects a tile; other tile states,
        // such as block interior, are accepted.
        auto addSpot = [&](int x, int y) {
            for (int dx = 0; dx <= 1; ++dx)
                for (int dy = 0; dy <= 1; ++dy)
                    if (!tileStateGrid.inside(x + dx, y + dy) || !Map::onMap(x + dx, y + dy) ||
                        (tileStateGrid.at(x + dx, y + dy) & Unusable))
                        return;
            result.spots.insert(BWAPI::TilePosition(x, y));
        };
        const int dx = base->depotTile.x;
        const int dy = base->depotTile.y;
        // Rows above and below the depot, corners included. For a depot at (50, 30) the upper
        // spots have x 48..54 and y 28, covering rows 28 and 29.
        for (int i = -2; i <= 4; ++i)
        {
            addSpot(dx + i, dy - 2);
            addSpot(dx + i, dy + 3);
        }
        // Only -1..2, because the corner spots at -2 and 3 were added above. Together that makes
        // at most 14 + 8 = 22 spots.
        for (int j = -1; j <= 2; ++j)
        {
            addSpot(dx - 2, dy + j);
            addSpot(dx + 4, dy + j);
        }
        return result;
    }

    void planBaseStaticDefense()
    {
        BWAPI::Player self = BWAPI::BroodwarPtr->self();
        // Without a player main is null, matches no base, and each base is planned the ordinary
        // way.
        Base *main = self ? Map::getPlayerBases(self).main : nullptr;
        for (Base *base : Map::bases)
        {
            // Relies on the start block having stored the main's record beforehand; otherwise the
            // main falls through to the ordinary planning.
            if (base == main)
                if (auto it = staticDefenseLocations.find(base); it != staticDefenseLocations.end())
                {
                    reorderMainCannons(base, it->second);
                    continue;
                }
            planOtherBase(base);
        }
    }

    bool isCannonSpotBlocked(BWAPI::TilePosition tile)
    {
        for (int dx = 0; dx <= 1; ++dx)
            for (int dy = 0; dy <= 1; ++dy)
                if (spotValue(tile.x + dx, tile.y + dy) & (Unusable | BlockInterior)) return true;

        // The 12 tiles around the 2x2 in clockwise order. The order matters, because the loop
        // below compares each tile with the next one.
        static constexpr std::array<std::pair<int, int>, 12> ring{{{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {2, 0}, {2, 1},
                                                                  {2, 2}, {1, 2}, {0, 2}, {-1, 2}, {-1, 1}, {-1, 0}}};
        std::array<int32_t, 12> values{};
        for (size_t i = 0; i < ring.size(); ++i) values[i] = spotValue(tile.x + ring[i].first, tile.y + ring[i].second);

        int transitions = 0;
        int inBlocks = 0;
        for (size_t i = 0; i < values.size(); ++i)
        {
            // Counts changes in block interior or walkability around the ring, the modulo joining
            // the last tile to the first. A cliff along one side gives 2 changes and passes;
            // cliffs on two opposite sides give 4 and block the spot.
            if ((values[i] ^ values[(i + 1) % values.size()]) & (BlockInterior | notWalkable)) ++transitions;
            // A full side of the ring is four tiles, so a block lying along a whole side is
            // already too much, even with only 2 changes.
            if (values[i] & BlockInterior) ++inBlocks;
        }
        // More than one stretch of obstacles on the ring means a cannon here would close a gap.
        return transitions > 2 || inBlocks > 3;
    }

    // Runs two searches, first over Pylon slots in the main's blocks, then over free tiles. A free
    // tile is preferred when it is at least as close to the choke as the best slot.
    void updateMainChokeCannon()
    {
        const Choke *choke = myMainChoke();
        if (!choke) return;
        const BWAPI::Position c = choke->centre;
        const std::set<const BWEM::Area *> areas = mainAreas();

        std::vector<std::shared_ptr<BuildBlock>> mainBlocks;
        for (const auto &block : blocks)
            if (areas.contains(blockArea(*block))) mainBlocks.push_back(block);

        // Shared by both searches: the slot distance found first becomes the limit for the free
        // tiles.
        int best = INT_MAX;
        BWAPI::TilePosition slotTile = BWAPI::TilePositions::Invalid;
        std::shared_ptr<BuildBlock> slotBlock;
        for (const auto &block : mainBlocks)
        {
            const BWAPI::TilePosition power = block->powerPylon;
            for (const BuildBlock::Slot &slot : block->pylons)
            {
                const BWAPI::TilePosition q = slot.tile;
                // The power pylon's own place stays reserved for it, and the slot must be powered
                // by that same pylon once a cannon stands there.
                if (q == power || !UnitUtil::isInPowerField(power.x, power.y, q.x, q.y, cannonType)) continue;
                const int t = Geo::edgeToPointDistance(cannonType, q.x * 32 + 32, q.y * 32 + 32, c.x, c.y);
                // From three to eight tiles between the cannon's edge and the choke centre, the
                // nearest winning.
                if (t >= 96 && t <= 256 && t < best)
                {
                    best = t;
                    slotTile = q;
                    slotBlock = block;
                }
            }
        }

        BWAPI::TilePosition freeTile = BWAPI::TilePositions::Invalid;
        std::shared_ptr<BuildBlock> freeBlock;
        const BWEM::Map &terrain = BWEM::Map::Instance();
        // Nine tiles each way is wide enough for the 224 pixel limit plus half a cannon.
        for (int x = c.x / 32 - 9; x <= c.x / 32 + 9; ++x)
            for (int y = c.y / 32 - 9; y <= c.y / 32 + 9; ++y)
            {
                if (!BWAPI::TilePosition(x, y).isValid()) continue;
                const int t = Geo::edgeToPointDistance(cannonType, x * 32 + 32, y * 32 + 32, c.x, c.y);
                // An equal distance is let through, so a free tile beats a slot that is just as
                // close, and a later free tile beats an earlier one. With a slot at 130, only
                // 96..130 remains.
                if (t < 96 || t > 224 || t > best) continue;
                // Tests the middle of the footprint in walk tiles, four to a tile: tile (10, 6)
                // becomes (44, 28).
                if (!areas.contains(terrain.GetArea(BWAPI::WalkPosition(x * 4 + 4, y * 4 + 4)))) continue;
                if (isCannonSpotBlocked(BWAPI::TilePosition(x, y))) continue;

                // The farthest powering pylon leaves the most room between the cannon and its pylon.
                std::shared_ptr<BuildBlock> powering;
                int farthest = 0;
                for (const auto &block : mainBlocks)
                {
                    const BWAPI::TilePosition power = block->powerPylon;
                    if (!UnitUtil::isInPowerField(power.x, power.y, x, y, cannonType)) continue;
                    const int d = int(Geo::approxDistance((power.x - x) * 32, (power.y - y) * 32));
                    if (d > farthest)
                    {
                        farthest = d;
                        powering = block;
                    }
                }
                // No block of the main could power a cannon here, so the tile must not lower the
                // distance limit.
                if (!powering) continue;
                best = t;
                freeTile = BWAPI::TilePosition(x, y);
                freeBlock = powering;
            }

        if (freeBlock)
        {
            // Nothing is claimed in a block here, because isCannonSpotBlocked has already refused
            // block interior tiles.
            mainChokeCannon = freeTile;
            mainChokeCannonBlock = freeBlock;
        }
        else if (slotBlock)
        {
            // The slot is no longer offered for a Pylon, not even after a release.
            slotBlock->claimArea(slotTile.x, slotTile.y, 2, 2, true);
            // Tile and block are set together, the block being the one whose power pylon reaches
            // the cannon. When both searches fail, neither is touched.
            mainChokeCannon = slotTile;
            mainChokeCannonBlock = slotBlock;
        }
    }
}
