/*
 * Guards the main in the early game against intruding units, workers and an enemy refinery. Each
 * update sorts the enemies in the main's areas, directs or ends the attack on the refinery, and
 * decides whether an emergency unit type is needed, which the production goals then put ahead of
 * the ordinary requirements. The refinery attacker is kept outside the squad and the refinery
 * workers are reserved from the worker management, so every way out of the play has to hand both
 * back.
 */
#include "plays/DefendMyMain.h"

#include "combat/EarlyGameDefendMainBaseSquad.h"
#include "combat/General.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <BWEM/Map.h>

#include <algorithm>
#include <climits>

using namespace BWAPI;

namespace
{
    bool isRefinery(UnitType type)
    {
        return type == UnitTypes::Terran_Refinery || type == UnitTypes::Zerg_Extractor || type == UnitTypes::Protoss_Assimilator;
    }

    bool isInMyMain(const UnitImpl &unit)
    {
        const auto areas = Map::baseAreas.find(Map::getMyMain());
        if (areas == Map::baseAreas.end()) return false;
        // Pixel positions are divided by 8 to get walk tiles. Ground that belongs to no area
        // yields null and counts as outside the main.
        const BWEM::Area *area = BWEM::Map::Instance().GetArea(WalkPosition(unit.position.x / 8, unit.position.y / 8));
        return area && areas->second.count(area);
    }

    bool enemyIsTerran()
    {
        const Player enemy = BroodwarPtr->enemy();
        return enemy && enemy->getRace() == Races::Terran;
    }
}

DefendMyMain::DefendMyMain() : MainArmyPlay("DefendMyMain"), squad(std::make_shared<EarlyGameDefendMainBaseSquad>())
{
    General::addSquad(squad);
}

std::shared_ptr<UnitSquad> DefendMyMain::getSquad() const { return squad; }

void DefendMyMain::update()
{
    if (refineryAttacker && !refineryAttacker->gameUnit) refineryAttacker = nullptr;
    // Workers that died keep no place in the list and get no orders.
    std::erase_if(refineryWorkers, [](const auto &worker) { return !worker->gameUnit; });

    std::vector<std::shared_ptr<UnitImpl>> threats, workersInMain;
    bool onlyWorkers = true;
    bool needDragoons = false;
    std::shared_ptr<UnitImpl> refinery;
    for (const auto &unit : Units::enemyUnits)
    {
        if (!unit->exists() || !isInMyMain(*unit)) continue;
        if (unit->type.isWorker())
        {
            workersInMain.push_back(unit);
            // One or two workers count as threats only if they began an attack within the last 48
            // frames: at frame 1000, from frame 953 on.
            if (unit->lastAttackStartFrame > currentFrame - 48) threats.push_back(unit);
        }
        else if (UnitUtil::isCombatUnit(unit->type) && unit->type.canAttack())
        {
            threats.push_back(unit);
            onlyWorkers = false;
            if (unit->type.isFlyer() || unit->type == UnitTypes::Protoss_Dragoon || unit->type == UnitTypes::Terran_Vulture)
                needDragoons = true;
        }
        else if (isRefinery(unit->type))
            refinery = unit;
    }

    if (refinery)
        fightRefinery(refinery);
    else
        stopFightingRefinery();

    // Three or more workers are treated as an attack whether or not they have struck yet.
    if (workersInMain.size() > 2)
    {
        for (const auto &worker : workersInMain)
            if (std::find(threats.begin(), threats.end(), worker) == threats.end()) threats.push_back(worker);
        onlyWorkers = false;
    }
    const bool squadRegrouping = std::any_of(squad->clusters.begin(), squad->clusters.end(), [](const auto &cluster) {
        return cluster->activity == UnitCluster::Activity::Regrouping;
    });
    // The frame is renewed only while the squad is empty or a cluster is regrouping, so a squad
    // that holds its ground lets the emergency run out.
    if (!threats.empty() && !onlyWorkers && (squad->getUnits().empty() || squadRegrouping)) lastThreatFrame = currentFrame;

    // Cleared first, so that each early return below leaves no emergency standing.
    emergencyUnitType = UnitTypes::None;
    // A threat noted at frame 5000 keeps the emergency possible up to frame 5719.
    if (lastThreatFrame <= 0 || lastThreatFrame <= currentFrame - 720) return;
    if (enemyIsTerran() && Units::countCompleted(UnitTypes::Protoss_Photon_Cannon) > 0) return;
    int clustered = 0;
    for (const auto &cluster : squad->clusters) clustered += int(cluster->units.size());
    const int intruders = std::max(int(workersInMain.size()) - 1, 0) + int(threats.size());
    // Four attacking units and no workers against one clustered unit give 4 > 3, an emergency;
    // against two they give 4 > 4, none.
    if (clustered == 0 || intruders > clustered + 2)
        emergencyUnitType = needDragoons ? UnitTypes::Protoss_Dragoon : UnitTypes::Protoss_Zealot;
}

