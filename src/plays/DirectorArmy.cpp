// What the director tells others about the main army: whether it keeps the enemy shut in its base,
// how close it is to home, and whether it regroups in our main.
#include "plays/Director.h"

#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "plays/MainArmyPlay.h"
#include "shell/FrameCounter.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWEM/ChokePoint.h>
#include <BWEM/Map.h>

#include <set>
#include <typeinfo>

namespace Director
{
    namespace
    {
        // A walk tile is 8 by 8 pixels, so pixel (100, 50) lies in walk tile (12, 6).
        BWAPI::WalkPosition walkOf(BWAPI::Position p) { return {p.x / 8, p.y / 8}; }

        AttackEnemyBase *firstAttackEnemyBase()
        {
            // The typeid match is exact, so a class derived from AttackEnemyBase is passed over.
            // The null test must come first, because typeid on a null dereference throws.
            for (const auto &play : plays)
                if (play && typeid(*play) == typeid(AttackEnemyBase)) return static_cast<AttackEnemyBase *>(play.get());
            return nullptr;
        }

        // The four named types report no ground weapon of their own, so the weapon test alone
        // would miss them. Workers do have one and pass, which is why the caller filters them
        // first.
        bool countsAgainstContainment(const UnitImpl &unit)
        {
            const BWAPI::UnitType t = unit.type;
            return (t.isBuilding() && t.canProduce()) || t.groundWeapon() != BWAPI::WeaponTypes::None ||
                   t == BWAPI::UnitTypes::Terran_Science_Vessel || t == BWAPI::UnitTypes::Protoss_Carrier ||
                   t == BWAPI::UnitTypes::Protoss_Reaver || t == BWAPI::UnitTypes::Terran_Bunker;
        }
    }

    bool isEnemyContained()
    {
        // With a change at frame 1000, calls up to frame 1119 return the stored answer and frame
        // 1120 judges afresh. The result is only returned; nothing here writes the stored value or
        // its frame.
        if (currentFrame - enemyContainedChangeFrame < 120) return enemyContained;
        const BWAPI::Player enemy = BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->enemy() : nullptr;
        if (!enemy) return false;
        PlayerBases &enemyBases = Map::getPlayerBases(enemy);
        Base *enemyMain = enemyBases.currentMain;
        if (!enemyMain) return false;
        AttackEnemyBase *attack = firstAttackEnemyBase();
        if (!attack || !attack->getSquad()) return false;
        const auto &squad = *attack->getSquad();
        const auto cluster = squad.vanguardCluster;
        if (!cluster) return false;
        if (cluster->activity == UnitCluster::Activity::Regrouping && cluster->subActivity == UnitCluster::SubActivity::Flee)
            return false;
        int distance = squad.vanguardClusterDistance;
        const BWAPI::Position vanguard = cluster->vanguard ? cluster->vanguard->position : cluster->center;

        std::set<const BWEM::Area *> enemyAreas = {enemyMain->area};
        // The natural on record belongs to the original main, so it counts only while the enemy
        // still lives there.
        if (enemyMain == enemyBases.main && enemyBases.natural)
        {
            const Base *natural = enemyBases.natural;
            enemyAreas.insert(natural->area);
            const auto dragoon = BWAPI::UnitTypes::Protoss_Dragoon;
            // Both sides of each choke on the way count as enemy ground, so units walking between
            // main and natural do not break the containment.
            for (const BWEM::ChokePoint *choke : PathFinding::getChokePath(enemyMain->centre.x, enemyMain->centre.y,
                                                                           natural->centre.x, natural->centre.y, dragoon))
            {
                enemyAreas.insert(choke->GetAreas().first);
                enemyAreas.insert(choke->GetAreas().second);
            }
            // A distance of -1 means no ground route. Without the test it would win as the
            // smallest and slip under the 1000 limit below.
            const int g = PathFinding::getGroundDistance(vanguard.x, vanguard.y, natural->centre.x, natural->centre.y, dragoon);
            if (g != -1 && g < distance) distance = g;
        }

        const BWEM::Map &terrain = BWEM::Map::Instance();
        // A vanguard already on enemy ground needs no further proof. Outside it, the army must be
        // within 1000 and actually holding a choke or facing static defence.
        if (!enemyAreas.count(terrain.GetNearestArea(walkOf(vanguard))))
        {
            if (distance > 1000) return false;
            if (cluster->subActivity != UnitCluster::SubActivity::ContainChoke &&
                cluster->subActivity != UnitCluster::SubActivity::ContainStaticDefense)
                return false;
        }

        for (const auto &unit : Units::enemyUnits)
        {
            // One flyer on the list is enough to end the containment, as ground troops cannot shut
            // it in. This runs before exists(), so being out of existence does not excuse it;
            // lifted buildings are exempt.
            if (unit->flying && !unit->type.isBuilding()) return false;
            if (!unit->exists()) continue;
            // A worker counts only if it attacked within the last 120 frames.
            if (unit->type.isWorker() && unit->lastAttackStartFrame < currentFrame - 120) continue;
            if (!countsAgainstContainment(*unit)) continue;
            const BWEM::Area *area = terrain.GetArea(walkOf(unit->position));
            // Units within 640 pixels of the cluster are taken as part of the fight there, not as
            // having got out.
            if (area && !enemyAreas.count(area) && unit->getDistanceToPosition(cluster->center.x, cluster->center.y) >= 640)
                return false;
        }
        return true;
    }

    // Turns the vanguard's progress around: 0.3 of the way to the enemy main gives 0.7. No main
    // army, a defensive one or one without a vanguard counts as at home.
    double mainArmyHomeProximity()
    {
        MainArmyPlay *mainArmy = getMainArmyPlay(plays);
        if (!mainArmy || mainArmy->isDefensive()) return 1.0;
        if (typeid(*mainArmy) == typeid(MopUp)) return 0.0;  // hunting the last buildings far from home
        const auto squad = mainArmy->getSquad();
        if (!squad || !squad->vanguardCluster) return 1.0;
        return 1.0 - squad->vanguardCluster->percentToEnemyMain;
    }

    bool isMainArmyRegroupingInMain()
    {
        MainArmyPlay *mainArmy = getMainArmyPlay(plays);
        if (!mainArmy || typeid(*mainArmy) != typeid(AttackEnemyBase)) return false;
        const auto squad = mainArmy->getSquad();
        if (!squad || !squad->vanguardCluster) return false;
        const UnitCluster &cluster = *squad->vanguardCluster;
        if (cluster.activity != UnitCluster::Activity::Regrouping) return false;
        Base *ourMain = BWAPI::BroodwarPtr ? Map::getPlayerBases(BWAPI::BroodwarPtr->self()).main : nullptr;
        if (!ourMain) return false;
        const BWAPI::Position at = cluster.vanguard ? cluster.vanguard->position : cluster.center;
        // Looked up with find so that a main without recorded areas gives false and adds no empty
        // entry.
        const auto areas = Map::baseAreas.find(ourMain);
        return areas != Map::baseAreas.end() && areas->second.count(BWEM::Map::Instance().GetArea(walkOf(at)));
    }
}
