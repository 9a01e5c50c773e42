#pragma once

#include "strategy/EnemyStrategyRecognizer.h"
#include "strategy/RecognizerThresholds.h"

// The Protoss matchup: what a Protoss enemy can be playing and how we tell it from what we have
// seen of it. The recognizer's table, thresholds and predicates are shared by every game of the
// process.
class PvP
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
