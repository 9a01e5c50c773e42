// The PvT engine's plays: the opening, the frame's recognition, our strategy's moves and whether
// the main army defends.
#include "strategy/PvT.h"

#include "combat/UnitSquad.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/EarlyGameWorkerScout.h"
#include "plays/EjectEnemyScout.h"
#include "plays/Elevator.h"
#include "plays/ForgeFastExpand.h"
#include "plays/MainArmyPlay.h"
#include "plays/SaturateBases.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "strategy/Opponent.h"
#include "strategy/PvTCounts.h"
#include "strategy/StrategyNames.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <algorithm>
#include <typeinfo>

namespace
{
    namespace UT = BWAPI::UnitTypes;

    bool holdsForgeFastExpand(const StrategyEngine::Plays &plays)
    {
        return std::any_of(plays.begin(), plays.end(), [](const auto &play) { return dynamic_cast<ForgeFastExpand *>(play.get()); });
    }

    // Matches the exact class only, unlike the cast above, which also accepts derived classes. A
    // null play matches nothing.
    template <class T> bool isExactly(const PlayItem *play) { return play && typeid(*play) == typeid(T); }

    int completedNexus() { return Units::countCompleted(UT::Protoss_Nexus); }

    // Our natural is known and has never changed hands.
    bool naturalUntouched()
    {
        const Base *natural = BWAPI::BroodwarPtr ? Map::getPlayerBases(BWAPI::BroodwarPtr->self()).natural : nullptr;
        return natural && natural->ownedSince == -1;
    }

    bool isMidGameEnemy(int enemy) { return enemy == PvT::MidGameMech || enemy == PvT::MidGameBio; }

    // One move of our strategy from s; s itself when its rule keeps it.
    int nextOurStrategy(int s, int newEnemy, int lastEnemy, StrategyEngine::Plays &plays)
    {
        // May be null. ForgeExpandGoons then stays as it is, and Defensive skips its test on the
        // gathered army.
        const MainArmyPlay *main = Director::getMainArmyPlay(plays);
        switch (s)
        {
        case PvT::ForgeExpandGoons:
            if (!main) return s;
            // This looks at the enemy strategy committed before this frame's recognition, not the
            // new one. A rush recognized now therefore moves ForgeExpandGoons at the next update
            // at the earliest, and only if the main army play is DefendMyMain by then.
            if ((lastEnemy == PvT::MarineRush || lastEnemy == PvT::ProxyRush) && isExactly<DefendMyMain>(main)) return PvT::AntiMarineRush;
            if (isExactly<AttackEnemyBase>(main)) return PvT::MidGame;
            return s;
        case PvT::EarlyGameDefense:
            if (PvT::isRushSet(newEnemy)) return PvT::AntiMarineRush;
            switch (newEnemy)
            {
            case PvT::WallIn:
            case PvT::Normal: return PvT::OurNormal;
            case PvT::FastExpansion: return PvT::OurFastExpansion;
            case PvT::TwoFactory: return PvT::Defensive;
            case PvT::MidGameMech:
            case PvT::MidGameBio: return PvT::MidGame;
            // An enemy strategy still Unknown keeps the early defence in place.
            default: return s;
            }
        // Once the enemy has left the rush set, isArmyReady is true at once and this state ends
        // whatever the army's size.
        case PvT::AntiMarineRush: return PvT::isArmyReady(newEnemy, plays) ? PvT::OurNormal : s;
        // An unknown natural counts as touched too, so the strategy does not wait for a base it
        // cannot take.
        case PvT::OurFastExpansion: return naturalUntouched() ? s : PvT::OurNormal;
        case PvT::Defensive:
            if (PvT::isRushSet(newEnemy)) return PvT::AntiMarineRush;
            if (isMidGameEnemy(newEnemy)) return PvT::OurNormal;
            // Six units gathered in the vanguard of a defending army are enough to leave Defensive
            // without a second Nexus.
            if (main && main->isDefensive() && PvTCounts::vanguardClusterSize(plays) > 5) return PvT::OurNormal;
            return completedNexus() >= 2 ? PvT::MidGame : s;
        case PvT::OurNormal:
            // The same army test that ends AntiMarineRush also guards the way back into it.
            // Without it, a ready army facing a rush would be sent back and forth between the two
            // states within one call of updateOurStrategy.
            if (PvT::isRushSet(newEnemy) && !PvT::isArmyReady(newEnemy, plays)) return PvT::AntiMarineRush;
            if (isMidGameEnemy(newEnemy)) return PvT::MidGame;
            return completedNexus() >= 2 ? PvT::MidGame : s;
        // MidGame has no case of its own and so is final.
        default: return s;
        }
    }
}

bool PvT::isRushSet(int enemy) { return enemy == WorkerRush || enemy == ProxyRush || enemy == MarineRush || enemy == BlockScouting; }

