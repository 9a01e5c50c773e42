/*
 * Defends one base by two means: a squad drawn from the army, and a Pylon with cannons on fixed
 * spots. Each update refreshes the squad's enemies, matches the spots against what stands there,
 * settles detection, and last asks for enough units to outweigh enemyValue. Requests and given-up
 * units go into status, which the Director acts on once the plays have updated. The Pylon and
 * cannon members kept here are what the production goals are later built from.
 */
#include "plays/DefendBase.h"

#include "combat/CombatSim.h"
#include "combat/DefendBaseSquad.h"
#include "combat/General.h"
#include "economy/Building.h"
#include "map/Base.h"
#include "placement/BuildingPlacement.h"
#include "plays/Director.h"
#include "plays/PlaySupport.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <algorithm>

using namespace BWAPI;

namespace
{
    // Early on our main and natural take whatever army is near; later the main army covers them
    // while it is at home.
    constexpr int earlyGameFrame = 10000;
    constexpr double armyAtHome = 0.6;
    constexpr double armyFarAway = 0.4;

    TilePosition tileOf(const UnitImpl &unit) { return unit.buildTile.isValid() ? unit.buildTile : unit.getTilePosition(); }

    // Full-strength units of the type needed to bring `have` up to at least `need`.
    int unitsToReach(int have, int need, UnitType type)
    {
        // Rounds up, so a partly needed unit counts as a whole one: have 100, need 250 and a full
        // value of 60 give (150 + 59) / 60 = 3.
        if (have >= need) return 0;
        const int full = CombatSim::scaledValue[std::size_t(type.getID())] + CombatSim::fixedValue[std::size_t(type.getID())];
        if (full <= 0) return 0;
        return (need - have + full - 1) / full;
    }
}

DefendBase::DefendBase(Base *base, int enemyValue)
    : PlayItem("Defend base @ " + tileLabel(base->depotTile)), base(base), enemyValue(enemyValue),
      squad(std::make_shared<DefendBaseSquad>(base))
{
    General::addSquad(squad);
    const BaseStaticDefenseLocations &spots = BuildingPlacement::getBaseStaticDefenseLocations(base);
    // Without a complete set of spots both cannon lists stay empty, and addCannonGoals then
    // returns at once.
    if (spots.pylon == TilePositions::Invalid || spots.cannons.empty()) return;
    pylonTile = spots.pylon;
    pylon = Units::myBuildingAt(pylonTile.x, pylonTile.y);
    for (const TilePosition &tile : spots.cannons)
    {
        if (const auto cannon = Units::myBuildingAt(tile.x, tile.y))
            cannons.push_back(cannon);
        else
            cannonTiles.push_back(tile);
    }
}

std::shared_ptr<UnitSquad> DefendBase::getSquad() const { return squad; }

void DefendBase::update()
{
    const auto &enemies = Units::enemyUnitsAtBase(base);
    squad->enemies = std::set<std::shared_ptr<UnitImpl>>(enemies.begin(), enemies.end());

    trackStaticDefense();
    const bool detectionMissing = updateDetection();
    if (enemyValue == 0 || detectionMissing)
    {
        // The whole squad is given up when nothing threatens the base or when it can't see what it
        // fights. updateDetection may already have listed a detector, so the search keeps a unit
        // from being listed twice. The Observer request stays in status.
        for (const auto &unit : squad->getUnits())
            if (std::find(status.removedUnits.begin(), status.removedUnits.end(), unit) == status.removedUnits.end())
                status.removedUnits.push_back(unit);
        return;
    }
    if (base->island) return;
    requireArmy();
}

void DefendBase::trackStaticDefense()
{
    // Losses are handled before pending buildings are looked up, so a spot freed here can be
    // matched to its replacement in the same update.
    if (pylon && !pylon->gameUnit) pylon = nullptr;
    for (auto it = cannons.begin(); it != cannons.end();)
    {
        if ((*it)->gameUnit)
        {
            ++it;
            continue;
        }
        // The spot is free again and the most wanted.
        cannonTiles.push_front(tileOf(**it));
        it = cannons.erase(it);
    }

    if (!pylon)
        if (const Building *building = PlaySupport::pendingBuildingAt(pylonTile); building && building->unit) pylon = building->unit;
    for (auto it = cannonTiles.begin(); it != cannonTiles.end();)
    {
        const Building *building = PlaySupport::pendingBuildingAt(*it);
        if (building && building->unit)
        {
            cannons.push_back(building->unit);
            it = cannonTiles.erase(it);
        }
        else
            ++it;
    }
}

bool DefendBase::updateDetection()
{
    const bool invisibleEngaged = !squad->engagedEnemies.empty();
    const bool haveDetector = !squad->detectors.empty();
    if (invisibleEngaged && !haveDetector)
        status.unitRequirements.emplace_back(1, UnitTypes::Protoss_Observer, squad->targetPosition, true);
    if (!invisibleEngaged && haveDetector) status.removedUnits.push_back(*squad->detectors.begin());
    return invisibleEngaged && !haveDetector;
}

void DefendBase::requireArmy()
{
    int value = 0;
    for (const auto &unit : squad->getUnits()) value += CombatSim::unitValue(unit);
    // Aims for a fifth more than the enemy: an enemyValue of 1000 asks for 1200.
    const int needed = enemyValue * 6 / 5;
    const int k = unitsToReach(value, needed, UnitTypes::Protoss_Zealot);

    const Position centre = base->centre;
    if (PlaySupport::isMyMainOrNatural(base) && currentFrame < earlyGameFrame)
    {
        // Zealots and Dragoons are each asked for in the full count k, not a share of it. These
        // two requests are added even when k is 0; the one without a filter is not.
        status.unitRequirements.emplace_back(k, UnitTypes::Protoss_Zealot, centre, true, PlaySupport::nearFilter(), false);
        status.unitRequirements.emplace_back(k, UnitTypes::Protoss_Dragoon, centre, true, PlaySupport::nearFilter(), false);
        if (k >= 1) status.unitRequirements.emplace_back(k, UnitTypes::Protoss_Zealot, centre, false);
        return;
    }
    if (k < 1) return;
    const double home = Director::mainArmyHomeProximity();
    // Above 0.6 the main army covers the base and nothing is requested. From 0.4 to 0.6 the
    // request carries false, below 0.4 it carries true.
    if (home > armyAtHome) return;
    status.unitRequirements.emplace_back(k, UnitTypes::Protoss_Dragoon, centre, home < armyFarAway, PlaySupport::safeFilter(),
                                         false);
}
