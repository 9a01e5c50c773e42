#pragma once

#include "plays/ProductionGoal.h"

#include <BWAPI/Race.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class MainArmyPlay;
class MyUnitImpl;
class PlayItem;
class StrategyEngine;

// Runs the game plan: the plays in priority order, the strategy engine, the units each play holds,
// and this frame's production goals and mineral reservations for the producer.
namespace Director
{
    // How far the early worker scout has got; written by the scout play.
    enum class WorkerScoutStatus : int
    {
        Unstarted = 0,
        LookingForEnemyBase = 1,
        MovingToEnemyBase = 2,
        EnemyBaseScouted = 3,
        MonitoringEnemyChoke = 4,
        ScoutingBlocked = 5,
        ScoutingFailed = 6,
        ScoutingCompleted = 7
    };

    using Plays = std::vector<std::shared_ptr<PlayItem>>;

    extern Plays plays;
    extern std::unordered_map<std::shared_ptr<MyUnitImpl>, std::shared_ptr<PlayItem>> unitToPlay;
    extern std::vector<ProductionGoal> productionGoals;
    extern MineralReservations mineralReservations;
    extern WorkerScoutStatus workerScoutStatus;
    extern bool enemyContained;
    extern int enemyContainedChangeFrame;

    // Makes the engine for an enemy race when the map offers none. No matchup engine exists yet, so
    // every race gets the engine for an unknown race; tests may put their own in.
    extern std::function<std::unique_ptr<StrategyEngine>(BWAPI::Race)> createEngineForRace;

    // Start of a game, after every other subsystem: resets the director and chooses the
    // strategy engine, which creates the opening plays.
    void initialize();
    // Chooses the game's strategy engine: the map's own first, else by the enemy's race.
    void initializeStrategyEngine(bool raceJustResolved);
    // Every full pass, after the worker assignments.
    void update();
    // The game's strategy engine; null before one is chosen and while none is built for the matchup.
    StrategyEngine *strategyEngine();
    // Replaces the engine; for the map's own engine and for tests.
    void setStrategyEngine(std::unique_ptr<StrategyEngine> engine);

    // Hands the own combat units to the plays' requirements, the rest to the main army play.
    void assignUnitsToPlays();
    // Whether our army has the enemy shut in its base, held for 120 frames after every change.
    bool isEnemyContained();
    // The first main army play of the vector, or null.
    MainArmyPlay *getMainArmyPlay(const Plays &plays);
    // 1 with the main army at home (or defending), 0 at the enemy.
    double mainArmyHomeProximity();
    bool isMainArmyRegroupingInMain();
    std::string workerScoutStatusName();
    // Forgets which play holds the unit; true when one did.
    bool eraseUnitAssignment(const std::shared_ptr<MyUnitImpl> &unit);
}
