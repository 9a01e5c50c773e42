#pragma once

// Plays and an engine for the director's tests: each records what the director asked of it.
#include "combat/General.h"
#include "combat/UnitSquad.h"
#include "plays/MainArmyPlay.h"
#include "plays/PlayItem.h"
#include "strategy/StrategyEngine.h"

#include <memory>
#include <string>
#include <vector>

// The calls every test play received, in order, across all of them.
inline std::vector<std::string> &playLog()
{
    static std::vector<std::string> log;
    return log;
}

// A plain squad for the test plays.
class TestSquad : public UnitSquad
{
public:
    using UnitSquad::UnitSquad;
    virtual ~TestSquad() = default;
};

// A play with its own squad; its update adds the requirements and removals the test set.
class TestPlay : public PlayItem
{
public:
    explicit TestPlay(std::string label, bool withSquad = true) : PlayItem(std::move(label))
    {
        if (withSquad)
        {
            squad = std::make_shared<TestSquad>(this->label);
            General::addSquad(squad);
        }
    }
    std::shared_ptr<UnitSquad> getSquad() const override { return squad; }
    bool canReassignUnit(const std::shared_ptr<MyUnitImpl> &) const override { return reassignable; }
    void update() override
    {
        playLog().push_back(label + ".update");
        for (const auto &r : wanted) status.unitRequirements.push_back(r);
        for (const auto &u : toRemove) status.removedUnits.push_back(u);
        toRemove.clear();
        if (completeNext) status.complete = true;
        if (transitionNext) status.transitionTo = transitionNext;
    }
    void removeUnit(const std::shared_ptr<MyUnitImpl> &unit) override
    {
        playLog().push_back(label + ".removeUnit");
        PlayItem::removeUnit(unit);
    }
    void onTransitionedTo() override { playLog().push_back(label + ".onTransitionedTo"); }
    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override
    {
        for (const auto &[key, type] : goalsToAdd) goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, label, type, 1, 1);
    }

    std::shared_ptr<UnitSquad> squad;
    std::vector<UnitRequirement> wanted;
    std::vector<std::shared_ptr<MyUnitImpl>> toRemove;
    std::vector<std::pair<int, BWAPI::UnitType>> goalsToAdd;
    bool reassignable = true;
    bool completeNext = false;
    std::shared_ptr<PlayItem> transitionNext;
};

// A main army play holding a plain squad.
class TestMainArmy : public MainArmyPlay
{
public:
    explicit TestMainArmy(std::string label = "Army") : MainArmyPlay(std::move(label)), squad(std::make_shared<TestSquad>("Army"))
    {
        General::addSquad(squad);
    }
    std::shared_ptr<UnitSquad> getSquad() const override { return squad; }
    bool isDefensive() const override { return false; }
    std::shared_ptr<UnitSquad> squad;
};

// An engine that adds goals under chosen keys and records its calls.
class TestEngine : public StrategyEngine
{
public:
    void initialize(Plays &plays, bool raceJustResolved, const std::string &forcedOpening) override
    {
        playLog().push_back(std::string("engine.initialize ") + (raceJustResolved ? "late" : "start"));
        for (const auto &play : openingPlays) plays.push_back(play);
    }
    void updatePlays(Plays &) override { playLog().push_back("engine.updatePlays"); }
    void updateProduction(Plays &, PrioritizedProductionGoals &goals, MineralReservations &reservations) override
    {
        for (const auto &[key, type] : goalsToAdd) goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, "SE", type, 1, 1);
        reservations.push_back({100, 0});
    }
    std::string enemyStrategyName() const override { return "Unknown"; }
    std::string ourStrategyName() const override { return "Unknown"; }
    bool isEnemyRushing() const override { return rushing; }
    bool isEnemyProxy() const override { return false; }

    std::vector<std::shared_ptr<PlayItem>> openingPlays;
    std::vector<std::pair<int, BWAPI::UnitType>> goalsToAdd;
    bool rushing = false;
};
