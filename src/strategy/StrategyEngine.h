#pragma once

#include "plays/ProductionGoal.h"

#include <memory>
#include <string>
#include <vector>

class PlayItem;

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
};
