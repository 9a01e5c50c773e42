// The Zerg matchup engine: its opening plays and its frame's play decisions.
#include "strategy/PvZ.h"

#include "combat/UnitSquad.h"
#include "placement/BuildingPlacement.h"
#include "placement/WallLayout.h"
#include "plays/Corsairs.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/EarlyGameWorkerScout.h"
#include "plays/EjectEnemyScout.h"
#include "plays/Elevator.h"
#include "plays/ForgeFastExpand.h"
#include "plays/MainArmyPlay.h"
#include "plays/SaturateBases.h"
#include "shell/FrameCounter.h"
#include "strategy/OpeningSelection.h"
#include "strategy/Opponent.h"
#include "strategy/StrategyNames.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    template <class T> bool hasPlay(const StrategyEngine::Plays &plays)
    {
        return std::any_of(plays.begin(), plays.end(), [](const auto &play) { return dynamic_cast<T *>(play.get()); });
    }

    // Finds the place anew for each play, since an earlier insertion may have moved it. The play
    // thus lands in front of the main army play.
    void insertBeforeMainArmy(StrategyEngine::Plays &plays, std::shared_ptr<PlayItem> play)
    {
        plays.insert(StrategyEngine::findMainArmyPlay(plays), std::move(play));
    }

    // Forge, Gateway and Pylon must all have a valid place; one missing is enough to give up the
    // forge opening.
    bool naturalWallHasItsBuildings()
    {
        const WallLayout &wall = BuildingPlacement::getWall();
        return wall.forge.isValid() && wall.gateway.isValid() && wall.pylon.isValid();
    }

    // Counts finished levels only: an upgrade still being researched reads as the level before it.
    int upgradeLevel(UpgradeType type) { return BroodwarPtr->self()->getUpgradeLevel(type); }
}

void PvZ::initialize(Plays &plays, bool raceJustResolved, const std::string &forcedOpening)
{
    if (!forcedOpening.empty()) plays.clear();

    if (raceJustResolved)
    {
        // The unknown-race engine's plays stay; only what it lacks against Zerg comes in.
        insertBeforeMainArmy(plays, std::make_shared<EjectEnemyScout>());
        insertBeforeMainArmy(plays, std::make_shared<Corsairs>());
        // The plays taken over do not say which forge strategy was meant, so a forge expansion
        // found here is always continued as FFEDragoons.
        if (hasPlay<::ForgeFastExpand>(plays)) ourStrategy = FFEDragoons;
    }
    else
    {
        plays.push_back(std::make_shared<SaturateBases>());
        plays.push_back(std::make_shared<EarlyGameWorkerScout>());
        plays.push_back(std::make_shared<EjectEnemyScout>());
        plays.push_back(std::make_shared<Corsairs>());

        // The first source that gives a name wins: the forced opening, then tier0Opening, then
        // selectOpening.
        std::string opening = forcedOpening;
        if (opening.empty()) opening = OpeningSelection::tier0Opening("PvZ");
        if (opening.empty()) opening = OpeningSelection::selectOpening("PvZ");

        const bool forgeOpening = opening == StrategyNames::name(StrategyNames::pvzOur, SairSpeedlot) ||
                                  opening == StrategyNames::name(StrategyNames::pvzOur, FFEDragoons);
        // If the wall lacks a place, the main is defended instead and ourStrategy keeps its
        // initial value, even though a forge opening was chosen.
        if (forgeOpening && naturalWallHasItsBuildings())
        {
            plays.push_back(std::make_shared<::ForgeFastExpand>());
            ourStrategy = opening == StrategyNames::name(StrategyNames::pvzOur, SairSpeedlot) ? SairSpeedlot : FFEDragoons;
        }
        else
            plays.push_back(std::make_shared<DefendMyMain>());
    }

    // Recorded last, so the name is that of the strategy really played and not of the opening
    // first picked.
    Opponent::setMyStrategy(StrategyNames::name(StrategyNames::pvzOur, ourStrategy));
    Opponent::setEnemyStrategy(StrategyNames::name(StrategyNames::pvzEnemy, enemyStrategy));
}

std::string PvZ::enemyStrategyName() const { return StrategyNames::name(StrategyNames::pvzEnemy, enemyStrategy); }

std::string PvZ::ourStrategyName() const { return StrategyNames::name(StrategyNames::pvzOur, ourStrategy); }

bool PvZ::isEnemyRushing() const { return StrategyNames::isPvzRush(enemyStrategy); }

