/*
 * Turns the slots of the placed blocks into sorted lists of build sites, one list per
 * neighbourhood and footprint width, and keeps them current. update rebuilds all lists when the
 * dirty flag is set and otherwise only refreshes the sites waiting for a pending Pylon; geyser
 * sites are gathered anew each time. Queuing or cancelling a building changes the slots of the
 * blocks it overlaps and sets dirty, so the lists follow at the next update. compareBuildLocations
 * holds the whole ranking and also reads shared state such as mainUnderThreat, so a change there
 * requires a new sort.
 */
#include "placement/BuildingPlacement.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "shell/FrameCounter.h"
#include "units/ResourceImpl.h"
#include "units/UnitImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Race.h>

#include <algorithm>
#include <climits>
#include <optional>

namespace BuildingPlacement
{
    namespace
    {
        using BWAPI::UnitTypes::Protoss_Forge;
        using BWAPI::UnitTypes::Protoss_Gateway;
        using BWAPI::UnitTypes::Protoss_Pylon;

        constexpr int geyserWindowFrames = 672;

        BWAPI::Player self() { return BWAPI::BroodwarPtr->self(); }

        // The second index is the footprint width in tiles itself: 2 for Pylons, 3 for mediums, 4
        // for larges.
        std::vector<BuildLocation> &list(BuildLocationSet &set, Neighbourhood neighbourhood, int width)
        {
            return set[size_t(neighbourhood)][size_t(width)];
        }

        BWAPI::Position footprintCentre(BWAPI::UnitType type, BWAPI::TilePosition tile)
        {
            // Half a 32-pixel tile is 16, so a 3x2 Forge at tile (10, 20) has its centre at (368,
            // 672).
            return {tile.x * 32 + type.tileWidth() * 16, tile.y * 32 + type.tileHeight() * 16};
        }

        int groundDistance(BWAPI::Position from, BWAPI::Position to)
        {
            return PathFinding::getGroundDistance(1, from.x, from.y, to.x, to.y, BWAPI::UnitTypes::Protoss_Dragoon);
        }

        // Large buildings in the main keep away from the main's choke.
        int largeDistance(Neighbourhood neighbourhood, int distance)
        {
            // Mirrors short distances around 320, so 100 becomes 540 and 319 becomes 321, while
            // 320 and more stay as they are. As larges normally sort by small distance, sites
            // right at the target drop back.
            if (neighbourhood == Neighbourhood::MainBase && distance < 320) return 640 - distance;
            return distance;
        }

        // A slot with its power wait: 0 when powered now, otherwise the frames of the pending
        // Pylon that finishes first. Slots at -1 go to the unpowered list instead.
        struct PoweredSlot
        {
            BuildBlock::Slot slot;
            int framesUntilPowered;
        };

        // The block's medium or large slots split by whether power is in sight.
        void splitByPower(const std::vector<BuildBlock::Slot> &slots, BWAPI::UnitType type,
                          const std::vector<PendingBuilding> &pendingPylons, std::vector<PoweredSlot> &powered,
                          std::vector<BuildBlock::Slot> &unpowered)
        {
            for (const BuildBlock::Slot &slot : slots)
            {
                const int frames = framesUntilPowered(type, slot.tile.x, slot.tile.y, pendingPylons);
                if (frames == -1) unpowered.push_back(slot);
                else powered.push_back({slot, frames});
            }
        }

