#pragma once

#include "units/UnitUtil.h"

#include <vector>

// Estimates what an early-game Protoss opponent can have built.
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
    // The model works only while active.
    bool isActive();
    // An enemy unit first registered, with its estimated start frame.
    void observeUnit(int unitId, int startFrame, BWAPI::UnitType type, bool incomplete);
    void onUnitDestroyed(int unitId, BWAPI::UnitType type);
}
