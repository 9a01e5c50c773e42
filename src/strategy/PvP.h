#pragma once

#include "strategy/EnemyStrategyRecognizer.h"
#include "strategy/RecognizerThresholds.h"
#include "strategy/StrategyEngine.h"

#include <string>

class UnitSquad;
class UnitCluster;

// The Protoss matchup: what a Protoss enemy can be playing, how we tell it from what we have seen
// of it, and the engine that plays against it: our strategy follows what we recognize, the main
// army defends or attacks, and the production builds the army, the Dark Templar precautions and
// the late-game High Templar and Reaver line. The recognizer's table, thresholds and predicates
// are shared by every game of the process.
class PvP : public StrategyEngine
{
public:
    enum EnemyStrategy : int
    {
        Unknown = 0,
        WorkerRush = 1,
        ProxyRush = 2,
        ZealotRush = 3,
        EarlyForge = 4,
        TwoGate = 5,
        NoZealotCore = 6,
        OneZealotCore = 7,
        FastExpansion = 8,
        BlockScouting = 9,
        ZealotAllIn = 10,
        DragoonAllIn = 11,
        EarlyRobo = 12,
        Turtle = 13,
        DarkTemplarRush = 14,
        MidGame = 15,
    };

    // Scoped: two of its names are also enemy strategies.
    enum class OurStrategy : int
    {
        ForgeExpandDT = 0,
        TwoGateDT = 1,
        EarlyGameDefense = 2,
        AntiZealotRush = 3,
        AntiDarkTemplarRush = 4,
        FastExpansion = 5,
        Defensive = 6,
        Normal = 7,
        OneGateCoreNoZealot = 8,
        ThreeGateRobo = 9,  // named but never entered
        DTExpand = 10,
        MidGame = 11,
    };
    using Our = OurStrategy;

    // The engine.
    void initialize(Plays &plays, bool raceJustResolved, const std::string &forcedOpening) override;
    void updatePlays(Plays &plays) override;
    void updateProduction(Plays &plays, PrioritizedProductionGoals &goals, MineralReservations &reservations) override;
    std::string enemyStrategyName() const override;
    std::string ourStrategyName() const override;
    bool isEnemyRushing() const override { return StrategyNames::isRushOneToThree(enemyStrategy); }
    bool isEnemyProxy() const override { return StrategyNames::isProxyTwo(enemyStrategy); }
    std::string matchup() const override { return "PvP"; }

    // Our strategy after this frame's rules, from the new enemy strategy; `enemyStrategy` still
    // holds the previous frame's value.
    OurStrategy updateOurStrategy(int newEnemy, Plays &plays);
    bool canHandleRush(int newEnemy) const;
    bool hasDarkTemplarDetection() const;
    bool canDarkTemplarExpand() const;
    // We are behind on one base late in the game: an all-in should end. Cached for 240 frames.
    bool shouldExitAllIn();
    void naturalExpansion(Plays &plays, PrioritizedProductionGoals &goals);
    // Whether the main army holds back this frame.
    bool isMainArmyDefensive(Plays &plays) const;

    // Production parts.
    void darkTemplarDefense(PrioritizedProductionGoals &goals) const;
    static void detectionGoal(PrioritizedProductionGoals &goals, int startFrame);
    static void lateGameGoals(PrioritizedProductionGoals &goals);
    static void upgradeGoals(PrioritizedProductionGoals &goals);
    // The High Templar that have spent their energy merge into Archons.
    static void mergeArchons();

    // Measures.
    static int armyValue(bool mine);
    static bool isNearOurMain(int x, int y);
    static bool isRush(int enemy) { return (enemy >= WorkerRush && enemy <= ZealotRush) || enemy == ZealotAllIn; }
    template <class T> static T *findPlay(const Plays &plays)
    {
        for (const auto &play : plays)
            if (auto *found = dynamic_cast<T *>(play.get())) return found;
        return nullptr;
    }
    // Units of the type in the main army play's squad alone.
    static int squadCount(const Plays &plays, BWAPI::UnitType type);

