// The producer on a host game: the plan it makes for a goal, and a game without opponent that
// reaches a fixed goal list with the producer alone.
#include "EconomyGame.h"

#include "economy/Builder.h"
#include "economy/Building.h"
#include "economy/Producer.h"
#include "economy/Workers.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <gtest/gtest.h>

#include <climits>
#include <optional>

using namespace BWAPI;

namespace
{
    // Counts what is still missing, with pending buildings taken off so that one is not asked for
    // again while its builder is on the way. With 14 Probes and a target of 20 it gives 6, and a
    // surplus gives 0. The size is cast to int so that the subtraction stays signed.
    int wanted(UnitType type, int target) { return std::max(0, target - Units::countAll(type) - int(Builder::pendingBuildingsOfType(type).size())); }

    // What a simple build asks for each frame, as a play would: Probes to 20, one Gateway, a
    // Cybernetics Core, Dragoons up to 8 and Singularity Charge.
    std::vector<ProductionGoal> buildGoals()
    {
        std::vector<ProductionGoal> goals;
        // The count is both condition and amount: 0 skips the goal. It is worked out anew on each
        // call, so the goal shrinks as Probes are made.
        if (const int probes = wanted(UnitTypes::Protoss_Probe, 20)) goals.emplace_back(UnitProductionGoal("test", UnitTypes::Protoss_Probe, probes, 1));
        if (wanted(UnitTypes::Protoss_Gateway, 1)) goals.emplace_back(UnitProductionGoal("test", UnitTypes::Protoss_Gateway, 1, 1));
        if (wanted(UnitTypes::Protoss_Cybernetics_Core, 1))
            goals.emplace_back(UnitProductionGoal("test", UnitTypes::Protoss_Cybernetics_Core, 1, 1));
        if (const int dragoons = wanted(UnitTypes::Protoss_Dragoon, 8))
            goals.emplace_back(UnitProductionGoal("test", UnitTypes::Protoss_Dragoon, dragoons, 1));
        Player self = BroodwarPtr->self();
        // The level stays 0 while the upgrade is being researched, so the second test is what
        // keeps it from being asked for twice.
        if (self->getUpgradeLevel(UpgradeTypes::Singularity_Charge) == 0 && !self->isUpgrading(UpgradeTypes::Singularity_Charge))
            goals.emplace_back(UpgradeProductionGoal{"test", {UpgradeTypes::Singularity_Charge, TechTypes::None}, 1, 1, 0});
        return goals;
    }

    // Shared setup for the producer tests: a fresh host game each, with the goals coming from the
    // test alone.
    class ProducerGame : public ::testing::Test
    {
    protected:
        // The goal source is static and would otherwise go on feeding goals to the next test's
        // game.
        void TearDown() override { Producer::goalSource = nullptr; }
        // Each test states the only goals: no engine adds its own.
        NoStrategyEngine noEngine;
        // Declared after noEngine, so the game is created while the engine is already switched off
        // and is destroyed before it comes back.
        EconomyGame g{economyMap()};
    };
}

// Only Zealots are asked for, so the Gateway and the Pylon in the plan must come from the
// producer's own search for prerequisites.
TEST_F(ProducerGame, AZealotGoalPlansItsGatewayAndQueuesTheZealotsOnIt)
{
    g.game.player(0).minerals = 1000;
    g.run(5);
    // Called directly instead of through a frame, so the plan can be read before the next frame
    // replaces it.
    Producer::update({UnitProductionGoal("test", UnitTypes::Protoss_Zealot, 3, 1)}, {});

    std::shared_ptr<ProductionItem> gateway;
    std::vector<std::shared_ptr<ProductionItem>> zealots;
    int pylons = 0;
    // The plan is walked in its own order, so the Zealots are collected by their place in it and
    // can be compared pairwise below.
    for (const auto &item : Producer::plan)
    {
        if (item->isUnitType(UnitTypes::Protoss_Gateway)) gateway = item;
        if (item->isUnitType(UnitTypes::Protoss_Zealot)) zealots.push_back(item);
        if (item->isUnitType(UnitTypes::Protoss_Pylon)) ++pylons;
    }
    ASSERT_NE(gateway, nullptr);
    EXPECT_TRUE(gateway->hasSite());
    EXPECT_GE(pylons, 1) << "the Gateway needs power";
    EXPECT_GE(gateway->start, 521) << "after the Pylon that powers it";
    ASSERT_EQ(zealots.size(), 3u);
    // A Zealot can start in the very frame in which the Gateway is complete, but not before.
    EXPECT_GE(zealots[0]->start, gateway->completion);
    for (std::size_t i = 1; i < zealots.size(); ++i)
    {
        EXPECT_GE(zealots[i]->start, zealots[i - 1]->completion) << "one Gateway makes one at a time";
        // Items made in the same building share one producer record, so comparing pointers shows
        // that no second Gateway was used.
        EXPECT_EQ(zealots[i]->producer, zealots[0]->producer);
    }
}

