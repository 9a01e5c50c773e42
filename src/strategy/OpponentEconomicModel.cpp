/*
 * Collects what is seen of the enemy and decides when the economic model has to be recomputed.
 * Sightings, deaths and newly reached upgrade levels change one shared state and raise dirty;
 * update() then runs a single rebuild() for all that came in since the last one. initialize() must
 * come first in a game, because the state starts inactive and observations made while it is
 * inactive are dropped.
 */
#include "strategy/OpponentEconomicModelState.h"

#include "map/Base.h"
#include "map/Map.h"
#include "shell/FrameCounter.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Race.h>

#include <algorithm>

namespace OpponentEconomicModel
{
    std::vector<ResearchEvent> researchEvents;
    bool dirty = false;

    namespace
    {
        ModelState state;

        // A base with the usual nine mineral fields and one geyser, for when our main is not known.
        constexpr int usualSaturation = 2 * 9 + 3;

        // Without an enemy the race counts as Unknown, which leaves the model active just as
        // Protoss does.
        BWAPI::Race enemyRace()
        {
            const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
            return enemy ? enemy->getRace() : BWAPI::Races::Unknown;
        }

        bool isTerranOrZerg(BWAPI::Race race) { return race == BWAPI::Races::Terran || race == BWAPI::Races::Zerg; }

        // Workers and supply add nothing the simulated standard opening does not already hold.
        bool isIgnored(BWAPI::UnitType type) { return type.isWorker() || type.supplyProvided() > 0; }

        int saturationOfOurMain()
        {
            const Base *main = Map::getMyMain();
            if (!main) return usualSaturation;
            // Our own main stands in for the enemy's: two workers per mineral field and three per
            // geyser, so eight fields and one geyser give 19.
            return 2 * int(main->minerals.size()) + 3 * int(main->geysers.size());
        }

        bool hasSecondCompletedNexus()
        {
            const auto it = Units::enemyUnitsByType.find(BWAPI::UnitTypes::Protoss_Nexus);
            if (it == Units::enemyUnitsByType.end()) return false;
            // A Nexus still under construction does not count; two have to stand completed at
            // once.
            return std::count_if(it->second.begin(), it->second.end(), [](const auto &u) { return u->completed; }) > 1;
        }

        void pollUpgrades()
        {
            const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
            if (!enemy) return;
            for (const BWAPI::UpgradeType upgrade : BWAPI::UpgradeTypes::upgradesOfRace(BWAPI::Races::Protoss))
            {
                const int level = enemy->getUpgradeLevel(upgrade);
                int &stored = state.upgradeLevels[upgrade];
                // Each rise is reported once. A level that jumps from 0 to 2 between two polls
                // gives one event, for level 2.
                if (level <= stored) continue;
                stored = level;
                // The level is known only once the research is done, so its start is counted back
                // by the full research time. A level noticed late makes the estimate late by as
                // much.
                researchEvents.push_back({UpgradeOrTechType{upgrade, BWAPI::TechTypes::None}, currentFrame - upgrade.upgradeTime(level)});
                dirty = true;
            }
        }
    }

    ModelState &model = state;

    void initialize()
    {
        state.active = !isTerranOrZerg(enemyRace());
        if (!state.active) return;
        state.saturationTarget = saturationOfOurMain();
        // Forces a rebuild on the first update, even when nothing has been seen yet.
        dirty = true;
        state.unitsById.clear();
        state.observed.clear();
        state.observedByType.clear();
        state.earliestObservedStart.clear();
        researchEvents.clear();
        state.upgradeLevels.clear();
        for (const BWAPI::UpgradeType upgrade : BWAPI::UpgradeTypes::upgradesOfRace(BWAPI::Races::Protoss))
            state.upgradeLevels[upgrade] = 0;
        // What the last game inferred is no part of this one.
        state.inferred.clear();
        state.producersByType.clear();
        state.pylonStarts.clear();
        state.gasBaseline.reset();
        state.earliestStartCache.clear();
        state.countCache.clear();
        state.countCacheFrame = -1;
    }

    bool isActive() { return state.active; }

    void switchOff() { state.active = false; }

    void observeUnit(int unitId, int startFrame, BWAPI::UnitType type, bool incomplete)
    {
        if (!state.active || isIgnored(type)) return;
        dirty = true;
        // The map and both sets share this one object, so a later change through unitsById is seen
        // in all of them.
        const auto unit = std::make_shared<EcoModelUnit>(type, unitId, startFrame, incomplete);
        state.unitsById[unitId] = unit;
        state.observed.insert(unit);
        state.observedByType[type].insert(unit);
        const auto [it, first] = state.earliestObservedStart.try_emplace(type, startFrame);
        // Keeps the earliest start per type: after 3000, a sighting of 2500 lowers it to 2500 and
        // a later 2800 changes nothing.
        if (!first) it->second = std::min(it->second, startFrame);
    }

    void onUnitDestroyed(int unitId, BWAPI::UnitType type)
    {
        if (!state.active || isIgnored(type)) return;
        dirty = true;
        if (const auto it = state.unitsById.find(unitId); it != state.unitsById.end())
        {
            // The unit's place in the ordered sets does not depend on its destroyed frame.
            it->second->destroyedFrame = currentFrame;
            return;
        }
        // A unit first heard of by its death is taken to have been finished just now, the latest
        // start a completed unit can have. This guess stays out of earliestObservedStart.
        const auto unit = std::make_shared<EcoModelUnit>(type, unitId, currentFrame - UnitUtil::buildTime(type), false);
        unit->destroyedFrame = currentFrame;
        state.unitsById[unitId] = unit;
        state.observed.insert(unit);
    }

    void update()
    {
        if (!state.active) return;
        // The race is tested again each time because an enemy that was Unknown at the start may
        // since have shown itself as Terran or Zerg.
        if (currentFrame >= lastUsefulFrame || isTerranOrZerg(enemyRace()) || hasSecondCompletedNexus())
        {
            switchOff();
            return;
        }
        // Polling comes before the dirty test, so an upgrade found now is part of this frame's
        // rebuild.
        pollUpgrades();
        if (!dirty) return;
        // Cleared before the rebuild, so that a change flagged while it runs still leads to
        // another one.
        dirty = false;
        rebuild();
    }
}