        void addBlockSites(BuildLocationSet &set, const BuildBlock &block, const std::vector<PendingBuilding> &pendingPylons)
        {
            std::vector<PoweredSlot> poweredMediums, poweredLarges;
            std::vector<BuildBlock::Slot> unpoweredMediums, unpoweredLarges;
            // A Forge stands in for every medium building and a Gateway for every large one, in
            // the power tests and in travel times.
            splitByPower(block.mediums, Protoss_Forge, pendingPylons, poweredMediums, unpoweredMediums);
            splitByPower(block.larges, Protoss_Gateway, pendingPylons, poweredLarges, unpoweredLarges);
            // Unpowered slots alone offer nothing, since they are listed only under a Pylon site
            // of the same block.
            if (block.pylons.empty() && poweredMediums.empty() && poweredLarges.empty()) return;

            const BWEM::Area *area = blockArea(block);
            // A block whose area belongs to several neighbourhoods is entered in each, so a main
            // base block appears under both MainBase and AllMyBases.
            for (Neighbourhood neighbourhood : neighbourhoods)
            {
                const auto areas = neighbourhoodAreas.find(neighbourhood);
                if (areas == neighbourhoodAreas.end() || !areas->second.contains(area)) continue;
                const auto origin = builderOrigins.find(area);
                if (origin == builderOrigins.end()) continue;
                const auto targetEntry = distanceTargets.find(area);
                // Travel time is measured from the origin and distance to the target; an area with
                // no target uses its origin for both.
                const BWAPI::Position target = targetEntry == distanceTargets.end() ? origin->second : targetEntry->second;
                const BWAPI::Position from = origin->second;

                auto mediumSite = [&](const BuildBlock::Slot &slot, int frames) {
                    return BuildLocation(slot, builderFrames(from.x, from.y, slot.tile.x, slot.tile.y, Protoss_Forge), frames,
                                         groundDistance(footprintCentre(Protoss_Forge, slot.tile), target), true);
                };
                auto largeSite = [&](const BuildBlock::Slot &slot, int frames) {
                    const int distance = groundDistance(footprintCentre(Protoss_Gateway, slot.tile), target);
                    return BuildLocation(slot, builderFrames(from.x, from.y, slot.tile.x, slot.tile.y, Protoss_Gateway), frames,
                                         largeDistance(neighbourhood, distance), false);
                };

                for (const BuildBlock::Slot &slot : block.pylons)
                {
                    BuildLocation site(slot, builderFrames(from.x, from.y, slot.tile.x, slot.tile.y, Protoss_Pylon), 0,
                                       groundDistance(footprintCentre(Protoss_Pylon, slot.tile), target), false);
                    if (slot.tile == block.powerPylon)
                    {
                        // Attached with 0 frames rather than -1, as they would be powered once
                        // this Pylon stands. These nested lists are not sorted later; they stay in
                        // slot order.
                        for (const BuildBlock::Slot &medium : unpoweredMediums) site.poweredMedium.push_back(mediumSite(medium, 0));
                        for (const BuildBlock::Slot &large : unpoweredLarges) site.poweredLarge.push_back(largeSite(large, 0));
                    }
                    list(set, neighbourhood, 2).push_back(std::move(site));
                }
                for (const PoweredSlot &medium : poweredMediums)
                    list(set, neighbourhood, 3).push_back(mediumSite(medium.slot, medium.framesUntilPowered));
                for (const PoweredSlot &large : poweredLarges)
                    list(set, neighbourhood, 4).push_back(largeSite(large.slot, large.framesUntilPowered));
            }
        }

        bool isMainGeyserTile(BWAPI::TilePosition tile)
        {
            Base *main = Map::getPlayerBases(self()).main;
            if (!main) return false;
            for (const auto &geyser : main->geysers)
                if (geyser->tile == tile) return true;
            return false;
        }

        // Rule 4 of the order: a site with no power in sight waits behind every site that has some.
        int powerRank(int framesUntilPowered) { return framesUntilPowered < 0 ? INT_MAX : framesUntilPowered; }

        // Rebuilt from scratch at every update, so changes to depots, refineries and pending
        // buildings show up without the dirty flag.
        void rebuildGeyserLocations()
        {
            geyserLocations.clear();
            const std::vector<PendingBuilding> pending = pendingBuildings();
            for (Base *base : Map::bases)
            {
                if (base->owner != self() || !base->depot) continue;
                const UnitImpl &depot = *base->depot;
                // A depot whose completion is not estimated yet is not counted as completing soon.
                const bool soon = depot.completed ||
                                  (depot.estimatedCompletionFrame >= 0 &&
                                   depot.estimatedCompletionFrame - currentFrame < geyserWindowFrames);
                if (!soon) continue;
                for (const auto &geyser : base->geysers)
                {
                    if (geyser->refinery) continue;
                    const bool claimed = std::any_of(pending.begin(), pending.end(), [&](const PendingBuilding &building) {
                        return building.tile == geyser->tile;
                    });
                    if (claimed) continue;
                    geyserLocations.emplace_back(BuildBlock::Slot{geyser->tile, false, true}, 0, 0, 0, false);
                }
            }
        }