TEST_F(ProducerGame, AGoalListIsReachedWithoutSupplyBlocksOrAnIdleBank)
{
    // The module asks this function for goals as it plays, so the list follows the state of the
    // game.
    Producer::goalSource = buildGoals;
    const auto done = []
    {
        return Units::countCompleted(UnitTypes::Protoss_Probe) >= 20 && Units::countCompleted(UnitTypes::Protoss_Dragoon) >= 8 &&
               BroodwarPtr->self()->getUpgradeLevel(UpgradeTypes::Singularity_Charge) == 1;
    };

    int blockedRun = 0, longestBlock = 0;
    int idleBankRun = 0, longestIdleBank = 0;
    int frames = 0;
    // Stops as soon as the goals are met; the limit of 16000 frames only bounds a run that never
    // gets there.
    for (; frames < 16000 && !done(); ++frames)
    {
        g.run(1);
        Player self = BroodwarPtr->self();
        // BWAPI counts supply in halves: a Probe takes 2, and the limit of 200 shown in the game
        // is 400 here.
        const int freeSupply = self->supplyTotal() - self->supplyUsed();

        // An idle producer with the minerals and gas for what is still wanted: it waits only for
        // supply, or else the bank waits for nothing.
        bool readyButSupply = false, ready = false;
        for (const host::HostUnit &u : g.game.units())
        {
            // Leaves our own finished units that are making nothing; the type checks below then
            // keep the Nexus and the Gateway.
            if (!u.alive || u.owner != 0 || !u.completed || u.isTraining() || u.isUpgrading()) continue;
            UnitType unit = UnitTypes::None;
            // A building counts as idle only while its goal is still open. Once 20 Probes exist or
            // are being made, a quiet Nexus is no fault of the plan.
            if (u.type == UnitTypes::Protoss_Nexus && Units::countAll(UnitTypes::Protoss_Probe) < 20) unit = UnitTypes::Protoss_Probe;
            if (u.type == UnitTypes::Protoss_Gateway && Units::countAll(UnitTypes::Protoss_Dragoon) < 8 &&
                Units::countCompleted(UnitTypes::Protoss_Cybernetics_Core) > 0)
                unit = UnitTypes::Protoss_Dragoon;
            // Without the price at hand the building is waiting for income, which is neither a
            // supply block nor an idle bank.
            if (unit == UnitTypes::None || self->minerals() < unit.mineralPrice() || self->gas() < unit.gasPrice()) continue;
            if (freeSupply >= unit.supplyRequired())
                ready = true;
            else
                readyButSupply = true;
        }
        // Counted only after the first Pylon stands, since the opening has to wait for it, and
        // only below the supply limit, where another Pylon can still help.
        const bool blocked = Units::countCompleted(UnitTypes::Protoss_Pylon) > 0 && readyButSupply && self->supplyTotal() < 400;
        // Measures consecutive frames: ten blocked frames, one free and five blocked give a
        // longest block of 10, not 15.
        blockedRun = blocked ? blockedRun + 1 : 0;
        longestBlock = std::max(longestBlock, blockedRun);

        // Minerals for buildings whose builder is on the way are spoken for.
        int spoken = 0;
        // A pending building without a unit has not been placed, so its price is still part of the
        // bank. Once the unit exists the game has already taken it.
        for (const auto &b : Builder::pendingBuildings)
            if (!b->unit) spoken += b->type.mineralPrice();
        // With 800 minerals and a Gateway for 150 on the way, 650 are free, which is above 600 and
        // counts as idle if some producer could use them.
        const bool idleBank = self->minerals() - spoken > 600 && ready;
        idleBankRun = idleBank ? idleBankRun + 1 : 0;
        longestIdleBank = std::max(longestIdleBank, idleBankRun);
    }

    RecordProperty("frames", frames);
    RecordProperty("longest_supply_block", longestBlock);
    RecordProperty("longest_idle_bank", longestIdleBank);
    EXPECT_TRUE(done()) << "after " << frames << " frames: " << Units::countCompleted(UnitTypes::Protoss_Probe) << " Probes, "
                        << Units::countCompleted(UnitTypes::Protoss_Dragoon) << " Dragoons";
    // The goals ask for one of each, and an exact count shows that neither was ordered again while
    // the first was under way.
    EXPECT_EQ(Units::countAll(UnitTypes::Protoss_Gateway), 1);
    EXPECT_EQ(Units::countAll(UnitTypes::Protoss_Cybernetics_Core), 1);
    EXPECT_LE(longestBlock, 300) << "supply blocked";
    // A command takes the latency to show; longer than that the bank sat idle.
    EXPECT_LE(longestIdleBank, 24) << "minerals banked while something was affordable";

    // The game's own record: the upgrade and every Dragoon were ordered and accepted.
    int dragoonOrders = 0, upgradeOrders = 0;
    // Reads what the game accepted, independently of the module's own counting. Rejected commands
    // are passed over.
    for (const auto &record : g.game.commands())
    {
        if (record.player != 0 || !record.accepted) continue;
        // For a Train command the extra field holds the id of the unit type.
        if (record.command.type == UnitCommandTypes::Train && record.command.extra == UnitTypes::Protoss_Dragoon.getID()) ++dragoonOrders;
        if (record.command.type == UnitCommandTypes::Upgrade) ++upgradeOrders;
    }
    // A lower bound, because an order given more than once would be counted each time.
    EXPECT_GE(dragoonOrders, 8);
    EXPECT_GE(upgradeOrders, 1);
}