    int enemyStrategy = Unknown;
    OurStrategy ourStrategy = Our::EarlyGameDefense;
    int enemyStrategyChangeFrame = 0;
    int allInExitCheckFrame = -1;
    bool allInExitCached = false;

    // The late game's diagnostics lines: the process writes ARMED once and TICK on a change or
    // every 1000 frames.
    struct LateGameLog
    {
        int armedFrame = -1;
        int lastTickFrame = -10000;
        int lastTickGoalCount = -1;
    };
    static LateGameLog lateGameLog;

private:
    // The plays of the call in progress; the director's outside a call.
    const Plays &playsInUse() const;
    const Plays *plays = nullptr;

    void windowPush();
    void cannonRushWatch(Plays &plays) const;
    static void proactiveDarkTemplarScouting(Plays &plays);
    void retireScout(Plays &plays) const;
    void strategyGoals(Plays &plays, PrioritizedProductionGoals &goals, int zealots, int dragoons, int dts,
                       int inProduction) const;

public:

    // The recognizer's thresholds ("PvP" in "recognizers.json"), frames unless named otherwise.
    struct RecognizerThresholds
    {
        int fastExpansionNexusBy = 6000;
        int workerRushWindow = 6000;
        int workerRushMinWorkers = 2;  // workers
        int zealotFirstBy = 2700;
        int zealotSecondBy = 3300;
        int gatewaySecondBy = 2300;
        int proxyWindow = 5000;
        int proxyMainDist = 1500;     // pixels
        int proxyNaturalDist = 640;   // pixels
        int proxyFirstPylonBy = 1300;
        int proxyFirstProdBy = 2200;
        int proxySecondPylonBy = 4000;
        int zealotAllInEarlyWindow = 6000;
        int zealotAllInEarlyZealotsBy = 5000;
        int zealotAllInEarlyZealotCount = 4;  // Zealots
        int zealotAllInMidWindow = 8000;
        int zealotAllInMidZealotsBy = 7000;
        int zealotAllInMidZealotCount = 8;    // Zealots
        int zealotAllInMidLiveZealots = 4;    // Zealots, mid and late
        int zealotAllInLateZealotsBy = 9000;
        int zealotAllInLateZealotCount = 12;  // Zealots
        int dragoonAllInWindow = 10000;
        int dragoonAllInGateCount = 4;        // Gateways
        int earlyRoboBy = 7500;
        int dtRushArchivesBy = 10000;
        int dtRushFirstDtBy = 12000;
        int turtleCannon2By = 5000;
        int turtleCannon3By = 6000;
        int turtleCannon4By = 7000;
        int turtleCannon5By = 8000;
        int dtSuspectCoreAgeBy = 2400;  // frames after the Core's start
        int dtSuspectWindow = 24000;
        int midGameFrom = 14000;
    };

    // Filled on first use: the defaults, then "recognizers.json".
    static const RecognizerThresholds &recognizerThresholds();
    // The thresholds by name, in record order.
    static const ::RecognizerThresholds::Fields<RecognizerThresholds> &recognizerThresholdFields();
    // The table, built on first use.
    static const StrategyTransitions &transitions();
    // Tests start each case as a fresh process would: the thresholds are read again on next use and
    // the suspicion log starts a new stretch.
    static void resetRecognizerForTests();

    // The predicates of the table.
    static bool isEnemyWorkerRush();
    static bool isZealotRush();
    static bool isFastExpansion();
    static bool isProxyRush();
    static bool isEarlyRobo();
    static bool isZealotAllIn();
    static bool isDragoonAllIn();
    static bool isTurtle();
    static bool isMidGame();
    static bool isDarkTemplarRush();
    static bool darkTemplarSuspicionHolds();
    static bool isDarkTemplarSuspected();
    static bool isEarlyForge();
    static bool isTwoGate();
    static bool isCoreBeforeSecondGateway();
    static bool isGasBeforeSecondGateway();
    static bool isNoZealotCore();
    static bool isNoZealotCoreOnSighting();

    // Whether the enemy strategy was OneZealotCore when this frame's scan began; set before each scan.
    static bool wasOneZealotCoreAtScanStart;
    // The "record" line of the current stretch of suspicion has been written.
    static bool darkTemplarSuspectLogged;
};