std::string PvT::enemyStrategyName() const { return StrategyNames::name(StrategyNames::pvtEnemy, enemyStrategy); }
std::string PvT::ourStrategyName() const { return StrategyNames::name(StrategyNames::pvtOur, ourStrategy); }
bool PvT::isEnemyRushing() const { return StrategyNames::isRushOneToThree(enemyStrategy); }
bool PvT::isEnemyProxy() const { return StrategyNames::isProxyTwo(enemyStrategy); }

void PvT::initialize(Plays &plays, bool raceJustResolved, const std::string &)
{
    // A game whose enemy race was known from the start has no plays yet, so the full opening is
    // built here.
    if (!raceJustResolved)
    {
        plays.push_back(std::make_shared<SaturateBases>());
        plays.push_back(std::make_shared<EarlyGameWorkerScout>());
        plays.push_back(std::make_shared<EjectEnemyScout>());
        plays.push_back(std::make_shared<Elevator>(false, UT::Protoss_Dragoon));
        plays.push_back(std::make_shared<DefendMyMain>());
    }
    else
    {
        // The random-race engine's plays stay; ours go in front of its main army play.
        plays.insert(findMainArmyPlay(plays), std::make_shared<EjectEnemyScout>());
        // The place is looked up again because the insertion before it may have moved the plays.
        plays.insert(findMainArmyPlay(plays), std::make_shared<Elevator>(false, UT::Protoss_Dragoon));
        // A forge expansion already under way decides the strategy, and this must happen before
        // the names are recorded below.
        if (holdsForgeFastExpand(plays)) ourStrategy = ForgeExpandGoons;
    }
    Opponent::setMyStrategy(ourStrategyName());
    Opponent::setEnemyStrategy(enemyStrategyName());
}

// Follows the rules until one keeps the state, so several moves can fall in one frame: Defensive
// against MidGameMech goes to OurNormal and on to MidGame. The limit of ten ends the loop even if
// the rules led in a circle. The result is only returned; updatePlays commits it.
int PvT::updateOurStrategy(int newEnemy, Plays &plays) const
{
    int s = ourStrategy;
    for (int moves = 0; moves < 10; ++moves)
    {
        const int next = nextOurStrategy(s, newEnemy, enemyStrategy, plays);
        if (next == s) break;
        s = next;
    }
    return s;
}

// Against anything but a rush the army always counts as ready. Against one it needs Singularity
// Charge finished and at least six Dragoons and Zealots together.
bool PvT::isArmyReady(int newEnemy, Plays &plays)
{
    if (!isRushSet(newEnemy)) return true;
    if (!PvTCounts::singularityChargeDone()) return false;
    return mainArmyCount(plays, UT::Protoss_Dragoon) + mainArmyCount(plays, UT::Protoss_Zealot) > 5;
}

bool PvT::isDefensive(Plays &plays) const
{
    // Stolen gas overrides every strategy, even when the army is already attacking.
    if (isOurGasStolen()) return true;
    switch (ourStrategy)
    {
    case ForgeExpandGoons: return !PvTCounts::singularityChargeDone();
    case EarlyGameDefense:
    case AntiMarineRush:
    case Defensive: return true;
    default: break;
    }
    const MainArmyPlay *main = Director::getMainArmyPlay(plays);
    if (!main) return true;
    // The forge play can outlast the ForgeExpandGoons strategy, so the wait for Singularity Charge
    // is repeated here for the other strategies.
    if (holdsForgeFastExpand(plays) && !PvTCounts::singularityChargeDone()) return true;
    // A defending army goes out once it has gathered; an attacking one stays out.
    return main->isDefensive() && PvTCounts::vanguardClusterSize(plays) < 2;
}

void PvT::updatePlays(Plays &plays)
{
    // The order matters. Our strategy is worked out while enemyStrategy still holds the previous
    // value, which the ForgeExpandGoons rule reads; only then are both committed.
    const int newEnemy = EnemyStrategyRecognizer::recognizeEnemyStrategy(transitions(), enemyStrategy);
    const int newOur = updateOurStrategy(newEnemy, plays);
    EnemyStrategyRecognizer::commitEnemyStrategy(enemyStrategy, enemyStrategyChangeFrame, newEnemy, StrategyNames::pvtEnemy);
    EnemyStrategyRecognizer::commitOurStrategy(ourStrategy, newOur, StrategyNames::pvtOur);

    // isDefensive reads ourStrategy, so it must run after the commit or the army would follow last
    // frame's strategy.
    updateMainArmyPlay(plays, isDefensive(plays));
    updateDefendBasePlays(plays);
    updateHarassPlays(plays);
    updateExpansionPlays(plays);
    updateScoutExpansionsPlay(plays, 15000);
}
