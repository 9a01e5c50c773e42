#pragma once

#include "strategy/EnemyStrategyRecognizer.h"
#include "strategy/RecognizerThresholds.h"
#include "strategy/StrategyEngine.h"

#include <BWAPI/Position.h>

// The engine against Terran. Every game opens the same way, one Gateway into Dragoons with a
// Dragoon drop into the enemy main; the recognizer tells Marine rushes, proxies, wall-ins, factory
// builds and the mid game's mech or bio from what we have seen, and our strategy follows: cannons
// and Zealots against early Marines, Dragoons and the natural otherwise, Zealots against massed
// tanks, a Shuttle and Arbiters late. The table and its thresholds are shared by every game of the
// process.
class PvT : public StrategyEngine
{
public:
    enum EnemyStrategy : int
    {
        Unknown = 0,
        WorkerRush = 1,
        ProxyRush = 2,
        MarineRush = 3,
        WallIn = 4,
        BlockScouting = 5,
        FastExpansion = 6,
        TwoFactory = 7,
        Normal = 8,
        MidGameMech = 9,
        MidGameBio = 10,
    };

    enum OurStrategy : int
    {
        ForgeExpandGoons = 0,
        EarlyGameDefense = 1,
        AntiMarineRush = 2,
        OurFastExpansion = 3,
        Defensive = 4,
        OurNormal = 5,
        MidGame = 6,
    };

    // The recognizer's thresholds ("PvT" in "recognizers.json"), frames unless named otherwise.
    struct RecognizerThresholds
    {
        int fastExpansionCCBy = 7000;
        int workerRushWindow = 6000;
        int workerRushMinWorkers = 2;  // workers
        int marineFirstBy = 3500;
        int barracksSecondBy = 2300;
        int marineAllInEarlyBy = 5000;
        int marineAllInEarlyCount = 4;      // Marines
        int marineAllInMidWindow = 8000;
        int marineAllInMidBy = 7000;
        int marineAllInMidCount = 8;        // Marines
        int marineAllInMidLiveMarines = 4;  // Marines, mid and late
        int marineAllInLateBy = 9000;
        int marineAllInLateCount = 12;      // Marines
        int proxyWindow = 6000;
        int proxyMainDist = 1500;    // pixels
        int proxyNaturalDist = 640;  // pixels
        int proxyFirstProdBy = 2400;
        int wallInWindow = 6000;
        int midGameFrom = 8000;
        int midGameTankLateFrom = 10000;
        int midGameTankEarlyCount = 4;  // tanks
        int midGameTankLateCount = 2;   // tanks
        int bioLowThreshold = 10;       // units
        int blockScoutReleaseBy = 5000;
        int normalOpeningBy = 4000;
    };

    // Filled on first use: the defaults, then "recognizers.json".
    static const RecognizerThresholds &recognizerThresholds();
    // The thresholds by name, in record order.
    static const ::RecognizerThresholds::Fields<RecognizerThresholds> &recognizerThresholdFields();
    // The table, built on first use.
    static const StrategyTransitions &transitions();
    // Tests start each case as a fresh process would: the thresholds are read again on next use.
    static void resetRecognizerForTests();

    // The predicates of the table.
    static bool isEnemyWorkerRush();
    static bool isFastExpansion();
    static bool isMarineRush();
    static bool isProxyRush();
    static bool isWallIn();
    static bool isMidGameMech();
    static bool isMechHeavy();

    void initialize(Plays &plays, bool raceJustResolved, const std::string &forcedOpening) override;
    void updatePlays(Plays &plays) override;
    void updateProduction(Plays &plays, PrioritizedProductionGoals &goals, MineralReservations &reservations) override;
    std::string enemyStrategyName() const override;
    std::string ourStrategyName() const override;
    bool isEnemyRushing() const override;
    bool isEnemyProxy() const override;
    std::string matchup() const override { return "PvT"; }

    // Our strategy after this frame's moves from the current one; enemyStrategy still holds last
    // frame's value while it runs.
    int updateOurStrategy(int newEnemy, Plays &plays) const;
    // Not rushed, or Singularity Charge done with more than 5 Dragoons and Zealots in the main army.
    static bool isArmyReady(int newEnemy, Plays &plays);
    // Whether the main army defends this frame.
    bool isDefensive(Plays &plays) const;

    void naturalExpansion(Plays &plays, PrioritizedProductionGoals &goals) const;
    static void detectionGoal(Plays &plays, PrioritizedProductionGoals &goals);
    // Pylon and cannons at our main's static-defence spots, up to `wanted` new cannons; returns the
    // cannons there that count as ready.
    static int mainBaseCannons(PrioritizedProductionGoals &goals, int wanted);
    static void emplaceAntiRushBuilding(PrioritizedProductionGoals &goals, BWAPI::TilePosition tile, BWAPI::UnitType type);
    static void midGameArmyGoals(PrioritizedProductionGoals &goals, int zealots, int dragoons, int inProduction);
    static void upgradeGoals(PrioritizedProductionGoals &goals);

    // The rush set: worker rush, proxy, Marine rush and a blocked scout.
    static bool isRushSet(int enemy);

    int enemyStrategy = Unknown;
    int ourStrategy = EarlyGameDefense;
    int enemyStrategyChangeFrame = 0;
};
