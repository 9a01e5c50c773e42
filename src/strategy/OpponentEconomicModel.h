#pragma once

#include "units/UnitUtil.h"

#include <utility>
#include <vector>

// Estimates what an early-game Protoss opponent (or one whose race is not known yet) can have
// built: from what we saw of it and a standard worker and Pylon opening it keeps the enemy's
// mineral bank, gas bank and free supply per frame, infers the buildings it must have, and
// answers how many units of a type it can have now and how early it can start one. It switches
// itself off for good when its picture stops being useful or consistent; while off, every query
// gives 0, false or [0, 0].
namespace OpponentEconomicModel
{
    // A research the enemy was seen to have, with its estimated start frame.
    struct ResearchEvent
    {
        UpgradeOrTechType type;
        int startFrame;
    };

    // Enemy researches in arrival order, appended by the player trackers while the model is active.
    extern std::vector<ResearchEvent> researchEvents;
    // Set by every observation; the model recomputes on its next update.
    extern bool dirty;

    // Start of a game, first step of the director's start-up.
    void initialize();
    // Every frame, first step of the director's update.
    void update();
    // The model works only while active.
    bool isActive();
    // An enemy unit first registered, with its estimated start frame.
    void observeUnit(int unitId, int startFrame, BWAPI::UnitType type, bool incomplete);
    void onUnitDestroyed(int unitId, BWAPI::UnitType type);

    // How many units of the type the enemy has now, at least and at most.
    std::pair<int, int> unitCountRange(BWAPI::UnitType type);
    // Whether the enemy has the type, seen or inferred.
    bool hasUnitType(BWAPI::UnitType type);
    // The earliest frame from which the enemy can afford to start the type; 20000 when not
    // within the model's horizon, 0 while the model is off.
    int earliestStartFrame(BWAPI::UnitType type);
}
