#pragma once

#include "placement/BuildLocation.h"
#include "placement/BuildingPlacement.h"
#include "units/UnitUtil.h"

#include <BWAPI/UnitType.h>

#include <memory>
#include <set>
#include <variant>

class Base;
class MyWorkerImpl;
class UnitImpl;
struct Building;
struct Production;

// What the producer makes: a unit or building (alternative 0), or an upgrade or tech (alternative 1).
using ProductionType = std::variant<BWAPI::UnitType, UpgradeOrTechType>;

// Where a goal may be satisfied: anywhere, inside a neighbourhood, exactly on one site, or (for
// workers) at one base's depot.
using ProductionLocation = std::variant<std::monostate, BuildingPlacement::Neighbourhood, BuildLocation, Base *>;

// The site of an item whose site is not chosen yet: tile (1000, 1000), no power wait.
BuildLocation unsitedBuildLocation();

// One planned production of the frame's plan. Frames count from now (0 is now).
struct ProductionItem
{
    ProductionType type;
    ProductionLocation location;
    int start;
    int completion;
    std::shared_ptr<Production> producer; // null for buildings and prerequisites
    bool isPrerequisite;
    Building *building = nullptr;          // set when the item stands for a pending building
    BuildLocation buildLocation = unsitedBuildLocation();
    std::shared_ptr<MyWorkerImpl> builder; // worker required by the goal; usually null
    int builderFrames = 0;

    // From a goal.
    ProductionItem(ProductionType type, int start, ProductionLocation location, std::shared_ptr<Production> producer,
                   bool isPrerequisite);
    // From a pending building.
    explicit ProductionItem(Building *building);

    // Only for unit types; None for upgrades and techs.
    // (Inline: the planner asks it of every item of the plan it walks.)
    BWAPI::UnitType unitType() const
    {
        const auto *unit = std::get_if<BWAPI::UnitType>(&type);
        return unit ? *unit : BWAPI::UnitType(BWAPI::UnitTypes::None);
    }
    bool isUnitType(BWAPI::UnitType type) const { return unitType() == type; }
    bool hasSite() const;

    int duration() const;
    // Its price plus the minerals a worker loses walking to the site and back.
    int mineralCost() const;
    int gasCost() const;

    // Moves start and completion together; never call on an item inside an item set unless the
    // whole set moves by the same amount.
    void moveBy(int delta);
    // Issues the item earlier without touching its place in the plan (the plan is ordered on the
    // frames it was inserted with).
    void advanceStartKeepingPlace(int newStart) { start = newStart; }

    // The frames the plan orders the item by: equal to start and completion except after
    // advanceStartKeepingPlace.
    int orderStart;
    int orderCompletion;
};

// Plan order: start, completion, then address.
struct PlanOrder
{
    bool operator()(const std::shared_ptr<ProductionItem> &a, const std::shared_ptr<ProductionItem> &b) const
    {
        if (a->orderStart != b->orderStart) return a->orderStart < b->orderStart;
        if (a->orderCompletion != b->orderCompletion) return a->orderCompletion < b->orderCompletion;
        return a.get() < b.get();
    }
};

using ItemSet = std::multiset<std::shared_ptr<ProductionItem>, PlanOrder>;

// One producer (an existing unit or a planned building) with what is scheduled on it.
struct Production
{
    int availableFrom = 0;
    std::shared_ptr<ProductionItem> item; // the planned building; null for an existing unit
    std::shared_ptr<UnitImpl> unit;       // the existing unit; null for a planned one
    ItemSet scheduled;
};

// The own level of an upgrade (0 without a game).
int ownUpgradeLevel(BWAPI::UpgradeType upgrade);
// The game's name of the unit, upgrade or tech type.
std::string productionTypeName(const ProductionType &type);
