#include "Scenario.h"

#include "../TestMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace O = BWAPI::Orders;

namespace
{
    // Pixels between two units' boxes.
    double edgeGap(const HostUnit &a, const HostUnit &b)
    {
        const int gapX = std::max({0, b.position.x - b.type.dimensionLeft() - (a.position.x + a.type.dimensionRight()), a.position.x - a.type.dimensionLeft() - (b.position.x + b.type.dimensionRight())});
        const int gapY = std::max({0, b.position.y - b.type.dimensionUp() - (a.position.y + a.type.dimensionDown()), a.position.y - a.type.dimensionUp() - (b.position.y + b.type.dimensionDown())});
        return std::sqrt(double(gapX * gapX + gapY * gapY));
    }

    HostUnit &nearestField(HostGame &game, BWAPI::Position from)
    {
        HostUnit *best = nullptr;
        for (const HostUnit &u : game.units())
        {
            if (u.alive && u.type.isMineralField() && (!best || from.getDistance(u.position) < from.getDistance(best->position))) best = &game.unit(u.id);
        }
        return *best;
    }

    // A Nexus at the first start location of the two-base map, with `workers` Probes beside it.
    struct MiningBase
    {
        explicit MiningBase(int workers) : s(twoBaseMap())
        {
            nexus = &s.game.createBuilding(0, UT::Protoss_Nexus, s.game.map().startLocations[0]);
            for (int i = 0; i < workers; ++i) probes.push_back(&s.game.createUnit(0, UT::Protoss_Probe, BWAPI::Position(nexus->position.x - 40 + 12 * i, nexus->position.y + 60)));
            s.game.createBuilding(1, UT::Zerg_Hatchery, s.game.map().startLocations[1]);
        }
        Scenario s;
        HostUnit *nexus = nullptr;
        std::vector<HostUnit *> probes;
    };
}

TEST(Mining, OneTripTakesTheMiningTimeAndBringsEightMinerals)
{
    MiningBase base(1);
    HostGame &game = base.s.game;
    HostUnit &probe = *base.probes[0];
    HostUnit &field = nearestField(game, base.nexus->position);
    const int fieldBefore = field.resources;
    ASSERT_TRUE(base.s.view(probe)->gather(base.s.view(0, field)));

    // The order goes out after the latency, then the Probe walks, mines and returns.
    const int walk = base.s.framesUntil([&] { return probe.order == O::MiningMinerals; }, 400);
    ASSERT_GT(walk, 0);
    EXPECT_TRUE(field.beingGathered);
    EXPECT_EQ(probe.orderTimer, 75);
    EXPECT_EQ(probe.orderTarget, &field);
    const int mining = base.s.framesUntil([&] { return probe.carryingMinerals; }, 200);
    EXPECT_EQ(mining, 75);
    EXPECT_EQ(probe.order, O::ReturnMinerals);
    EXPECT_EQ(probe.orderTarget, base.nexus);
    EXPECT_EQ(field.resources, fieldBefore - 8);
    EXPECT_FALSE(field.beingGathered);

    int waitedAtDepot = 0;
    const int back = base.s.framesUntil([&] {
        if (probe.carryingMinerals && !probe.moving) ++waitedAtDepot;
        return !probe.carryingMinerals;
    }, 400);
    ASSERT_GT(back, 0);
    EXPECT_EQ(game.player(0).minerals, 50 + 8);
    EXPECT_EQ(game.player(0).gatheredMinerals, 8);
    EXPECT_EQ(probe.order, O::MoveToMinerals);

    // Walking back: the gap between the depot's and the field's edges less the Probe's own width, at
    // the Probe's top speed, with a few frames of acceleration and braking; then it stands at the
    // depot until its order timer lets it hand over the cargo.
    const double gap = edgeGap(*base.nexus, field) - 23;
    const double cruise = gap / UT::Protoss_Probe.topSpeed();
    EXPECT_NEAR(back - waitedAtDepot, cruise, 14.0) << "gap " << gap;
}

TEST(Mining, AWorkerActsAtItsFieldAndDepotOnlyWhenItsOrderTimerRunsOut)
{
    // Over several trips: mining starts on a frame whose order-timer tick took the timer from 1 to
    // 0 (or a reset frame of the 150-frame cycle drew 0), and cargo is handed over on such a frame.
    MiningBase base(1);
    HostUnit &probe = *base.probes[0];
    HostUnit &field = nearestField(base.s.game, base.nexus->position);
    ASSERT_TRUE(base.s.view(probe)->gather(base.s.view(0, field)));
    int starts = 0, deliveries = 0, waitedAtField = 0, waitedAtDepot = 0;
    BWAPI::Order lastOrder = probe.order;
    int lastTimer = probe.orderTimer;
    bool lastCarrying = false;
    for (int f = 0; f < 1200; ++f)
    {
        base.s.game.advanceFrame();
        const int frame = base.s.game.frame();
        const bool resetFrame = frame >= 8 && (frame - 8) % 150 == 0;
        if (probe.order == O::MiningMinerals && lastOrder != O::MiningMinerals)
        {
            ++starts;
            EXPECT_TRUE(lastTimer == 1 || resetFrame) << "frame " << frame << ", timer was " << lastTimer;
        }
        if (lastCarrying && !probe.carryingMinerals)
        {
            ++deliveries;
            EXPECT_EQ(probe.orderTimer, 0) << "frame " << frame;
        }
        if (!probe.moving && probe.order == O::MoveToMinerals) ++waitedAtField;
        if (!probe.moving && probe.order == O::ReturnMinerals) ++waitedAtDepot;
        lastOrder = probe.order;
        lastTimer = probe.orderTimer;
        lastCarrying = probe.carryingMinerals;
    }
    EXPECT_GE(starts, 6);
    EXPECT_GE(deliveries, 6);
    // Standing still beside the field or the depot, waiting for the order moment: up to 8 frames
    // a time, more when a reset of the cycle falls in the wait.
    EXPECT_GT(waitedAtField + waitedAtDepot, 0);
    EXPECT_LE(waitedAtField, starts * 17);
    EXPECT_LE(waitedAtDepot, deliveries * 17);
}

