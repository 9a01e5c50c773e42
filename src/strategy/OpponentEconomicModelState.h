#pragma once

// The opponent economic model's own state and steps, shared by its source files and its tests.
#include "strategy/EcoModelUnit.h"
#include "strategy/EcoTimeline.h"
#include "strategy/OpponentEconomicModel.h"

#include <BWAPI/UpgradeType.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace OpponentEconomicModel
{
    constexpr int horizon = EcoTimeline::horizon;
    // The model is of no use after this frame.
    constexpr int lastUsefulFrame = 15000;
    // Protoss buildings started before this frame cost 8 minerals more (the worker's lost mining).
    constexpr int earlyBuildingFrame = 5500;
    constexpr int earlyBuildingExtra = 8;
    constexpr int pylonLead = 521; // a Pylon's build time
    constexpr int pylonSupply = 16;
    constexpr int maxProducersOfAType = 30;
    constexpr int maxExtraUnitsInACount = 100;

    // A building that must have been started by a frame.
    struct Requirement
    {
        int frame;
        BWAPI::UnitType type;
    };
    using Requirements = std::vector<Requirement>;

    struct ModelState
    {
        bool active = false;
        int saturationTarget = 0; // the enemy's worker limit
        std::map<int, EcoUnitPtr> unitsById;
        EcoUnitSet observed;
        std::map<BWAPI::UnitType, EcoUnitSet> observedByType;
        std::map<BWAPI::UnitType, int> earliestObservedStart;
        std::map<BWAPI::UpgradeType, int> upgradeLevels;
        EcoUnitSet inferred;
        std::vector<int> pylonStarts; // sorted
        std::map<BWAPI::UnitType, std::vector<EcoUnitPtr>> producersByType;
        EcoTimelines timelines;
        // Income only, with the enemy's Assimilator as late as our sightings allow; made on first use.
        std::unique_ptr<EcoTimelines> gasBaseline;
        std::map<BWAPI::UnitType, int> earliestStartCache;
        int countCacheFrame = -1;
        std::map<BWAPI::UnitType, std::pair<int, int>> countCache;
    };
    extern ModelState &model;

    // The rebuild's steps.
    void rebuild();
    void simulateIncome(EcoTimelines &out, int refineryStartHint);
    void applyUnit(EcoTimelines &lines, const EcoModelUnit &unit);
    int inferPrerequisites(Requirements &list, int frame, BWAPI::UnitType type);
    int ensureBuilt(BWAPI::UnitType type, Requirements &list, int frame);
    void dedupeRequirements(Requirements &list);
    // Fills the earliest starts, groups the units and schedules them onto their producers,
    // inferring producers; false when the model switched off on the way.
    bool scheduleProduction(EcoUnitSet &all);
    const EcoTimelines &timelinesFor(BWAPI::UnitType type);
    // What a research event costs, charged to both banks.
    int researchCost(const ResearchEvent &event);
    void switchOff();
    // Price of a building started at `frame`, the early worker's trip included.
    inline int buildingMinerals(const EcoModelUnit &unit, int frame)
    {
        return unit.minerals + (frame < earlyBuildingFrame ? earlyBuildingExtra : 0);
    }
}
