// The PvP engine's measures of the armies and its choice whether the main army defends or attacks.
#include "strategy/PvP.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/ForgeFastExpand.h"
#include "plays/MainArmyPlay.h"
#include "units/MyUnitImpl.h"
#include "units/UnitUtil.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWEM/Map.h>

#include <typeinfo>

namespace UT = BWAPI::UnitTypes;

namespace
{
    int price(BWAPI::UnitType type) { return type.mineralPrice() + type.gasPrice(); }

    bool inOurMainAreas(BWAPI::Position position)
    {
        Base *main = Map::getMyMain();
        if (!main || !position.isValid()) return false;
        const auto areas = Map::baseAreas.find(main);
        if (areas == Map::baseAreas.end()) return false;
        return areas->second.count(BWEM::Map::Instance().GetArea(BWAPI::WalkPosition(position))) > 0;
    }

    int singularityChargeLevel() { return BWAPI::BroodwarPtr->self()->getUpgradeLevel(BWAPI::UpgradeTypes::Singularity_Charge); }
}

int PvP::armyValue(bool mine)
{
    int value = 0;
    if (mine)
    {
        for (const auto &unit : Units::myUnits)
            if (unit->completed && UnitUtil::isCombatUnit(unit->type)) value += price(unit->type);
        return value;
    }
    for (const auto &unit : Units::enemyUnits)
        if (UnitUtil::isCombatUnit(unit->type)) value += price(unit->type);
    return value;
}

bool PvP::isNearOurMain(int x, int y)
{
    const BWAPI::Position point(x, y);
    const Choke *choke = Map::getPlayerBases(BWAPI::BroodwarPtr->self()).mainChoke;
    if (choke && point.getApproxDistance(choke->centre) < 320) return true;
    return inOurMainAreas(point);
}

int PvP::squadCount(const Plays &plays, BWAPI::UnitType type)
{
    const MainArmyPlay *main = Director::getMainArmyPlay(plays);
    const auto squad = main ? main->getSquad() : nullptr;
    if (!squad) return 0;
    int count = 0;
    for (const auto &unit : squad->getUnitSet())
        if (unit->type == type) ++count;
    return count;
}

namespace
{
    // The army may attack: it has a front, Dragoon range when it came out of a forge expansion, and
    // an Observer with it once it has met cloaked units.
    bool passesAttackTest(const StrategyEngine::Plays &plays, int enemyStrategy)
    {
        MainArmyPlay *main = Director::getMainArmyPlay(plays);
        const auto squad = main ? main->getSquad() : nullptr;
        if (!squad || !squad->vanguardCluster) return false;
        if (PvP::findPlay<ForgeFastExpand>(plays) && singularityChargeLevel() == 0) return false;
        if (!squad->engagedEnemies.empty() && squad->detectors.empty()) return false;

        const UnitCluster &vanguard = *squad->vanguardCluster;
        if (typeid(*main) == typeid(DefendMyMain))
            return enemyStrategy == PvP::FastExpansion || (vanguard.units.size() >= 3 && squad->hasSustainedAttack());

        if (typeid(*main) == typeid(AttackEnemyBase))
        {
            // An army that fled back home stays there, unless a finished natural of ours covers it.
            // Only a fleeing army counts: every attack starts with its front at home, and calling
            // that a retreat would turn each attack back on its first frame.
            const BWAPI::Player self = BWAPI::BroodwarPtr->self();
            const Base *natural = Map::getPlayerBases(self).natural;
            const bool backdoor = Map::mapSpecificOverride && Map::mapSpecificOverride->hasBackdoorNatural();
            const bool naturalHolds = natural && natural->owner == self && natural->depot && natural->depot->completed && !backdoor;
            const bool fleeing = vanguard.activity == UnitCluster::Activity::Regrouping &&
                                 vanguard.subActivity == UnitCluster::SubActivity::Flee;
            if (!naturalHolds && fleeing)
            {
                const bool centreAtHome = PvP::isNearOurMain(vanguard.center.x, vanguard.center.y);
                const bool frontAtHome = vanguard.vanguard && PvP::isNearOurMain(vanguard.vanguard->position.x,
                                                                                 vanguard.vanguard->position.y);
                if (centreAtHome || frontAtHome) return false;
            }
        }
        return true;
    }

    int completedDarkTemplarOutsideOurMain()
    {
        int count = 0;
        const auto it = Units::myCompletedUnitsByType.find(UT::Protoss_Dark_Templar);
        if (it == Units::myCompletedUnitsByType.end()) return 0;
        for (const auto &unit : it->second)
            if (!inOurMainAreas(unit->position)) ++count;
        return count;
    }
}

bool PvP::isMainArmyDefensive(Plays &plays) const
{
    if (StrategyEngine::isOurGasStolen()) return true;
    switch (ourStrategy)
    {
    case Our::ForgeExpandDT: return Units::countAll(UT::Protoss_Dark_Templar) == 0 || singularityChargeLevel() == 0;
    case Our::TwoGateDT: return false;
    case Our::EarlyGameDefense:
    case Our::AntiZealotRush:
    case Our::AntiDarkTemplarRush:
    case Our::Defensive: return true;
    case Our::DTExpand: return completedDarkTemplarOutsideOurMain() < 2;
    // A one-gate opening without Zealots plays like Normal: it is only left through the all-in exit,
    // and holding back all that time would keep the army home for the whole game.
    case Our::OneGateCoreNoZealot:
    case Our::FastExpansion:
    case Our::Normal:
    case Our::MidGame:
    case Our::ThreeGateRobo: return !passesAttackTest(plays, enemyStrategy);
    }
    return true;
}
