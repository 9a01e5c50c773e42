/*
 * Keeps a squad on one enemy base supplied by renewing its unit requirements each update. Both
 * plays pass through openUpdate first, which can complete the play or send the squad's units away
 * for lack of a detector; the army is requested only when it returns true. The requirements left
 * in status then feed the production goals, so update() has to run before
 * addPrioritizedProductionGoals().
 */
#include "plays/AttackExpansion.h"

#include "combat/AttackBaseSquad.h"
#include "combat/CombatSim.h"
#include "combat/General.h"
#include "map/Base.h"
#include "map/Map.h"
#include "plays/PlaySupport.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    // The attack goes in with at least this many units.
    constexpr int minimumForce = 3;
    constexpr int islandCarriers = 10;

    // Creates the squad and registers it with General in one step, so the constructors can do both
    // in their initializer lists.
    std::shared_ptr<AttackBaseSquad> registeredSquad(Base *base)
    {
        auto squad = std::make_shared<AttackBaseSquad>(base, "");
        General::addSquad(squad);
        return squad;
    }

    // What both plays do first: complete once the base is no longer the enemy's, and keep the squad
    // out of a fight it cannot see. False when the update ends here.
    bool openUpdate(PlayStatus &status, Base *base, AttackBaseSquad &squad)
    {
        if (!BroodwarPtr || base->owner != BroodwarPtr->enemy())
        {
            status.complete = true;
            return false;
        }
        // One Spider Mine seen anywhere in the game is enough to demand a detector, even before
        // the squad has engaged anything.
        const bool detectionNeeded = !squad.engagedEnemies.empty() || Units::hasSeenEnemyType(UnitTypes::Terran_Vulture_Spider_Mine);
        const bool haveDetector = !squad.detectors.empty();
        if (detectionNeeded && !haveDetector)
        {
            // While the Observer is missing, the whole squad is given up and the caller stops, so
            // no army is requested in the same update.
            status.unitRequirements.emplace_back(1, UnitTypes::Protoss_Observer, squad.targetPosition, true);
            for (const auto &unit : squad.getUnits()) status.removedUnits.push_back(unit);
            return false;
        }
        // A detector that is no longer needed is handed back, one per update.
        if (!detectionNeeded && haveDetector) status.removedUnits.push_back(*squad.detectors.begin());
        return true;
    }

    // Orders just the Observers still asked for; requirements for other types are passed over.
    void addObserverGoals(const std::string &label, const PlayStatus &status, PrioritizedProductionGoals &goals)
    {
        for (const auto &requirement : status.unitRequirements)
            if (requirement.type == UnitTypes::Protoss_Observer && requirement.count > 0)
                goals[80].emplace_back(std::in_place_type<UnitProductionGoal>, label, UnitTypes::Protoss_Observer, requirement.count, 1);
    }

    int fullValue(UnitType type)
    {
        return CombatSim::scaledValue[std::size_t(type.getID())] + CombatSim::fixedValue[std::size_t(type.getID())];
    }
}

AttackExpansion::AttackExpansion(Base *base, int value)
    : PlayItem("Attack expansion @ " + tileLabel(base->depotTile)), base(base), value(value), squad(registeredSquad(base))
{
}

std::shared_ptr<UnitSquad> AttackExpansion::getSquad() const { return squad; }

void AttackExpansion::update()
{
    if (!openUpdate(status, base, *squad)) return;
    int enemy = 0;
    for (const auto &unit : Units::enemyUnitsAtBase(base)) enemy += CombatSim::unitValue(unit);
    const auto units = squad->getUnits();
    int ours = 0;
    for (const auto &unit : units) ours += CombatSim::unitValue(unit);

    // Twice the defenders' worth, and never fewer than a few units.
    const int need = 2 * enemy, full = fullValue(UnitTypes::Protoss_Dragoon);
    // Rounds the missing strength up to whole Dragoons. With enemy 300, ours 150 and a Dragoon
    // worth 200, need is 600 and (450 + 199) / 200 gives 3. The test on full avoids a division by
    // zero.
    int k = ours >= need || full <= 0 ? 0 : (need - ours + full - 1) / full;
    // Fills the squad up to three units even against an undefended base: with one unit held and no
    // enemy value, k becomes 2.
    k = std::max(k, minimumForce - int(units.size()));
    if (k >= 1)
        status.unitRequirements.emplace_back(k, UnitTypes::Protoss_Dragoon, base->centre, false, PlaySupport::safeFilter(), true);
}

void AttackExpansion::addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) { addObserverGoals(label, status, goals); }

AttackIslandExpansion::AttackIslandExpansion(Base *base)
    : PlayItem("Attack island expansion @ " + tileLabel(base->depotTile)), base(base), squad(registeredSquad(base))
{
}

std::shared_ptr<UnitSquad> AttackIslandExpansion::getSquad() const { return squad; }

void AttackIslandExpansion::update()
{
    if (!openUpdate(status, base, *squad)) return;
    Base *main = Map::getMyMain();
    if (!main) return;
    // The number is fixed and does not depend on the defenders. Without a main there is no place
    // to gather, so nothing is requested.
    status.unitRequirements.emplace_back(islandCarriers, UnitTypes::Protoss_Carrier, main->centre, true);
}

void AttackIslandExpansion::addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) { addObserverGoals(label, status, goals); }
