#pragma once

#include "map/NavGrid.h"

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <functional>
#include <optional>

// A play's request for existing own units of one type near a position, filled by the director's
// unit assignment. Rebuilt every frame.
struct UnitRequirement
{
    using GridNodeFilter = std::function<bool(const NavGrid::GridNode &)>;

    int count;  // units still wanted; satisfied at 0 or below
    BWAPI::UnitType type;
    BWAPI::Position position;
    int maxDistance = 2147483647;
    bool allowEngagedUnits;
    bool allowUnfilteredPass;
    // When present, the first pass only takes units whose grid route to the position satisfies it.
    std::optional<GridNodeFilter> gridNodeFilter;

    UnitRequirement(int count, BWAPI::UnitType type, BWAPI::Position position, bool allowEngagedUnits,
                    std::optional<GridNodeFilter> gridNodeFilter, bool allowUnfilteredPass)
        : count(count), type(type), position(position), allowEngagedUnits(allowEngagedUnits),
          allowUnfilteredPass(allowUnfilteredPass), gridNodeFilter(std::move(gridNodeFilter))
    {
    }
    UnitRequirement(int count, BWAPI::UnitType type, BWAPI::Position position, bool allowEngagedUnits)
        : UnitRequirement(count, type, position, allowEngagedUnits, std::nullopt, false)
    {
    }
};