TEST(Mining, OneFieldServesOneMinerAtATime)
{
    MiningBase base(2);
    HostUnit &field = nearestField(base.s.game, base.nexus->position);
    for (HostUnit *p : base.probes) ASSERT_TRUE(base.s.view(*p)->gather(base.s.view(0, field)));
    HostUnit &first = *base.probes[0];
    HostUnit &second = *base.probes[1];
    ASSERT_GT(base.s.framesUntil([&] { return first.order == O::MiningMinerals || second.order == O::MiningMinerals; }, 400), 0);
    HostUnit &miner = first.order == O::MiningMinerals ? first : second;
    HostUnit &other = &miner == &first ? second : first;
    ASSERT_GT(base.s.framesUntil([&] { return other.order == O::WaitForMinerals; }, 100), 0);
    // The waiting Probe starts the moment the field is free, never alongside.
    const int wait = base.s.framesUntil([&] {
        EXPECT_FALSE(other.order == O::MiningMinerals && miner.order == O::MiningMinerals);
        return other.order == O::MiningMinerals;
    }, 200);
    ASSERT_GT(wait, 0);
    EXPECT_TRUE(miner.carryingMinerals);
    EXPECT_EQ(other.orderTimer, 75);
}

TEST(Mining, IncomeOfOneBaseOver3000Frames)
{
    // Eight Probes, one per field: each trip is the walk out, 75 frames of mining and the walk back,
    // bringing 8 minerals, and at the field and at the depot a wait for the order moment of 4 frames
    // on average (0 to 8). A walk is the gap at top speed and about 11 frames more: accelerating,
    // braking within the halt distance, and the frame in which the worker finds it has arrived.
    // Expected income from each field's own trip time.
    MiningBase base(8);
    HostGame &game = base.s.game;
    std::vector<HostUnit *> fields;
    for (const HostUnit &u : game.units())
        if (u.type.isMineralField() && u.position.getDistance(base.nexus->position) < 320) fields.push_back(&game.unit(u.id));
    ASSERT_EQ(fields.size(), 8u);
    double expected = 0;
    for (std::size_t i = 0; i < 8; ++i)
    {
        ASSERT_TRUE(base.s.view(*base.probes[i])->gather(base.s.view(0, *fields[i])));
        const double walk = (edgeGap(*base.nexus, *fields[i]) - 23) / UT::Protoss_Probe.topSpeed() + 11;
        const double trip = 2 * walk + 75 + 2 * 4;
        const double firstArrival = 2 + edgeGap(*base.probes[i], *fields[i]) / UT::Protoss_Probe.topSpeed() + 4 + 75 + walk + 4;
        expected += 8 * (1 + std::floor((3000 - firstArrival) / trip));
    }
    game.advanceFrames(3000);
    EXPECT_NEAR(game.player(0).gatheredMinerals, expected, expected * 0.08);
    EXPECT_EQ(game.player(0).minerals, 50 + game.player(0).gatheredMinerals);
}

TEST(Mining, GasFromAFinishedRefineryGoesToTheNearestFinishedDepot)
{
    MiningBase base(1);
    HostGame &game = base.s.game;
    HostUnit *geyser = nullptr;
    for (const HostUnit &u : game.units())
        if (u.type == UT::Resource_Vespene_Geyser && u.position.getDistance(base.nexus->position) < 400) geyser = &game.unit(u.id);
    ASSERT_NE(geyser, nullptr);
    HostUnit &probe = *base.probes[0];
    // A refinery still warping cannot be mined.
    HostUnit &refinery = game.createBuilding(0, UT::Protoss_Assimilator, geyser->tilePosition());
    geyser->alive = false;
    refinery.resources = 5000;
    refinery.completed = false;
    EXPECT_FALSE(base.s.view(probe)->gather(base.s.view(refinery)));
    refinery.completed = true;
    // A closer depot that is not finished is passed over for the finished one.
    HostUnit &unfinished = game.createBuilding(0, UT::Protoss_Nexus, BWAPI::TilePosition(refinery.tilePosition().x - 4, refinery.tilePosition().y));
    unfinished.completed = false;
    unfinished.remainingBuildTime = 1000;
    ASSERT_TRUE(base.s.view(probe)->gather(base.s.view(refinery)));
    ASSERT_GT(base.s.framesUntil([&] { return probe.order == O::HarvestGas; }, 400), 0)
        << probe.order.getName() << " at " << probe.position.x << "," << probe.position.y << " refinery " << refinery.position.x << "," << refinery.position.y;
    EXPECT_EQ(probe.orderTimer, 37);
    ASSERT_GT(base.s.framesUntil([&] { return probe.carryingGas; }, 100), 0);
    EXPECT_EQ(probe.order, O::ReturnGas);
    EXPECT_EQ(probe.orderTarget, base.nexus);
    EXPECT_EQ(refinery.resources, 5000 - 8);
    ASSERT_GT(base.s.framesUntil([&] { return !probe.carryingGas; }, 400), 0);
    EXPECT_EQ(game.player(0).gas, 8);
    EXPECT_EQ(game.player(0).gatheredGas, 8);
    EXPECT_EQ(probe.order, O::MoveToGas);
}