namespace
{
    // Returns the matching items in plan order. The pointers share ownership, so a list that is
    // kept holds its items alive after the plan has been replaced.
    std::vector<std::shared_ptr<ProductionItem>> planned(UnitType type)
    {
        std::vector<std::shared_ptr<ProductionItem>> items;
        for (const auto &item : Producer::plan)
            if (item->isUnitType(type)) items.push_back(item);
        return items;
    }

    // Gives the tests a finished Gateway with power. It plays three frames, so the module knows
    // both buildings when it next plans.
    host::HostUnit &addGateway(EconomyGame &g)
    {
        // The Pylon comes first and stands right beside the Gateway, so the Gateway has power from
        // the beginning.
        g.game.createBuilding(0, UnitTypes::Protoss_Pylon, TilePosition(20, 21));
        host::HostUnit &gateway = g.game.createBuilding(0, UnitTypes::Protoss_Gateway, TilePosition(22, 21));
        g.game.refresh();
        g.run(3);
        return gateway;
    }
}

TEST_F(ProducerGame, AnUnlimitedGoalFillsItsProducerUpToTheHorizon)
{
    g.game.player(0).minerals = 5000;
    addGateway(g);
    // A count of -1 means no limit, and the last argument allows one producer.
    Producer::update({UnitProductionGoal("test", UnitTypes::Protoss_Zealot, -1, 1)}, {});
    const auto zealots = planned(UnitTypes::Protoss_Zealot);
    ASSERT_GE(zealots.size(), 2u);
    EXPECT_TRUE(planned(UnitTypes::Protoss_Gateway).empty()) << "one producer allowed, and one is there";
    for (std::size_t i = 1; i < zealots.size(); ++i) EXPECT_GE(zealots[i]->start, zealots[i - 1]->completion);
    // These two bounds fix the end of the row: the last Zealot starts inside the horizon, and
    // another one started when it completes would not be done before the horizon.
    EXPECT_LT(zealots.back()->start, Producer::horizon);
    EXPECT_GE(zealots.back()->completion + UnitTypes::Protoss_Zealot.buildTime(), Producer::horizon)
        << "no room for one more inside the horizon";
}

