#pragma once

#include "units/Units.h"

#include <BWAPI/UnitType.h>

#include <vector>

// The recognizers' reading of the unit registry's sighting lists: "the k-th sighted T" is the k-th
// enemy unit of type T ever registered (counting from 1), in sighting order.
namespace EnemySightings
{
    inline const std::vector<EnemyUnitTiming> &of(BWAPI::UnitType type)
    {
        static const std::vector<EnemyUnitTiming> none;
        const auto it = Units::enemyUnitTimings.find(type);
        return it == Units::enemyUnitTimings.end() ? none : it->second;
    }

    inline int count(BWAPI::UnitType type) { return int(of(type).size()); }
    inline bool sighted(BWAPI::UnitType type) { return !of(type).empty(); }

    // Start frame of the k-th sighted unit of the type; call only with count(type) >= k.
    inline int startOf(BWAPI::UnitType type, int k) { return of(type)[std::size_t(k - 1)].startFrame; }

    // The k-th sighted unit of the type started before `frame`; false when fewer than k were sighted.
    inline bool startedBefore(BWAPI::UnitType type, int k, int frame) { return count(type) >= k && startOf(type, k) < frame; }

    // Some sighted unit of the type was first seen at `frame`.
    inline bool firstSeenAt(BWAPI::UnitType type, int frame)
    {
        for (const EnemyUnitTiming &timing : of(type))
            if (timing.seenFrame == frame) return true;
        return false;
    }
}
