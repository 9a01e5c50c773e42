// The engines' labelled production goals: answers to rushes and gas steals, the first tech steps and
// the main army's share of the order.
#include "strategy/StrategyEngine.h"

#include "economy/Builder.h"
#include "economy/Building.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "plays/CullArmy.h"
#include "plays/MainArmyPlay.h"
#include "units/ResourceImpl.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>
#include <vector>

using namespace BWAPI;

namespace
{
    void addUnitGoal(PrioritizedProductionGoals &goals, int key, const std::string &label, UnitType type, int count, int limit)
    {
        goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, label, type, count, limit);
    }

    // Cancels every pending building of the type the test picks. The tile is taken before the cancel
    // destroys the building.
    template <class Pick> void cancelPending(UnitType type, Pick pick)
    {
        std::vector<TilePosition> tiles;
        for (Building *building : Builder::pendingBuildingsOfType(type))
            if (pick(*building)) tiles.push_back(building->tile);
        for (const TilePosition tile : tiles) Builder::cancel(tile.x, tile.y);
    }
    void cancelPending(UnitType type)
    {
        cancelPending(type, [](const Building &) { return true; });
    }
}

// Stolen means that a geyser of our main carries a refinery whose owner is not us. A geyser
// without a refinery does not count.
bool StrategyEngine::isOurGasStolen()
{
    Base *main = Map::getMyMain();
    if (!main) return false;
    for (const auto &geyser : main->geysers)
        if (geyser->refinery && geyser->refinery->owner != BroodwarPtr->self()) return true;
    return false;
}

void StrategyEngine::emplaceLabelledGoal(std::vector<ProductionGoal> &goals, const std::string &label, UnitType type,
                                         int count, int producerLimit)
{
    goals.emplace_back(std::in_place_type<UnitProductionGoal>, label, type, count, producerLimit);
}

// Asks for a single Zealot, and only while the caller counts none. The count is then raised to 1
// through the reference, so goals computed from it afterwards treat that Zealot as present.
void StrategyEngine::handleGasSteal(PrioritizedProductionGoals &goals, int &zealots)
{
    if (!isOurGasStolen() || zealots > 0) return;
    addUnitGoal(goals, 10, "SE-gassteal", UnitTypes::Protoss_Zealot, 1, 1);
    zealots = 1;
}

// The response depends on the army size and on how many Zealots are missing. With none missing the
// goals turn to Dragoons; with some missing, an army below two units gets Zealots at key 10 and
// loses pending buildings, and a larger one gets them at key 40.
void StrategyEngine::antiRushGoals(PrioritizedProductionGoals &goals, int dragoons, int zealots, int zealotsMissing,
                                   int zealotProducerLimit)
{
    const std::string label = "SE-antirush";
    const int army = dragoons + zealots;
    if (army < 5)
    {
        cancelPending(UnitTypes::Protoss_Stargate);
        cancelPending(UnitTypes::Protoss_Citadel_of_Adun);
        cancelPending(UnitTypes::Protoss_Templar_Archives);
    }

    if (zealotsMissing <= 0)
    {
        if (dragoons < 2)
        {
            // Returning here leaves out the open-ended Dragoon goal and the range upgrade until
            // two Dragoons are counted.
            addUnitGoal(goals, 40, label, UnitTypes::Protoss_Dragoon, 2, 2);
            return;
        }
        addUnitGoal(goals, 90, label, UnitTypes::Protoss_Dragoon, -1, -1);
        insertUpgradeGoal(goals, 2, UnitTypes::Protoss_Dragoon, {UpgradeTypes::Singularity_Charge, TechTypes::None});
        return;
    }

    if (army < 2)
    {
        addUnitGoal(goals, 10, label, UnitTypes::Protoss_Zealot, -1, zealotProducerLimit);
        cancelPending(UnitTypes::Protoss_Nexus);
        const bool poor = BroodwarPtr->self()->minerals() < 150;
        // A Core that has no unit yet is cancelled in any case, and testing that first keeps
        // framesUntilComplete() from being asked about it. One with a unit goes only when we hold
        // under 150 minerals and more than 1000 frames remain: at 100 minerals a Core with 1200
        // frames left is cancelled, one with 800 stays.
        cancelPending(UnitTypes::Protoss_Cybernetics_Core, [poor](const Building &core) {
            return !core.unit || (poor && core.framesUntilComplete() > 1000);
        });
    }
    else
    {
        // The share of the wanted Zealots still missing. With 5 present and 1 missing it is 1/6,
        // about 0.17, which admits one early Dragoon; with 3 present and 1 missing it is 0.25 and
        // does not. At least one is missing here, so the divisor is not zero.
        const double ratio = double(zealotsMissing) / double(zealots + zealotsMissing);
        const Player self = BroodwarPtr->self();
        // BWAPI counts supply in half units, so a Zealot uses 4 and a free supply below 4 has no
        // room for one.
        const int freeSupply = self->supplyTotal(Races::Protoss) - self->supplyUsed(Races::Protoss);
        if (freeSupply < 4 && Units::myIncompleteUnitsByType[UnitTypes::Protoss_Pylon].empty())
            cancelPending(UnitTypes::Protoss_Cybernetics_Core, [](const Building &core) { return !core.unit; });
        else if (ratio < 0.2 && dragoons == 0)
            addUnitGoal(goals, 40, label, UnitTypes::Protoss_Dragoon, 1, 1);
        addUnitGoal(goals, 40, label, UnitTypes::Protoss_Zealot, zealotsMissing <= 1 ? 1 : -1, -1);
    }
    addUnitGoal(goals, 90, label, UnitTypes::Protoss_Dragoon, -1, -1);
    if (zealots > 4 || dragoons > 10)
        insertUpgradeGoal(goals, 2, UnitTypes::Protoss_Dragoon, {UpgradeTypes::Singularity_Charge, TechTypes::None});
}

