#pragma once

#include <BWAPI/UnitType.h>

#include <memory>
#include <set>

// One enemy unit or building the opponent economic model believes in: seen by us, or inferred
// because something seen needs it. The scheduling fields are rewritten by every rebuild.
struct EcoModelUnit
{
    EcoModelUnit(BWAPI::UnitType type, int unitId, int startFrame, bool seenIncomplete);

    static constexpr int alive = 20001; // destroyed frame of a unit still alive

    BWAPI::UnitType type;
    int unitId;         // 0 for an inferred unit
    int startFrame;     // observed: estimated by the unit registry; inferred: chosen by the model
    int completionFrame;
    int destroyedFrame = alive;
    bool seenIncomplete; // first seen under construction, so its start frame is exact
    bool placed = false;
    int busyUntil;      // as a producer: the frame from which it is free
    int earliestStart;  // the earliest frame its type could have been started
    int scheduledStart;
    int supply;
    int minerals;
    int gas;
    // Creation order, the last tie-break of the model's ordering.
    const long serial;
};

using EcoUnitPtr = std::shared_ptr<EcoModelUnit>;

// By start frame, then completion frame, then creation.
struct EcoUnitOrder
{
    bool operator()(const EcoUnitPtr &a, const EcoUnitPtr &b) const
    {
        if (a->startFrame != b->startFrame) return a->startFrame < b->startFrame;
        if (a->completionFrame != b->completionFrame) return a->completionFrame < b->completionFrame;
        return a->serial < b->serial;
    }
};

using EcoUnitSet = std::set<EcoUnitPtr, EcoUnitOrder>;
