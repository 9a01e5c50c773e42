#pragma once

#include "strategy/EnemyStrategyRecognizer.h"
#include "strategy/RecognizerThresholds.h"
#include "strategy/StrategyEngine.h"

class MainArmyPlay;

// The Zerg matchup. The engine opens with a forge expansion (Corsairs and Zealots, or Dragoons) or
// Zealots holding the main, tells the Zerg's opening from what it has seen (early pools, hatchery
// first, Zergling floods, Hydralisk busts, Lair tech, sunken contains), answers it through a small
// state machine of our own, and decides each frame whether the main army stays home or attacks.
// The recognizer's table, thresholds and predicates are shared by every game of the process.
class PvZ : public StrategyEngine
{
public:
    enum EnemyStrategy : int
    {
        Unknown = 0,
        WorkerRush = 1,
        SunkenContain = 2,
        ZerglingRush = 3,
        PoolBeforeHatchery = 4,
        HatcheryBeforePool = 5,
        ZerglingAllIn = 6,
        HydraBust = 7,
        Turtle = 8,
        Lair = 9,
        MutaRush = 10,
    };

    enum OurStrategy : int
    {
        EarlyGameDefense = 0,
        AntiAllIn = 1,
        AntiSunkenContain = 2,
        SairSpeedlot = 3,
        FFEDragoons = 4,
        FastExpansion = 5,
        Defensive = 6,
        Normal = 7,
        MidGame = 8,
    };

    // The recognizer's thresholds ("PvZ" in "recognizers.json"), frames unless named otherwise.
    struct RecognizerThresholds
    {
        int workerRushWindow = 6000;
        int workerRushMinWorkers = 2;  // workers
        int zerglingRushPoolBy = 1500;
        int zerglingRushLingBy = 2500;
        int zerglingAllInEarlyWindow = 6000;
        int zerglingAllInEarlyBy = 4000;
        int zerglingAllInEarlyCount = 9;   // Zerglings
        int zerglingAllInMidBy = 5000;
        int zerglingAllInMidCount = 13;    // Zerglings
        int zerglingAllInMidWindow = 8000;
        int zerglingAllInLateBy = 7000;
        int zerglingAllInLateCount = 20;   // Zerglings
        int zerglingAllInFinalBy = 9000;
        int zerglingAllInFinalCount = 30;  // Zerglings
        int hydraBustLingsBy = 7000;
        int hydraBustLingCount = 7;        // Zerglings
        int hydraBustDenWindow = 7000;
        int lairWindow1 = 8000;
        int lairWindow2 = 10000;
        int lairLingsBy = 10000;
        int lairLingCount = 10;            // Zerglings
        int lairHydraliskBy = 10000;
        int lairHydraliskCount = 4;        // Hydralisks
        int turtleColony2By = 5000;
        int turtleColony3By = 6000;
        int turtleColony4By = 7000;
        int turtleColony5By = 8000;
        int sunkenContainLateFrom = 8000;
        int lairFrom = 8000;
        int lairEarlyBy = 6000;
        int mutaRushWindow = 12000;
        int mutaRushSpireBy = 8000;
        int mutaRushMutaBy = 10000;
        int mutaRushMutaCount = 4;         // Mutalisks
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
    static bool isZerglingRush();
    // keep: the state is SunkenContain already, so the contain is not dropped for being late.
    static bool isSunkenContain(bool keep);
    static bool isZerglingAllIn();
    static bool isHydraBust();
    static bool isTurtle();
    static bool isLair();
    static bool isMutaRush();

    // The engine.
    void initialize(Plays &plays, bool raceJustResolved, const std::string &forcedOpening) override;
    void updatePlays(Plays &plays) override;
    void updateProduction(Plays &plays, PrioritizedProductionGoals &goals, MineralReservations &reservations) override;
    std::string enemyStrategyName() const override;
    std::string ourStrategyName() const override;
    bool isEnemyRushing() const override;
    bool isEnemyProxy() const override { return false; }
    std::string matchup() const override { return "PvZ"; }

    // Our strategy after this frame's recognition; enemyStrategy still holds last frame's value.
    int updateOurStrategy(int newEnemy, Plays &plays) const;
    // The main army is big enough to stop playing against a rush.
    static bool isArmyStrongEnough(const Plays &plays, int newEnemy, int framesSince);
    // The defensive main army may leave: enough units together at its vanguard, and nothing that
    // keeps it home early.
    bool isArmyReadyToAttack(const Plays &plays, int minUnits, bool needDragoon) const;

    // Production parts.
    void naturalExpansion(Plays &plays, PrioritizedProductionGoals &goals) const;
    void lurkerDefense(PrioritizedProductionGoals &goals) const;
    static void observerGoal(PrioritizedProductionGoals &goals);
    void antiSneakAttackCannons(PrioritizedProductionGoals &goals) const;
    // Corsairs wanted now against Mutalisks and Overlords.
    static int corsairsWanted(const Plays &plays);
    static void upgradeGoals(PrioritizedProductionGoals &goals);
    // The earliest sneak attack of the recent recorded games, the largest int when none.
    static int sneakFrame();

    int enemyStrategy = Unknown;
    int ourStrategy = EarlyGameDefense;
    int enemyStrategyChangeFrame = 0;

private:
    bool isMainArmyDefensive(Plays &plays);
    void ensureElevator(Plays &plays);
    void watchEnemyChoke(Plays &plays);
    bool forgeOpeningOrWallReady() const;
};
