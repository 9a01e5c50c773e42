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

    const int back = base.s.framesUntil([&] { return !probe.carryingMinerals; }, 400);
    ASSERT_GT(back, 0);
    EXPECT_EQ(game.player(0).minerals, 50 + 8);
    EXPECT_EQ(game.player(0).gatheredMinerals, 8);
    EXPECT_EQ(probe.order, O::MoveToMinerals);

    // Walking back: the gap between the depot's and the field's edges less the Probe's own width, at
    // the Probe's top speed, with a few frames of acceleration and braking.
    const double gap = edgeGap(*base.nexus, field) - 23;
    const double cruise = gap / UT::Protoss_Probe.topSpeed();
    EXPECT_NEAR(back, cruise, 14.0) << "gap " << gap;
}