// The first two strategies are the forge openings; the wall test lets any other strategy qualify
// once its wall is ready.
bool PvZ::forgeOpeningOrWallReady() const
{
    return ourStrategy == SairSpeedlot || ourStrategy == FFEDragoons || isForgeWallReady();
}

// This is reached on every update under AntiSunkenContain, so the check for an existing play keeps
// Elevators from piling up.
void PvZ::ensureElevator(Plays &plays)
{
    // Zealots ferried out of our main past the contain.
    if (!hasPlay<Elevator>(plays)) insertBeforeMainArmy(plays, std::make_shared<Elevator>(true, UnitTypes::Protoss_Zealot));
}

// Besides answering, this may add an Elevator to the plays, so it is not a plain query.
bool PvZ::isMainArmyDefensive(Plays &plays)
{
    if (isOurGasStolen()) return true;

    const MainArmyPlay *main = Director::getMainArmyPlay(plays);
    // Both upgrades must be finished: the first level of ground weapons and the Zealots' speed.
    const bool upgraded = upgradeLevel(UpgradeTypes::Protoss_Ground_Weapons) >= 1 && upgradeLevel(UpgradeTypes::Leg_Enhancements) >= 1;
    switch (ourStrategy)
    {
    case EarlyGameDefense:
    case AntiAllIn: return true;
    case AntiSunkenContain:
        ensureElevator(plays);
        return !upgraded;
    case SairSpeedlot:
        if (upgraded) return false;
        // Before the upgrades, the army may leave only with at least six completed Corsairs and
        // the army test passed as well.
        return !(Units::countCompleted(UnitTypes::Protoss_Corsair) > 5 && isArmyReadyToAttack(plays, 5, false));
    case FFEDragoons:
    {
        if (!main) return true;
        // An army already attacking is not called back by this strategy; the conditions below only
        // decide when a defending one sets out.
        if (!main->isDefensive()) return false;
        // The level stays 0 while the upgrade is being researched, so work in progress is looked
        // up separately. The army may set out before the range is finished.
        const bool range = upgradeLevel(UpgradeTypes::Singularity_Charge) > 0 ||
                           Units::upgradesInProgress.count(UpgradeTypes::Singularity_Charge) > 0;
        return !(range && isArmyReadyToAttack(plays, 5, true));
    }
    default:
        if (!main) return true;
        if (!main->isDefensive()) return false;
        return ourStrategy == FastExpansion ? !isArmyReadyToAttack(plays, 3, false) : !isArmyReadyToAttack(plays, 4, true);
    }
}

// Moves the scout's watching position once the enemy's base is scouted and a finished Spawning
// Pool is known, and only under the two strategies that expect an attack.
void PvZ::watchEnemyChoke(Plays &plays)
{
    if (Director::workerScoutStatus != Director::WorkerScoutStatus::EnemyBaseScouted) return;
    if (ourStrategy != AntiAllIn && ourStrategy != Defensive) return;
    const auto pools = Units::enemyUnitsByType.find(UnitTypes::Zerg_Spawning_Pool);
    // A type may be absent from the map or present with no units left; both must be ruled out
    // before the first pool is read.
    if (pools == Units::enemyUnitsByType.end() || pools->second.empty()) return;
    if (!(*pools->second.begin())->completed) return;
    for (const auto &play : plays)
        if (auto *scout = dynamic_cast<EarlyGameWorkerScout *>(play.get()))
        {
            scout->updateChokeMonitorPosition();
            // Only the first scout play is updated.
            return;
        }
}

void PvZ::updatePlays(Plays &plays)
{
    // Both new strategies are worked out before either is committed, and isMainArmyDefensive then
    // reads the committed one.
    const int newEnemy = EnemyStrategyRecognizer::recognizeEnemyStrategy(transitions(), enemyStrategy);
    const int newOur = updateOurStrategy(newEnemy, plays);
    EnemyStrategyRecognizer::commitEnemyStrategy(enemyStrategy, enemyStrategyChangeFrame, newEnemy, StrategyNames::pvzEnemy);
    EnemyStrategyRecognizer::commitOurStrategy(ourStrategy, newOur, StrategyNames::pvzOur);

    updateMainArmyPlay(plays, isMainArmyDefensive(plays));
    watchEnemyChoke(plays);
    updateDefendBasePlays(plays);
    updateHarassPlays(plays);
    // With a forge opening or a ready wall, expansion plays are held back up to and including
    // frame 10000; otherwise they run from the start.
    if (!(currentFrame <= 10000 && forgeOpeningOrWallReady())) updateExpansionPlays(plays);
    updateScoutExpansionsPlay(plays, 10000);
}