// Covers the gap between giving an order and seeing its effect in the game.
TEST_F(ProducerGame, AUnitJustOrderedCountsTowardsItsGoal)
{
    g.game.player(0).minerals = 1000;
    addGateway(g);
    const std::vector<ProductionGoal> one{UnitProductionGoal("test", UnitTypes::Protoss_Zealot, 1, 1)};
    Producer::update(one, {});
    ASSERT_EQ(planned(UnitTypes::Protoss_Zealot).size(), 1u);
    int trains = 0;
    // Adds one for each accepted Train command, as true counts as 1.
    for (const auto &record : g.game.commands()) trains += record.accepted && record.command.type == UnitCommandTypes::Train;
    EXPECT_EQ(trains, 1) << "due now: ordered at once";

    // Next frame, before the game shows the Gateway training, the same goal plans nothing more.
    g.run(1);
    Producer::update(one, {});
    EXPECT_TRUE(planned(UnitTypes::Protoss_Zealot).empty());
}

TEST_F(ProducerGame, PylonGoalsOnOneSiteAreOneAndAdoptAnUnsitedPylon)
{
    // Enough for several Pylons, so having only one in the plan is not for want of minerals.
    g.game.player(0).minerals = 400;
    g.run(5);
    // The same location object goes into the goals below, so they agree on the tile exactly.
    const BuildLocation site(BuildBlock::Slot{TilePosition(20, 21), false, true}, 0, 0, 0, false);
    Producer::update({UnitProductionGoal("test", UnitTypes::Protoss_Pylon, site, nullptr, 0),
                      UnitProductionGoal("test", UnitTypes::Protoss_Pylon, site, nullptr, 0)},
                     {});
    EXPECT_EQ(planned(UnitTypes::Protoss_Pylon).size(), 1u);

    // Probes short of supply bring an unsited Pylon; the sited Pylon goal after them takes it over.
    g.run(1);
    // The order of the goals matters. Four Probes stand under a Nexus that feeds 9, so five more
    // fit and the sixth needs a Pylon, which is planned before the sited goal is looked at.
    Producer::update({UnitProductionGoal("test", UnitTypes::Protoss_Probe, 6, 1),
                      UnitProductionGoal("test", UnitTypes::Protoss_Pylon, site, nullptr, 0)},
                     {});
    const auto pylons = planned(UnitTypes::Protoss_Pylon);
    // Two Pylons here would mean the sited goal had added its own instead of giving its site to
    // the one already planned.
    ASSERT_EQ(pylons.size(), 1u);
    EXPECT_EQ(pylons.front()->buildLocation.location.tile, site.location.tile);
}