        void updateThreat()
        {
            bool threat = isEnemyRushing();
            if (!threat)
                if (Base *main = Map::getPlayerBases(self()).main)
                    if (auto it = Units::basesAndEnemyUnits.find(main); it != Units::basesAndEnemyUnits.end())
                        threat = !it->second.empty();
            // The flag switches rules in compareBuildLocations, so the lists need a new sort when
            // it flips, and only then.
            if (threat == mainUnderThreat) return;
            mainUnderThreat = threat;
            dirty = true;
        }
    }

    void update()
    {
        updateThreat();
        if (!hiddenBase)
            if (Base *base = Map::getHiddenBase())
            {
                hiddenBase = base;
                dirty = true;
            }

        if (dirty)
        {
            // The areas, origins and targets must be fresh before the sites are computed from
            // them.
            updateNeighbourhoods();
            computeBuildLocations();
            dirty = false;
        }
        else
            refreshPoweredFrames();

        rebuildGeyserLocations();
    }

    void computeBuildLocations()
    {
        BuildLocationSet set;
        const std::vector<PendingBuilding> pendingPylons = pendingBuildingsOfType(Protoss_Pylon);
        for (const auto &block : blocks) addBlockSites(set, *block, pendingPylons);
        for (Neighbourhood neighbourhood : neighbourhoods)
            for (int width = 2; width <= 4; ++width)
            {
                auto &sites = list(set, neighbourhood, width);
                std::sort(sites.begin(), sites.end(), compareBuildLocations);
            }
        buildLocations = std::move(set);
    }

    void refreshPoweredFrames()
    {
        const std::vector<PendingBuilding> pendingPylons = pendingBuildingsOfType(Protoss_Pylon);
        // Starts at width 3, as Pylon sites carry a constant 0.
        for (Neighbourhood neighbourhood : neighbourhoods)
            for (int width = 3; width <= 4; ++width)
            {
                const BWAPI::UnitType type = width == 3 ? Protoss_Forge : Protoss_Gateway;
                auto &sites = list(buildLocations, neighbourhood, width);
                bool changed = false;
                for (BuildLocation &site : sites)
                {
                    // Sites at 0 or -1 keep their value here and are looked at again only in a
                    // full rebuild. A waiting site can move to 0 when its Pylon finishes or to -1
                    // when that Pylon is no longer pending.
                    if (site.framesUntilPowered <= 0) continue;
                    site.framesUntilPowered = framesUntilPowered(type, site.location.tile.x, site.location.tile.y, pendingPylons);
                    changed = true;
                }
                if (changed) std::sort(sites.begin(), sites.end(), compareBuildLocations);
            }
    }

    int framesUntilPowered(BWAPI::UnitType type, int tileX, int tileY, const std::vector<PendingBuilding> &pendingPylons)
    {
        const BWAPI::Position centre = footprintCentre(type, {tileX, tileY});
        // Existing power wins over all pending Pylons. Otherwise the earliest one in range counts:
        // with 300 and 120 frames left the result is 120, with none in range it stays -1.
        if (BWAPI::BroodwarPtr->hasPowerPrecise(centre.x, centre.y, type)) return 0;

        int best = -1;
        for (const PendingBuilding &pylon : pendingPylons)
        {
            if (!UnitUtil::isInPowerField(pylon.tile.x, pylon.tile.y, tileX, tileY, type)) continue;
            if (best == -1 || pylon.framesUntilComplete < best) best = pylon.framesUntilComplete;
        }
        return best;
    }

    int builderFrames(int originX, int originY, int tileX, int tileY, BWAPI::UnitType type)
    {
        const BWAPI::Position centre = footprintCentre(type, {tileX, tileY});
        return PathFinding::expectedTravelTime(1, 0, originX, originY, centre.x, centre.y, self()->getRace().getWorker(), 1.4);
    }

