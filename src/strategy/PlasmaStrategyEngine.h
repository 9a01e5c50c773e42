#pragma once

#include "strategy/StrategyEngine.h"

// The game plan of the map whose bases are walled off by eggs: the matchup does not matter. It only
// tells whether the enemy has come into the part of the map our main reaches by ground early on (a
// proxy), defends while it does not know, and then builds Dragoons and Zealots with the common
// upgrades. It reports nothing to the opponent record.
class PlasmaStrategyEngine : public StrategyEngine
{
public:
    enum class EnemyStrategy
    {
        Unknown = 0,
        ProxyRush = 1,
        Normal = 2
    };

    void initialize(Plays &plays, bool raceJustResolved, const std::string &forcedOpening) override;
    void updatePlays(Plays &plays) override;
    void updateProduction(Plays &plays, PrioritizedProductionGoals &goals, MineralReservations &reservations) override;
    std::string enemyStrategyName() const override;
    std::string ourStrategyName() const override { return "Plasma"; }
    // The proxy state is not reported through these.
    bool isEnemyRushing() const override { return false; }
    bool isEnemyProxy() const override { return false; }

    // An enemy building or ground combat unit stands in an area our main reaches by ground, before frame 10000.
    static bool isEnemyInOurMain();

    EnemyStrategy enemyStrategy = EnemyStrategy::Unknown;

private:
    // Takes the natural only while the army attacks.
    static void naturalExpansion(Plays &plays, PrioritizedProductionGoals &goals);
};
