// The PvP engine's opening and its per-frame play changes.
#include "strategy/PvP.h"

#include "economy/Producer.h"
#include "plays/AntiCannonRush.h"
#include "plays/DefendMyMain.h"
#include "plays/Director.h"
#include "plays/EarlyGameWorkerScout.h"
#include "plays/EjectEnemyScout.h"
#include "plays/ForgeFastExpand.h"
#include "plays/SaturateBases.h"
#include "shell/Config.h"
#include "shell/DataFiles.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemySightings.h"
#include "strategy/OpeningSelection.h"
#include "strategy/Opponent.h"
#include "strategy/StrategyNames.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <algorithm>

namespace UT = BWAPI::UnitTypes;
using EnemySightings::sighted;

std::string PvP::enemyStrategyName() const { return StrategyNames::name(StrategyNames::pvpEnemy, enemyStrategy); }

std::string PvP::ourStrategyName() const { return StrategyNames::name(StrategyNames::pvpOur, int(ourStrategy)); }

void PvP::initialize(Plays &plays, bool raceJustResolved, const std::string &forcedOpening)
{
    if (!forcedOpening.empty()) plays.clear();

    // Here the list already holds plays, so the chaser goes in just before the main army play
    // instead of at the end.
    if (raceJustResolved)
    {
        // The unknown-race engine's plays stay; only the scout chaser is new.
        plays.insert(StrategyEngine::findMainArmyPlay(plays), std::make_shared<EjectEnemyScout>());
        // Our strategy has to match the play that was kept; without a forge expansion it stays at
        // EarlyGameDefense.
        if (findPlay<ForgeFastExpand>(plays)) ourStrategy = Our::ForgeExpandDT;
    }
    else
    {
        plays.push_back(std::make_shared<SaturateBases>());
        plays.push_back(std::make_shared<EarlyGameWorkerScout>());
        plays.push_back(std::make_shared<EjectEnemyScout>());

        // The first source with an answer wins: the forced opening, then tier0Opening, then
        // selectOpening.
        std::string opening = forcedOpening;
        if (opening.empty()) opening = OpeningSelection::tier0Opening("PvP");
        if (opening.empty()) opening = OpeningSelection::selectOpening("PvP");

        // The wall must be complete as well. If it is not, ForgeExpandDT falls into the other
        // branch, matches neither name there, and leaves us with DefendMyMain and
        // EarlyGameDefense.
        if (opening == "ForgeExpandDT" && OpeningSelection::naturalWallIsComplete())
        {
            plays.push_back(std::make_shared<ForgeFastExpand>());
            ourStrategy = Our::ForgeExpandDT;
        }
        else
        {
            plays.push_back(std::make_shared<DefendMyMain>());
            if (opening == "TwoGateDT") ourStrategy = Our::TwoGateDT;
            else if (opening == "OneGateCoreNoZealot") ourStrategy = Our::OneGateCoreNoZealot;
        }
    }

    // Comes last because the name is taken from ourStrategy, which the branches above have just
    // set.
    Opponent::setMyStrategy(ourStrategyName());
    Opponent::setEnemyStrategy(enemyStrategyName());
}

void PvP::updatePlays(Plays &plays)
{
    // Must be set before the scan, while enemyStrategy still holds the last frame's value.
    wasOneZealotCoreAtScanStart = enemyStrategy == OneZealotCore;
    // The result stays in a local until the commit below, because updateOurStrategy compares it
    // with the old value; storing it here would hide the change.
    const int newEnemy = EnemyStrategyRecognizer::recognizeEnemyStrategy(transitions(), enemyStrategy);

    windowPush();

    const OurStrategy newOur = updateOurStrategy(newEnemy, plays);
    EnemyStrategyRecognizer::commitEnemyStrategy(enemyStrategy, enemyStrategyChangeFrame, newEnemy, StrategyNames::pvpEnemy);
    // The shared commit works on an int, so the scoped enum is copied out and back.
    int our = int(ourStrategy);
    EnemyStrategyRecognizer::commitOurStrategy(our, int(newOur), StrategyNames::pvpOur);
    ourStrategy = OurStrategy(our);

    // From here on both strategies are this frame's, and the play changes below rely on that.
    StrategyEngine::updateMainArmyPlay(plays, isMainArmyDefensive(plays));

    if (currentFrame < 4000) cannonRushWatch(plays);
    if (Config::settings.dtScoutProactive) proactiveDarkTemplarScouting(plays);
    // Runs after the proactive scouting, so a settled strategy can still send home a scout that
    // was just told to stay.
    retireScout(plays);

    StrategyEngine::updateDefendBasePlays(plays);
    StrategyEngine::updateHarassPlays(plays);
    StrategyEngine::updateExpansionPlays(plays);
    StrategyEngine::updateScoutExpansionsPlay(plays, 12000);
}