    // Applies the rules from strongest to weakest and returns at the first one that tells the
    // sites apart. std::sort needs a strict weak ordering, so a new rule must stay consistent when
    // a and b are swapped and must not put either of two equal sites first.
    bool compareBuildLocations(const BuildLocation &a, const BuildLocation &b)
    {
        const BWAPI::TilePosition ta = a.location.tile;
        const BWAPI::TilePosition tb = b.location.tile;
        // Sites on a preferred tile come first; undecided when both or neither are on one.
        auto preferred = [&](auto isPreferred) -> std::optional<bool> {
            const bool pa = isPreferred(ta);
            if (pa == isPreferred(tb)) return std::nullopt;
            return pa;
        };

        if (startBlock)
            if (auto first = preferred([](BWAPI::TilePosition t) { return t == startBlock->powerPylon; })) return *first;
        // Counts only against Protoss and while the main is not under threat; otherwise that Pylon
        // tile is ranked like the rest.
        if (mainChokeCannonBlock && !mainUnderThreat)
            if (BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy(); enemy && enemy->getRace() == BWAPI::Races::Protoss)
                if (auto first = preferred([](BWAPI::TilePosition t) { return t == mainChokeCannonBlock->powerPylon; }))
                    return *first;
        if (auto first = preferred(isMainGeyserTile)) return *first;

        // With waits of 0, 48 and -1 the ranks are 0, 48 and INT_MAX, so -1 does not sort before
        // 0.
        if (powerRank(a.framesUntilPowered) != powerRank(b.framesUntilPowered))
            return powerRank(a.framesUntilPowered) < powerRank(b.framesUntilPowered);
        // Here the site without an exit goes first; the next rule puts the one that shares ground
        // last.
        if (a.location.hasExit != b.location.hasExit) return !a.location.hasExit;
        if (a.location.secondary != b.location.secondary) return !a.location.secondary;

        // An unreachable site waits behind every reachable one.
        const bool unreachableA = a.distance < 0;
        const bool unreachableB = b.distance < 0;
        if (unreachableA != unreachableB) return unreachableB;

        // The lowest score wins. With 100 builder frames and distance 300, a large site scores 200
        // + 300 = 500 and a medium one 200 - 300 = -100, so mediums favour ground far from the
        // target, larges and Pylons ground near it. Under threat all of them favour the far
        // ground.
        auto score = [](const BuildLocation &site) {
            const long long twice = 2LL * site.builderFrames;
            return site.isMedium || mainUnderThreat ? twice - site.distance : twice + site.distance;
        };
        const long long scoreA = score(a);
        const long long scoreB = score(b);
        if (scoreA != scoreB) return scoreA < scoreB;
        // The tile settles ties, so the order does not depend on the order in which blocks were
        // added.
        if (ta.x != tb.x) return ta.x < tb.x;
        return ta.y < tb.y;
    }

    void onBuildingQueued(const PendingBuilding &building)
    {
        bool changed = false;
        // Uses claimArea and not the virtual claim, so no template opens further slots for a
        // building that is only queued. The claim is not remembered, which lets a cancel bring the
        // slots back.
        for (const auto &block : blocks)
            changed |= block->BuildBlock::claimArea(building.tile.x, building.tile.y, building.type.tileWidth(),
                                                    building.type.tileHeight(), false);
        if (changed) dirty = true;
    }

    void onBuildingCancelled(const PendingBuilding &building)
    {
        bool changed = false;
        for (const auto &block : blocks)
        {
            if (!block->releaseArea(building.tile.x, building.tile.y, building.type.tileWidth(), building.type.tileHeight()))
                continue;
            changed = true;
            // The release lays the block's slots again; those under other queued buildings that
            // have not started yet stand on walkable ground and must stay claimed.
            for (const PendingBuilding &other : pendingBuildings())
            {
                // Buildings with a unit are skipped. The cancelled one may still be in the list
                // and is recognised by tile and type, else its slots would be claimed straight
                // back.
                if (other.hasUnit || (other.tile == building.tile && other.type == building.type)) continue;
                block->BuildBlock::claimArea(other.tile.x, other.tile.y, other.type.tileWidth(), other.type.tileHeight(), false);
            }
        }
        if (changed) dirty = true;
    }
}
