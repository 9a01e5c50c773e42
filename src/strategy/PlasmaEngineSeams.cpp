#include "strategy/PlasmaEngineSeams.h"

#include "map/Base.h"
#include "map/Map.h"
#include "plays/Director.h"
#include "plays/MainArmyPlay.h"
#include "units/ResourceImpl.h"
#include "units/UnitImpl.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <typeinfo>

// Not in this tree yet: the plays SaturateBases, EarlyGameWorkerScout and DefendMyMain, and the
// engines' shared play management and upgrade goals. Their stand-ins here add no play and no goal,
// except the main army: it stays where it is while defending, and attacks the enemy's natural or
// current main (or mops up) while attacking, which is the least of the shared rule that lets the
// army go out at all.
namespace PlasmaSeams
{
    namespace
    {
        BWAPI::Player enemy() { return BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->enemy() : nullptr; }

        template <class T> bool isExactly(const MainArmyPlay &play) { return typeid(play) == typeid(T); }

        Base *attackTarget()
        {
            const BWAPI::Player player = enemy();
            if (!player) return nullptr;
            const PlayerBases &theirs = Map::getPlayerBases(player);
            if (theirs.natural && theirs.natural->owner == player) return theirs.natural;
            return theirs.currentMain;
        }
    }

    void appendOpeningPlays(Plays &) {}

    void completeWorkerScout(Plays &) {}

    bool isOurGasStolen()
    {
        const Base *main = Map::getMyMain();
        if (!main) return false;
        for (const auto &geyser : main->geysers)
            if (geyser->refinery && geyser->refinery->owner != BWAPI::BroodwarPtr->self()) return true;
        return false;
    }

    void updateMainArmyPlay(Plays &plays, bool defensive)
    {
        if (defensive) return;
        MainArmyPlay *main = Director::getMainArmyPlay(plays);
        Base *target = attackTarget();
        std::shared_ptr<MainArmyPlay> next;
        if (!target)
        {
            if (!main || !isExactly<MopUp>(*main)) next = std::make_shared<MopUp>();
        }
        else if (auto *attack = dynamic_cast<AttackEnemyBase *>(main); !attack || attack->base != target)
            next = std::make_shared<AttackEnemyBase>(target);
        if (!next) return;
        if (main)
            main->status.transitionTo = next;
        else
            plays.push_back(next);
    }

    void updateDefendBasePlays(Plays &) {}
    void updateHarassPlays(Plays &) {}
    void updateExpansionPlays(Plays &) {}
    void updateScoutExpansionsPlay(Plays &, int) {}

    void reserveMineralsWhenMinedOut(MineralReservations &reservations)
    {
        const BWAPI::Player self = BWAPI::BroodwarPtr->self();
        int left = 0;
        for (const Base *base : Map::getOwnedBases(self)) left += base->mineralsLeft;
        if (left < 800) reservations.push_back({400, 0});
    }

    void insertUpgradeGoal(PrioritizedProductionGoals &, int, BWAPI::UnitType, UpgradeOrTechType) {}
    void unitUpgradeGoal(PrioritizedProductionGoals &, bool, UpgradeOrTechType, BWAPI::UnitType, bool) {}
    void groundUpgradeGoals(PrioritizedProductionGoals &) {}
}
