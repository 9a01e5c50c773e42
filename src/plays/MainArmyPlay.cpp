/*
 * Asks for detectors while the main army fights and turns unit requirements still open into
 * production goals at key 80. The attacking plays each create their own squad and register it with
 * General; PlayItem::disband unregisters it.
 */
#include "plays/MainArmyPlay.h"

#include "combat/AttackBaseSquad.h"
#include "combat/General.h"
#include "combat/MopUpSquad.h"
#include "map/Base.h"

void MainArmyPlay::update()
{
    const auto squad = getSquad();
    if (!squad || squad->engagedEnemies.empty()) return;
    const int detectors = int(squad->detectors.size());
    // Tops up to two detectors: with one present, one Observer is requested.
    if (detectors < 2)
        status.unitRequirements.emplace_back(2 - detectors, BWAPI::UnitTypes::Protoss_Observer, squad->targetPosition, true);
}

void MainArmyPlay::addPrioritizedProductionGoals(PrioritizedProductionGoals &goals)
{
    for (const auto &requirement : status.unitRequirements)
    {
        if (requirement.count <= 0) continue;
        // The last value is half the count rounded up: 3 units give 2, and 1 gives 1.
        goals[80].emplace_back(std::in_place_type<UnitProductionGoal>, label, requirement.type, requirement.count,
                               (requirement.count + 1) / 2);
    }
}

AttackEnemyBase::AttackEnemyBase(Base *base)
    : MainArmyPlay("Attack base @ " + tileLabel(base->depotTile)), base(base),
      squad(std::make_shared<AttackBaseSquad>(base, ""))
{
    General::addSquad(squad);
}

std::shared_ptr<UnitSquad> AttackEnemyBase::getSquad() const { return squad; }

MopUp::MopUp() : MainArmyPlay("MopUp"), squad(std::make_shared<MopUpSquad>())
{
    General::addSquad(squad);
}

std::shared_ptr<UnitSquad> MopUp::getSquad() const { return squad; }
