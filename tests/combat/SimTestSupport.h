#pragma once

#include "SimUnitOfType.h"

#include "combat/CombatSim.h"
#include "combat/CombatSimClock.h"

#include <gtest/gtest.h>

#include <cstdint>

// A 64 x 64 tile battle with a clock that never advances, so only the frame budget ends a run.
class SimFightTest : public ::testing::Test
{
protected:
    static std::int64_t frozenClock() { return 0; }

    void SetUp() override
    {
        CombatSimClock::setSource(&frozenClock);
        CombatSim::buildValueTables();
        battle.resize(64, 64);
    }
    void TearDown() override { CombatSimClock::setSource(nullptr); }

    SimUnit &add(int side, BWAPI::UnitType type, int x, int y)
    {
        battle.place(simUnitOf(type, x, y, nextId++), side);
        return battle.units(side).back();
    }
    SimUnit &unit(int side, int index = 0) { return battle.units(side)[index]; }

    SimBattle battle;
    int nextId = 1;
};