// Before a Core is completed, the wanted Zealots are mixed with a first Dragoon. Wanting 2 with no
// units yet gives one Zealot, one Dragoon, one more Zealot and then open-ended Dragoons. All share
// key 90, so the order in which they are added is what separates them.
void StrategyEngine::oneGateCoreGoal(PrioritizedProductionGoals &goals, int dragoons, int zealots, int zealotsWanted)
{
    const std::string label = "SE-1gc";
    if (zealotsWanted > zealots && Units::countCompleted(UnitTypes::Protoss_Cybernetics_Core) == 0)
    {
        if (dragoons == 0)
        {
            addUnitGoal(goals, 90, label, UnitTypes::Protoss_Zealot, 1, 1);
            addUnitGoal(goals, 90, label, UnitTypes::Protoss_Dragoon, 1, 1);
            // One Zealot has just been requested, so the goal below must cover only the remainder.
            --zealotsWanted;
        }
        if (zealots < zealotsWanted) addUnitGoal(goals, 90, label, UnitTypes::Protoss_Zealot, zealotsWanted - zealots, 1);
    }
    addUnitGoal(goals, 90, label, UnitTypes::Protoss_Dragoon, -1, -1);
}

// Splits the army order into a part at key 60, as large as baseCounter, and the rest at key 90. A
// count of 5 with a baseCounter of 3 gives 3 and 2. The counter is reduced through the reference,
// so a later call for another type sees only what is still uncovered.
void StrategyEngine::mainArmyGoals(PrioritizedProductionGoals &goals, int count, UnitType type, int &baseCounter,
                                   int producerLimit)
{
    if (count == -1)
    {
        // An open-ended count cannot be used up, so this type takes the whole base share.
        if (baseCounter > 0)
        {
            addUnitGoal(goals, 60, "SE-ma-base", type, baseCounter, producerLimit);
            baseCounter = 0;
        }
        addUnitGoal(goals, 90, "SE-ma", type, -1, producerLimit);
        return;
    }
    if (baseCounter > 0)
    {
        const int n = std::min(count, baseCounter);
        addUnitGoal(goals, 60, "SE-ma-base", type, n, producerLimit);
        baseCounter -= n;
        count -= n;
    }
    if (count > 0) addUnitGoal(goals, 90, "SE-ma", type, count, producerLimit);
}

// Applies only while a MopUp play runs and the enemy holds an island base. Otherwise any earlier
// culling request is reset and false is returned.
bool StrategyEngine::islandExpansionGoals(Plays &plays, PrioritizedProductionGoals &goals)
{
    const bool mopUp = std::any_of(plays.begin(), plays.end(), [](const auto &play) { return dynamic_cast<MopUp *>(play.get()); });
    const auto enemyBases = Map::getEnemyBases(BroodwarPtr->self());
    const bool enemyIsland = std::any_of(enemyBases.begin(), enemyBases.end(), [](Base *base) { return base->island; });
    if (!mopUp || !enemyIsland)
    {
        setCullArmy(plays, 0);
        return false;
    }

    const Player self = BroodwarPtr->self();
    const int wanted = 10 - Units::countAll(UnitTypes::Protoss_Carrier);
    const int airWeapons = self->getUpgradeLevel(UpgradeTypes::Protoss_Air_Weapons);
    if (airWeapons < 3)
        goals[60].emplace_back(UpgradeProductionGoal{"SE-islandexpo", {UpgradeTypes::Protoss_Air_Weapons, TechTypes::None},
                                                     airWeapons + 1, 1, 0});
    if (wanted > 0)
    {
        addUnitGoal(goals, 60, "SE-islandexpo", UnitTypes::Protoss_Carrier, wanted, 4);
        insertUpgradeGoal(goals, 0, UnitTypes::Protoss_Carrier, {UpgradeTypes::Carrier_Capacity, TechTypes::None});
        // Supply is in half units: 400 is the cap and a Carrier takes 12. With 380 used and 4
        // Carriers wanted, 380 + 48 - 400 asks for 28 to be culled; a result of zero or less means
        // the Carriers already fit.
        setCullArmy(plays, self->supplyUsed() + wanted * 12 - 400);
    }
    else
        setCullArmy(plays, 0);
    return true;
}

// Updates the first CullArmy play in place, also with zero or a negative amount, which is how an
// earlier request is withdrawn. A new play is created only for an amount of at least 1.
void StrategyEngine::setCullArmy(Plays &plays, int supplyToCull)
{
    for (const auto &play : plays)
        if (auto *cull = dynamic_cast<CullArmy *>(play.get()))
        {
            cull->supplyToCull = supplyToCull;
            return;
        }
    if (supplyToCull >= 1) plays.insert(plays.begin(), std::make_shared<CullArmy>(supplyToCull));
}

// Adds up the minerals left at all our bases and pushes a reservation of 400 once the sum drops
// below 800. With no bases the sum is 0 and the reservation is made as well.
void StrategyEngine::reserveMineralsWhenMinedOut(MineralReservations &reservations)
{
    int mineralsLeft = 0;
    for (Base *base : Map::getPlayerBases(BroodwarPtr->self()).ownedBases) mineralsLeft += base->mineralsLeft;
    if (mineralsLeft < 800) reservations.push_back({400, 0});
}
