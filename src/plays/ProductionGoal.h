#pragma once

#include "placement/BuildLocation.h"
#include "placement/BuildingPlacement.h"
#include "units/UnitUtil.h"

#include <BWAPI/UnitType.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class Base;
class MyUnitImpl;

// Where a goal may be satisfied: anywhere, in a neighbourhood, on one fixed site, or (for workers)
// at the depot of one base.
using ProductionLocation = std::variant<std::monostate, BuildingPlacement::Neighbourhood, BuildLocation, Base *>;

// A request to the producer for units or buildings of one type.
struct UnitProductionGoal
{
    std::string label;
    BWAPI::UnitType type;
    int count;  // -1: no limit
    int producerLimit;
    ProductionLocation location;
    std::shared_ptr<MyUnitImpl> builder;  // null lets the builder choose
    int startFrame;                       // module frame; 0 means no constraint

    UnitProductionGoal(std::string label, BWAPI::UnitType type, int count, int producerLimit,
                       ProductionLocation location = std::monostate{}, int startFrame = 0)
        : label(std::move(label)), type(type), count(count), producerLimit(producerLimit),
          location(std::move(location)), startFrame(startFrame)
    {
    }

    // One building on a fixed site with a given worker.
    UnitProductionGoal(std::string label, BWAPI::UnitType type, BuildLocation buildLocation,
                       std::shared_ptr<MyUnitImpl> builder, int startFrame = 0)
        : label(std::move(label)), type(type), count(1), producerLimit(1), location(std::move(buildLocation)),
          builder(std::move(builder)), startFrame(startFrame)
    {
    }
};

// A request to the producer for an upgrade or a tech research.
struct UpgradeProductionGoal
{
    std::string label;
    UpgradeOrTechType type;
    int count;
    int producerLimit;
    int startFrame;
};

using ProductionGoal = std::variant<UnitProductionGoal, UpgradeProductionGoal>;

// Goals by priority key; a lower key is more urgent and each key keeps its goals in the order added.
using PrioritizedProductionGoals = std::map<int, std::vector<ProductionGoal>>;

// {minerals, frames from now}: minerals kept back from the producer's projection from then on.
using MineralReservations = std::vector<std::pair<int, int>>;
