#pragma once

#include "strategy/StrategyEngine.h"

// The engine for a game whose enemy race is not known yet: it only has to survive until the race
// shows. It picks one of two safe openings, a forge expansion behind the natural wall or Zealots
// from two Gateways, and asks for Zealots all the time. It recognizes nothing and changes no plays;
// the matchup engine that replaces it keeps the plays made here.
class PvU : public StrategyEngine
{
public:
    enum OurStrategy : int
    {
        TwoGateZealots = 0,
        ForgeFastExpand = 1
    };

    void initialize(Plays &plays, bool raceJustResolved, const std::string &forcedOpening) override;
    void updatePlays(Plays &) override {}
    void updateProduction(Plays &plays, PrioritizedProductionGoals &goals, MineralReservations &reservations) override;
    std::string enemyStrategyName() const override { return "Unknown"; }
    std::string ourStrategyName() const override { return "Unknown"; }
    bool isEnemyRushing() const override { return false; }
    bool isEnemyProxy() const override { return false; }
    std::string matchup() const override { return "PvU"; }

    int ourStrategy = TwoGateZealots;
};