TEST_F(ProducerGame, GatewaysForTheBankNeedMoreForEachGateway)
{
    g.run(5);
    // An empty update fills the producer's locations and timelines, which the test then replaces
    // by hand.
    Producer::update({}, {});
    // Ten powered large sites.
    auto largeSites = Producer::locations;
    // Sites are kept by neighbourhood and then by building width; 4 is the width of a Gateway.
    auto &large = largeSites[std::size_t(BuildingPlacement::Neighbourhood::AllMyBases)][4];
    large.clear();
    // Ten sites are more than any case uses, so the bank and not the space sets the number of
    // Gateways.
    for (int k = 0; k < 10; ++k) large.emplace_back(BuildBlock::Slot{TilePosition(30 + 5 * k, 40), false, true}, 50, 0, 0, false);
    // 400 minerals and 100 gas banked to the horizon: the k-th Gateway needs 125 k + 150 minerals
    // and 50 k gas, divided by the bank divisor (never below 1).
    const struct
    {
        // With divisor 1 the second Gateway needs exactly 400 minerals and 100 gas, which is
        // enough, and the third needs 525 and 150. A divisor of 0.5 is raised to 1 and gives 2
        // again. With 2 the fourth needs 325 and 100, while the fifth would need 125 gas, so gas
        // stops it at 4.
        double divisor;
        std::size_t gateways;
    } cases[] = {{1.0, 2}, {0.5, 2}, {2.0, 4}};
    for (const auto &c : cases)
    {
        Config::settings.producerCapacity.bankDivisor = c.divisor;
        // Plan, sites and timelines are all set anew, because planning uses them up and one case
        // would otherwise change the next.
        Producer::plan.clear();
        Producer::locations = largeSites;
        // A flat line: the same 400 minerals are in the bank at each frame up to the horizon.
        Producer::mineralTimeline.assign(Producer::horizon, 400);
        Producer::gasTimeline.assign(Producer::horizon, 100);
        Producer::planGateways(25);
        EXPECT_EQ(planned(UnitTypes::Protoss_Gateway).size(), c.gateways) << "divisor " << c.divisor;
        for (const auto &gateway : planned(UnitTypes::Protoss_Gateway)) EXPECT_EQ(gateway->start, 0);
    }
    // The settings are global, so the divisor goes back to 1 for the tests that follow.
    Config::settings.producerCapacity.bankDivisor = 1.0;
}

// A positive request asks for workers on gas and a negative one sends them back. The three steps
// take a positive one and a negative one with gas short, then a positive one with gas not needed.
TEST_F(ProducerGame, TheGasRequestIsKeptOnlyWhileItAsksForWorkers)
{
    g.run(5);
    // An unlimited Dragoon goal leaves no gas over, and no refinery has a free slot.
    const std::vector<ProductionGoal> dragoons{UnitProductionGoal("test", UnitTypes::Protoss_Dragoon, -1, 1)};
    Workers::gasWorkerRequest = 2;
    Producer::update(dragoons, {});
    EXPECT_EQ(Workers::gasWorkerRequest, 2) << "workers still wanted on gas";
    // Stands for a release left from an earlier frame. Repeating it would take workers off gas
    // just when the Dragoons need it.
    Workers::gasWorkerRequest = -2;
    Producer::update(dragoons, {});
    EXPECT_EQ(Workers::gasWorkerRequest, 0) << "a stale release is not repeated while gas is short";
    // Nothing wants gas: every releasable gas worker goes back (none here).
    Workers::gasWorkerRequest = 2;
    // With no goals the positive request does not survive: it turns into a release of as many
    // workers as can be spared.
    Producer::update({}, {});
    EXPECT_EQ(Workers::gasWorkerRequest, -Workers::releasableGasWorkers());
}

TEST_F(ProducerGame, HighTemplarGoalsAreTraced)
{
    g.game.player(0).minerals = 400;
    g.run(5);
    Producer::update({UnitProductionGoal("test", UnitTypes::Protoss_High_Templar, 2, 1)}, {});
    // The trace is checked through the file it is written to, so this also covers that the lines
    // have reached the disk by now.
    const auto lines = ShellTest::readLines("bwapi-data/write/kestrimbard_htpipe.txt");
    // The frame number in the prefix picks the line written by this update.
    const std::string goal = "HTPIPE GOAL frame=" + std::to_string(currentFrame) + " count=2 producerLimit=1 prereqs=";
    // Searching backwards from position 0 can only match at the start, so this tests whether the
    // line begins with the prefix.
    const auto goalLine = std::find_if(lines.begin(), lines.end(), [&](const std::string &line) { return line.rfind(goal, 0) == 0; });
    ASSERT_NE(goalLine, lines.end());
    // The leading space makes the name match as a separate entry in the list of prerequisites.
    EXPECT_NE(goalLine->find(" Protoss_Templar_Archives"), std::string::npos) << *goalLine;
    bool prerequisiteOnly = false;
    for (const std::string &line : lines) prerequisiteOnly |= line.rfind("HTPIPE PREREQONLY frame=", 0) == 0;
    EXPECT_TRUE(prerequisiteOnly) << "with 400 minerals only the first prerequisite is planned";
}