void DefendMyMain::fightRefinery(const std::shared_ptr<UnitImpl> &refinery)
{
    const auto squadUnits = squad->getUnits();
    // The attacker is counted too, so taking it out of the squad doesn't change the total and it
    // isn't sent straight back on the next update.
    const int held = int(squadUnits.size()) + (refineryAttacker ? 1 : 0);
    if (held > 2 && !refineryAttacker)
    {
        std::shared_ptr<MyUnitImpl> nearest;
        int nearestDistance = INT_MAX;
        for (const auto &unit : squadUnits)
            if (const int d = unit->getDistance(refinery); d < nearestDistance)
            {
                nearest = unit;
                nearestDistance = d;
            }
        if (nearest)
        {
            // The unit leaves the squad but not the play, which is why removeUnit and disband
            // treat it separately.
            squad->removeUnit(nearest);
            refineryAttacker = nearest;
        }
    }
    else if (held <= 2 && refineryAttacker)
    {
        squad->addUnit(refineryAttacker);
        refineryAttacker = nullptr;
    }

    const int wanted = Units::countAll(UnitTypes::Protoss_Zealot) > 0 ? 4 : 2;
    const int missing = wanted - int(refineryWorkers.size());
    if (missing > 0)
    {
        const Base *main = Map::getMyMain();
        // Takes half of the missing workers, rounded up, per update: with 4 wanted the list grows
        // from 0 to 2, 3 and then 4. Surplus workers go back one per update.
        for (int i = 0; i < (missing + 1) / 2 && main; ++i)
        {
            const auto worker = Workers::chooseWorker(false, main->centre.x, main->centre.y);
            if (!worker) break;
            Workers::reserveWorker(worker);
            refineryWorkers.push_back(worker);
        }
    }
    else if (missing < 0)
    {
        Workers::releaseWorker(refineryWorkers.front());
        refineryWorkers.erase(refineryWorkers.begin());
    }

    if (refineryAttacker) refineryAttacker->attack(refinery);
    for (const auto &worker : refineryWorkers) worker->attack(refinery);
}

// Also runs on each update without a refinery, where it has nothing left to do after the first
// time.
void DefendMyMain::stopFightingRefinery()
{
    if (refineryAttacker)
    {
        squad->addUnit(refineryAttacker);
        refineryAttacker = nullptr;
    }
    for (const auto &worker : refineryWorkers) Workers::releaseWorker(worker);
    refineryWorkers.clear();
}

void DefendMyMain::addPrioritizedProductionGoals(PrioritizedProductionGoals &goals)
{
    if (emergencyUnitType != UnitTypes::None)
    {
        goals[10].emplace_back(std::in_place_type<UnitProductionGoal>, label, emergencyUnitType, -1, 2);
        return;
    }
    for (const auto &requirement : status.unitRequirements)
        if (requirement.count > 0)
            goals[40].emplace_back(std::in_place_type<UnitProductionGoal>, label, requirement.type, requirement.count,
                                   (requirement.count + 1) / 2);
}

void DefendMyMain::removeUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    // Without this the play would go on giving orders to a unit that now belongs elsewhere or is
    // dead.
    if (unit == refineryAttacker) refineryAttacker = nullptr;
    PlayItem::removeUnit(unit);
}

void DefendMyMain::disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback)
{
    PlayItem::disband(releaseCallback, moveCallback);
    // The member is emptied before the callback runs and the unit is passed as a temporary. A
    // callback that calls removeUnit therefore can't null the very pointer it is still using.
    if (refineryAttacker) moveCallback(std::exchange(refineryAttacker, nullptr));
    // The workers were reserved through Workers and not assigned to the play, so they go back
    // there and not through the callbacks.
    for (const auto &worker : refineryWorkers) Workers::releaseWorker(worker);
    refineryWorkers.clear();
}
