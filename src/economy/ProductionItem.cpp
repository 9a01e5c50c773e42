/*
 * Works out the times and prices of one planned production by asking BWAPI about the unit, upgrade
 * or tech held in the type variant. A goal's item derives its completion from start plus duration,
 * while a pending building's item takes both frames from the building. Upgrade figures depend on
 * the level to be researched next, which comes from the player's current level. Both constructors
 * copy start and completion into the order frames, by which the plan sorts.
 */
#include "economy/ProductionItem.h"

#include "economy/Building.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>

namespace
{
    // Minerals a worker mines per frame; the walk to the site and back costs that much.
    constexpr double mineralsPerWorkerFrame = 0.0472;

    // With level 1 done this gives 2; the clamp makes a negative level count as 0.
    int nextLevel(BWAPI::UpgradeType upgrade) { return std::max(0, ownUpgradeLevel(upgrade)) + 1; }
}

// The tile lies outside the largest Brood War map, so isValid fails and hasSite reports false
// until a real tile is stored.
BuildLocation unsitedBuildLocation() { return BuildLocation(BuildBlock::Slot{BWAPI::TilePosition(1000, 1000), false, true}, 0, 0, 0, false); }

int ownUpgradeLevel(BWAPI::UpgradeType upgrade)
{
    if (!BWAPI::BroodwarPtr || !BWAPI::BroodwarPtr->self()) return 0;
    return BWAPI::BroodwarPtr->self()->getUpgradeLevel(upgrade);
}

std::string productionTypeName(const ProductionType &type)
{
    if (const auto *unit = std::get_if<BWAPI::UnitType>(&type)) return unit->getName();
    const auto &upgradeOrTech = std::get<UpgradeOrTechType>(type);
    return upgradeOrTech.isTech() ? upgradeOrTech.techType.getName() : upgradeOrTech.upgradeType.getName();
}

ProductionItem::ProductionItem(ProductionType type, int start, ProductionLocation location,
                               std::shared_ptr<Production> producer, bool isPrerequisite)
    : type(type), location(std::move(location)), start(start), completion(0), producer(std::move(producer)),
      isPrerequisite(isPrerequisite)
{
    completion = start + duration();
    orderStart = start;
    orderCompletion = completion;
}

ProductionItem::ProductionItem(Building *building)
    : type(building->type), location(std::monostate{}), start(building->framesUntilStart()),
      completion(building->framesUntilComplete()), isPrerequisite(false), building(building)
{
    // Gives hasSite a tile to test; the other buildLocation fields keep their unsited defaults.
    buildLocation.location.tile = building->tile;
    orderStart = start;
    orderCompletion = completion;
}

bool ProductionItem::hasSite() const { return buildLocation.location.tile.isValid(); }

int ProductionItem::duration() const
{
    if (const auto *unit = std::get_if<BWAPI::UnitType>(&type)) return UnitUtil::buildTime(*unit);
    const auto &upgradeOrTech = std::get<UpgradeOrTechType>(type);
    if (upgradeOrTech.isTech()) return upgradeOrTech.techType.researchTime();
    return upgradeOrTech.upgradeType.upgradeTime(nextLevel(upgradeOrTech.upgradeType));
}

int ProductionItem::mineralCost() const
{
    int price;
    if (const auto *unit = std::get_if<BWAPI::UnitType>(&type))
        price = unit->mineralPrice();
    else
    {
        const auto &upgradeOrTech = std::get<UpgradeOrTechType>(type);
        price = upgradeOrTech.isTech() ? upgradeOrTech.techType.mineralPrice()
                                       : upgradeOrTech.upgradeType.mineralPrice(nextLevel(upgradeOrTech.upgradeType));
    }
    // The walk counts both ways and the fraction is dropped: 100 builder frames cost 9.44
    // minerals, so 9 are added.
    return price + int(builderFrames * 2 * mineralsPerWorkerFrame);
}

int ProductionItem::gasCost() const
{
    if (const auto *unit = std::get_if<BWAPI::UnitType>(&type)) return unit->gasPrice();
    const auto &upgradeOrTech = std::get<UpgradeOrTechType>(type);
    return upgradeOrTech.isTech() ? upgradeOrTech.techType.gasPrice()
                                  : upgradeOrTech.upgradeType.gasPrice(nextLevel(upgradeOrTech.upgradeType));
}

void ProductionItem::moveBy(int delta)
{
    // Shifting all four by one delta keeps the duration, and also the gap advanceStartKeepingPlace
    // may have opened between start and orderStart.
    start += delta;
    completion += delta;
    orderStart += delta;
    orderCompletion += delta;
}