TEST_F(ProducerGame, AnIdleGatewayBeatsANewOneUnderAProducerLimitOfTwo)
{
    g.game.player(0).minerals = 1000;
    addGateway(g);
    // A limit of 2 would allow a second Gateway, but the standing one can start at once, and a new
    // one would have to be built first.
    Producer::update({UnitProductionGoal("test", UnitTypes::Protoss_Zealot, 1, 2)}, {});
    const auto zealots = planned(UnitTypes::Protoss_Zealot);
    ASSERT_EQ(zealots.size(), 1u);
    EXPECT_EQ(zealots.front()->start, 0);
    ASSERT_NE(zealots.front()->producer, nullptr);
    // A producer record has a unit when the building stands and an item when it is itself part of
    // the plan.
    EXPECT_NE(zealots.front()->producer->unit, nullptr) << "on the Gateway that stands";
    EXPECT_TRUE(planned(UnitTypes::Protoss_Gateway).empty());
}

TEST_F(ProducerGame, AnEarlyPylonIsIssuedSoonerButKeepsItsPlaceInThePlan)
{
    g.game.player(0).minerals = 400;
    g.run(5);
    // Six more Probes do not fit under the Nexus, so the plan needs one Pylon of its own.
    Producer::update({UnitProductionGoal("test", UnitTypes::Protoss_Probe, 6, 1)}, {});
    const auto pylons = planned(UnitTypes::Protoss_Pylon);
    ASSERT_EQ(pylons.size(), 1u);
    const auto &pylon = pylons.front();
    // Two times are kept: start says when the Pylon is issued, and orderStart remembers the time
    // it was planned for.
    EXPECT_LT(pylon->start, pylon->orderStart) << "moved earlier while the bank allows";
    // The move is limited to 48 frames.
    EXPECT_GE(pylon->start, pylon->orderStart - 48);
    EXPECT_TRUE(std::is_sorted(Producer::plan.begin(), Producer::plan.end(), PlanOrder()));
    // The search goes by the plan's ordering. If that used the changed start, the item would sit
    // in the wrong place and a lookup could miss it.
    EXPECT_NE(Producer::plan.find(pylon), Producer::plan.end()) << "still found where it was inserted";
}

TEST_F(ProducerGame, UnitsOnNewGatewaysWaitForTheirGatewayAndItsPower)
{
    g.game.player(0).minerals = 5000;
    addGateway(g);
    // Neither the count nor the number of producers is limited, so 5000 minerals lead to Gateways
    // beyond the one that stands.
    Producer::update({UnitProductionGoal("test", UnitTypes::Protoss_Zealot, -1, -1)}, {});
    int onNewGateways = 0;
    for (const auto &zealot : planned(UnitTypes::Protoss_Zealot))
    {
        ASSERT_NE(zealot->producer, nullptr);
        // No item means the standing Gateway, which has nothing to wait for.
        if (!zealot->producer->item) continue;
        ++onNewGateways;
        EXPECT_GE(zealot->start, zealot->producer->item->completion) << "a Zealot before its Gateway stands";
    }
    // Makes sure the loop has tested something, since it passes over Zealots on the standing
    // Gateway.
    EXPECT_GT(onNewGateways, 0) << "no producer limit: more Gateways are planned";
}