// Once per process, a frame window in the middle game where a clearly larger army goes all out.
void PvP::windowPush()
{
    const auto &settings = Config::settings.windowPush;
    if (!settings.enabled || windowPushFired) return;
    // Both ends belong to the window: a minFrame of 12000 allows frames 12000 to 14400. If the
    // conditions are not met by then, the push never fires.
    if (currentFrame < settings.minFrame || currentFrame > settings.minFrame + 2400) return;
    if (Units::countCompleted(UT::Protoss_Nexus) < 2) return;
    const int mine = armyValue(true);
    const int enemy = armyValue(false);
    // Two conditions must hold: at least 2500 of our own, and the ratio. With a ratio of 1.5, an
    // enemy army of 2000 calls for 3000. An enemy value of 0 counts as 1.
    if (mine < 2500 || double(mine) < double(std::max(enemy, 1)) * settings.armyRatio) return;

    // The flag is the whole effect on the game here; no play is touched. It also keeps the line
    // below from being written twice.
    windowPushFired = true;
    DataFiles::appendLine("kestrimbard_htpipe", "HTPIPE WPUSH frame=" + std::to_string(currentFrame) +
                                                    " myArmy=" + std::to_string(mine) + " enemyArmy=" + std::to_string(enemy));
}

// Early on, a Protoss that shows nothing, a Forge or a hidden opening may be coming with cannons.
void PvP::cannonRushWatch(Plays &plays) const
{
    // A Gateway or a Zealot shows that the proxy is not one of cannons, so it counts as an
    // all-clear below.
    const bool proxySeen = enemyStrategy == ProxyRush && (sighted(UT::Protoss_Gateway) || sighted(UT::Protoss_Zealot));
    // Showing nothing becomes suspicious only after frame 2000, since before that an unknown
    // strategy is normal.
    const bool suspicious = (enemyStrategy == Unknown && currentFrame > 2000) || enemyStrategy == EarlyForge ||
                            enemyStrategy == BlockScouting || (enemyStrategy == ProxyRush && !proxySeen);
    AntiCannonRush *watch = findPlay<AntiCannonRush>(plays);
    if (suspicious)
    {
        // An existing watch is kept, so repeated suspicion does not pile up copies.
        if (!watch) plays.insert(plays.begin(), std::make_shared<AntiCannonRush>());
        return;
    }
    // Strategies in neither list, such as MidGame, leave a running watch as it is. The flag is
    // only ever set here, not cleared, even if suspicion returns.
    const bool gatewayOpening = enemyStrategy == ZealotRush || enemyStrategy == TwoGate || enemyStrategy == NoZealotCore ||
                                enemyStrategy == OneZealotCore || enemyStrategy == FastExpansion;
    if (watch && (gatewayOpening || proxySeen)) watch->noRushExpected = true;
}

// Keeps the worker scout in the enemy base while a Dark Templar tech could be starting unseen.
void PvP::proactiveDarkTemplarScouting(Plays &plays)
{
    bool inWindow = sighted(UT::Protoss_Cybernetics_Core) && !sighted(UT::Protoss_Citadel_of_Adun) &&
                    !sighted(UT::Protoss_Templar_Archives) && !sighted(UT::Protoss_Robotics_Facility);
    if (inWindow)
    {
        const int coreStart = EnemySightings::startOf(UT::Protoss_Cybernetics_Core, 1);
        // Narrows the window by the Core's age: a Core started at 3000 gives frames 3971 up to,
        // but not including, 8171.
        inWindow = coreStart + 971 <= currentFrame && currentFrame < coreStart + 5171;
    }
    EarlyGameWorkerScout *scout = findPlay<EarlyGameWorkerScout>(plays);
    if (!inWindow)
    {
        // Only the order to stay is withdrawn; the play itself remains and ends by its own rules.
        if (scout) scout->keepScouting = false;
        return;
    }
    // A scout play added here gets its flag on the next call, when the search above finds it.
    if (scout) scout->keepScouting = true;
    else plays.insert(plays.begin(), std::make_shared<EarlyGameWorkerScout>());
}

// Once the enemy has shown a strategy the scout cannot tell us more about, its worker goes home.
void PvP::retireScout(Plays &plays) const
{
    // In other states of the scouting the worker is left alone, even if the strategy is already
    // settled.
    const bool scouted = Director::workerScoutStatus == Director::WorkerScoutStatus::EnemyBaseScouted ||
                         Director::workerScoutStatus == Director::WorkerScoutStatus::MonitoringEnemyChoke;
    if (!scouted) return;
    EarlyGameWorkerScout *scout = findPlay<EarlyGameWorkerScout>(plays);
    if (!scout) return;
    const bool settled = enemyStrategy == DragoonAllIn || enemyStrategy == EarlyRobo || enemyStrategy == Turtle ||
                         enemyStrategy == DarkTemplarRush || enemyStrategy == MidGame;
    // This only marks the play as complete; it stays in the list for now.
    if (settled) scout->status.complete = true;
}
