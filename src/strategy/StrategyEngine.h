#pragma once

#include "plays/PlayItem.h"
#include "plays/ProductionGoal.h"
#include "units/UnitUtil.h"

#include <BWAPI/UnitType.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

class Base;
class AttackEnemyBase;

// The game plan of one matchup: recognizes the enemy's strategy, keeps ours, adds, replaces and ends
// plays and adds its own labelled goals after the plays have added theirs. The director owns exactly
// one per game.
class StrategyEngine
{
public:
    using Plays = std::vector<std::shared_ptr<PlayItem>>;

    virtual ~StrategyEngine() = default;
    // Creates the opening plays and picks the opening. raceJustResolved: this engine replaces the
    // random-race engine during the game. forcedOpening overrides the engine's own choice when not empty.
    virtual void initialize(Plays &plays, bool raceJustResolved, const std::string &forcedOpening) = 0;
    // Once per frame: enemy-strategy recognition, our-strategy update, play changes.
    virtual void updatePlays(Plays &plays) = 0;
    // Once per frame after every play's goals: the engine's goals and mineral reservations.
    virtual void updateProduction(Plays &plays, PrioritizedProductionGoals &goals, MineralReservations &reservations) = 0;
    virtual std::string enemyStrategyName() const = 0;
    virtual std::string ourStrategyName() const = 0;
    // The enemy strategy is an early rush.
    virtual bool isEnemyRushing() const = 0;
    // The enemy builds its production near us.
    virtual bool isEnemyProxy() const = 0;
    // "PvP", "PvT", "PvZ" or "PvU" for the matchup engines, empty for any other: strategy names mean
    // a value only together with their matchup.
    virtual std::string matchup() const { return ""; }

    // Pylons and Photon Cannons on the planned spots at our main choke, in our main (`count` spots)
    // and at our natural, started no earlier than `frame` (nothing for a negative frame). The goals
    // are labelled "SE-defcan".
    static void defensiveCannons(PrioritizedProductionGoals &goals, bool atMainChoke, int frame, int count);
    // The natural's forge wall has its Pylon and at least one of its cannons completed.
    static bool isForgeWallReady();

    // Operations every matchup engine shares.

    // Main army and attacks on expansions: keeps the right main army play in the role (through its
    // transition) and one attack play per weak young enemy expansion and per enemy island.
    static void updateMainArmyPlay(Plays &plays, bool defensive);
    // The first main army play, or the end; engines insert there to come directly before it.
    static Plays::iterator findMainArmyPlay(Plays &plays);
    // Units of the type in the main army: those in its squad and those in production set aside for it.
    static int mainArmyCount(const Plays &plays, BWAPI::UnitType type);
    // Sets the transition of the main army play to a new T unless it already is exactly a T.
    template <class T, class... Args> static void setMainArmyPlay(PlayItem &mainArmyPlay, Args &&...args);
    // Sets the play's transition, dropping a target set earlier that never took over.
    static void setTransition(PlayItem &play, std::shared_ptr<PlayItem> target);
    // The base the current attack keeps, or null.
    static Base *keptAttackTarget(AttackEnemyBase *attack, Base *enemyMain, Base *enemyNatural);

    // Labelled production goals.
    static bool isOurGasStolen();
    static void emplaceLabelledGoal(std::vector<ProductionGoal> &goals, const std::string &label, BWAPI::UnitType type,
                                    int count, int producerLimit);
    static void handleGasSteal(PrioritizedProductionGoals &goals, int &zealots);
    static void antiRushGoals(PrioritizedProductionGoals &goals, int dragoons, int zealots, int zealotsMissing,
                              int zealotProducerLimit);
    static void oneGateCoreGoal(PrioritizedProductionGoals &goals, int dragoons, int zealots, int zealotsWanted);
    static void mainArmyGoals(PrioritizedProductionGoals &goals, int count, BWAPI::UnitType type, int &baseCounter,
                              int producerLimit);
    static bool islandExpansionGoals(Plays &plays, PrioritizedProductionGoals &goals);
    static void setCullArmy(Plays &plays, int supplyToCull);
    static void reserveMineralsWhenMinedOut(MineralReservations &reservations);
    static void insertUpgradeGoal(PrioritizedProductionGoals &goals, int unitCount, BWAPI::UnitType type,
                                  UpgradeOrTechType upgradeOrTech);
    static void unitUpgradeGoal(PrioritizedProductionGoals &goals, bool needsCompletedUnit, UpgradeOrTechType upgradeOrTech,
                                BWAPI::UnitType type, bool needsResearchBuilding);
    static void upgradeGoal(PrioritizedProductionGoals &goals, UpgradeOrTechType upgradeOrTech);
    static void groundUpgradeGoals(PrioritizedProductionGoals &goals);

    // Expansions.
    static void updateExpansionPlays(Plays &plays);
    static bool isMainArmyForward(Plays &plays);
    static bool isSafeToExpand(Plays &plays);
    static void takeNaturalExpansion(Plays &plays, PrioritizedProductionGoals &goals);
    static void cancelNaturalExpansion(Plays &plays);
    static void takeIslandExpansion(Plays &plays);
    static void insertTakeIslandExpansion(Plays &plays, Base *base, bool cancellable, bool transferWorkers);

    // Defend-base, harass and scouting plays.
    static void updateDefendBasePlays(Plays &plays);
    static void updateHarassPlays(Plays &plays);
    static void updateScoutExpansionsPlay(Plays &plays, int fromFrame);
};

template <class T, class... Args> void StrategyEngine::setMainArmyPlay(PlayItem &mainArmyPlay, Args &&...args)
{
    // The exact type: a play of a subclass of T is a different play.
    if (typeid(mainArmyPlay) == typeid(T)) return;
    setTransition(mainArmyPlay, std::make_shared<T>(std::forward<Args>(args)...));
}