// The plan is made afresh each frame: the last one goes, with the records of the producers its
// items were scheduled on, whether the producer stands or is itself planned.
TEST_F(ProducerGame, ANewPlanFreesTheLastOneWithItsProducerRecords)
{
    g.game.player(0).minerals = 1000;
    g.run(5);
    // The order of the cases matters: the standing Gateway comes last, because once it is there a
    // Zealot goal no longer plans one.
    const struct
    {
        const char *producer;
        UnitType type;
        bool standing;
    } cases[] = {
        {"the Nexus", UnitTypes::Protoss_Probe, true},
        {"a planned Gateway", UnitTypes::Protoss_Zealot, false},
        {"a standing Gateway", UnitTypes::Protoss_Zealot, true},
    };
    for (const auto &c : cases)
    {
        if (c.type == UnitTypes::Protoss_Zealot && c.standing) addGateway(g);
        Producer::update({UnitProductionGoal("test", c.type, 3, 1)}, {});
        // Weak pointers watch the objects without keeping them alive, so they expire exactly when
        // the last real owner lets go.
        std::vector<std::weak_ptr<ProductionItem>> items;
        std::vector<std::weak_ptr<Production>> records;
        // The list from planned() owns its items, but it is a temporary that ends with the loop,
        // so it does not hold them during the checks below.
        for (const auto &item : planned(c.type))
        {
            ASSERT_NE(item->producer, nullptr) << c.producer;
            EXPECT_EQ(item->producer->unit != nullptr, c.standing) << c.producer;
            items.push_back(item);
            records.push_back(item->producer);
        }
        ASSERT_FALSE(items.empty()) << c.producer;

        // Replaces the plan with one that has no goals, after which nothing should own the old
        // items.
        Producer::update({}, {});
        // If an item and its producer record owned each other, both would outlive the plan and one
        // of these checks would fail.
        for (const auto &item : items) EXPECT_TRUE(item.expired()) << c.producer;
        for (const auto &record : records) EXPECT_TRUE(record.expired()) << c.producer;
    }
}

// A prerequisite that is being built already counts from the soonest of its pending buildings; the
// producer gathers those completions with each frame's timelines, so they follow the builder's list.
TEST_F(ProducerGame, PendingCompletionsFollowTheBuildersListFromFrameToFrame)
{
    g.game.player(0).minerals = 1000;
    g.run(5);
    const auto workers = g.workers();
    // Each of the two Pylons gets its own builder.
    ASSERT_GE(workers.size(), 2u);
    // Works out the expected value straight from the builder's list. The first building always
    // beats INT_MAX, and an empty list leaves the result without a value.
    const auto soonest = [](UnitType type)
    {
        std::optional<int> best;
        for (const Building *building : Builder::pendingBuildingsOfType(type))
            best = std::min(best.value_or(INT_MAX), building->framesUntilComplete());
        return best;
    };

    Builder::build(UnitTypes::Protoss_Pylon, 20, 21, workers[0], currentFrame + 400);
    Builder::build(UnitTypes::Protoss_Pylon, 24, 21, workers[1], currentFrame + 150);
    ASSERT_EQ(Builder::pendingBuildingsOfType(UnitTypes::Protoss_Pylon).size(), 2u);
    // The completions are gathered during an update, so changes to the builder's list show only
    // after the next one.
    Producer::update({}, {});
    ASSERT_TRUE(soonest(UnitTypes::Protoss_Pylon));
    EXPECT_EQ(Producer::soonestPendingCompletion(UnitTypes::Protoss_Pylon), soonest(UnitTypes::Protoss_Pylon));
    // The later Pylon does not start for 400 frames, so a value below build time + 400 must come
    // from the one due at 150.
    EXPECT_LT(*Producer::soonestPendingCompletion(UnitTypes::Protoss_Pylon), UnitTypes::Protoss_Pylon.buildTime() + 400)
        << "the sooner of the two";
    EXPECT_EQ(Producer::soonestPendingCompletion(UnitTypes::Protoss_Gateway), std::nullopt);

    // The sooner one goes: the next frame's plan counts from the other.
    Builder::cancel(24, 21);
    ASSERT_EQ(Builder::pendingBuildingsOfType(UnitTypes::Protoss_Pylon).size(), 1u);
    Producer::update({}, {});
    EXPECT_EQ(Producer::soonestPendingCompletion(UnitTypes::Protoss_Pylon), soonest(UnitTypes::Protoss_Pylon));
    // Only the Pylon due at 400 is left, so the value can no longer lie below this bound. An
    // answer kept from the last update would.
    EXPECT_GE(*Producer::soonestPendingCompletion(UnitTypes::Protoss_Pylon), UnitTypes::Protoss_Pylon.buildTime() + 400);

    Builder::cancel(20, 21);
    Producer::update({}, {});
    // With the list empty the answer is no value at all, which keeps "nothing pending" apart from
    // a completion at frame 0.
    EXPECT_EQ(Producer::soonestPendingCompletion(UnitTypes::Protoss_Pylon), std::nullopt);
}
