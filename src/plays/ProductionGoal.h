#pragma once

#include "economy/ProductionItem.h"

#include <BWAPI/UnitType.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class MyUnitImpl;

// A request for units or buildings of one type, stated afresh every frame by a play or the engine.
struct UnitProductionGoal
{
    std::string label;  // the requester: a play's label or an engine label beginning with "SE"
    BWAPI::UnitType type;
    int count;          // how many more are wanted; -1 means no limit
    int producerLimit;  // producers that may work on the goal at once
    ProductionLocation location;
    std::shared_ptr<MyUnitImpl> builder; // the worker that must build it; null lets the builder choose
    int startFrame;     // earliest module frame to start; 0 means no constraint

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

// A request for one upgrade level or tech research.
struct UpgradeProductionGoal
{
    std::string label;
    UpgradeOrTechType type;
    int count;
    int producerLimit;
    int startFrame;
};

using ProductionGoal = std::variant<UnitProductionGoal, UpgradeProductionGoal>;

// Lower keys are more urgent; within a key goals keep the order they were added in.
using PrioritizedProductionGoals = std::map<int, std::vector<ProductionGoal>>;

// Each pair keeps that many minerals back from the producer's projection from that many frames on.
using MineralReservations = std::vector<std::pair<int, int>>; // {minerals, frames from now}
