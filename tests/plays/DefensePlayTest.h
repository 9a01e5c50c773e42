#pragma once

// The defensive and attacking plays on a host game with the world model: our main on high ground
// behind a ramp, our natural and a further base in the open ground below, the enemy's main
// beyond a corridor.
#include "SquadTestSupport.h"

#include "combat/General.h"
#include "economy/Builder.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "strategy/Opponent.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

class DefensePlayTest : public SquadHostTest
{
protected:
    static constexpr BWAPI::TilePosition naturalTile{40, 8};
    static constexpr BWAPI::TilePosition outpostTile{34, 50};

    host::MapData makeMap() override
    {
        using Side = host::MapBuilder::Side;
        return host::MapBuilder(64, 64)
            .name("Defense")
            .room(0, 0, 24, 24, host::GroundLevel::High)
            .ramp(24, 9, 4, 5, host::GroundLevel::Low, host::GroundLevel::High, Side::Left)
            .room(28, 0, 36, 26)
            .corridor({46, 25}, {46, 38}, 4)
            .room(28, 38, 36, 26)
            .startLocation(ourStart)
            .base(ourStart, Side::Left, Side::Top)
            .base(naturalTile, Side::Top, Side::Right)
            .base(outpostTile, Side::Left, Side::Top)
            .startLocation(enemyStart)
            .base(enemyStart, Side::Right, Side::Bottom)
            .build();
    }

    void SetUp() override
    {
        SquadHostTest::SetUp();
        Opponent::history.clear();
        Opponent::gameRecord = nlohmann::json::object();
        Opponent::writtenKeys.clear();
    }
    void TearDown() override
    {
        Builder::reset();
        Workers::reset();
        Opponent::history.clear();
        Opponent::gameRecord = nlohmann::json::object();
        Opponent::writtenKeys.clear();
        SquadHostTest::TearDown();
    }

    Base *baseAt(BWAPI::TilePosition tile)
    {
        for (Base *base : Map::bases)
            if (base->depotTile == tile) return base;
        return nullptr;
    }
    Base *ourMain() { return Map::getMyMain(); }
    BWAPI::Position inOurMain() const { return {12 * 32, 16 * 32}; }
    BWAPI::Position belowTheRamp() const { return {34 * 32, 18 * 32}; }
};
