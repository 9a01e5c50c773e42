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
#include "units/MyWorkerImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

// Our start (8, 8) on high ground, the ramp to the open ground on its right with our natural at
// (40, 8), a corridor down to the enemy's room with its start (52, 52) and a further base at (34, 50).
inline host::MapData defensePlaysMap()
{
    using Side = host::MapBuilder::Side;
    return host::MapBuilder(64, 64)
        .name("Defense")
        .room(0, 0, 24, 24, host::GroundLevel::High)
        .ramp(24, 9, 4, 5, host::GroundLevel::Low, host::GroundLevel::High, Side::Left)
        .room(28, 0, 36, 26)
        .corridor({46, 25}, {46, 38}, 4)
        .room(28, 38, 36, 26)
        .startLocation({8, 8})
        .base({8, 8}, Side::Left, Side::Top)
        .base({40, 8}, Side::Top, Side::Right)
        .base({34, 50}, Side::Left, Side::Top)
        .startLocation({52, 52})
        .base({52, 52}, Side::Right, Side::Bottom)
        .build();
}

class DefensePlayTest : public SquadHostTest
{
protected:
    static constexpr BWAPI::TilePosition naturalTile{40, 8};
    static constexpr BWAPI::TilePosition outpostTile{34, 50};

    host::MapData makeMap() override { return defensePlaysMap(); }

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
    // A Probe of our main, mining as far as the economy knows.
    std::shared_ptr<MyWorkerImpl> probe(BWAPI::Position at)
    {
        host::HostUnit &unit = game->createUnit(0, BWAPI::UnitTypes::Protoss_Probe, at);
        game->refresh();
        auto worker = std::make_shared<MyWorkerImpl>(game->unitView(0, unit));
        worker->initialize();
        Units::myUnits.push_back(worker);
        Units::unitIdToMyUnit[worker->id] = worker;
        Units::myCompletedUnitsByType[BWAPI::UnitTypes::Protoss_Probe].insert(worker);
        records.push_back(worker);
        Workers::workerJob[worker] = WorkerJob::Minerals;
        Workers::workerBase[worker] = ourMain();
        Workers::baseWorkerSet[ourMain()].insert(worker);
        return worker;
    }
    // An enemy building still being warped in, done at the given module frame.
    std::shared_ptr<UnitImpl> unfinished(BWAPI::UnitType type, BWAPI::Position at, int completionFrame)
    {
        auto record = theirs(type, at);
        hostOf(record).completed = false;
        record->completed = false;
        record->estimatedCompletionFrame = completionFrame;
        return record;
    }
    void resetCommandFlags()
    {
        for (const auto &r : records)
            if (auto own = std::dynamic_pointer_cast<MyUnitImpl>(r)) own->commandThisFrame = false;
    }
    // Past games that all ended the same way.
    void historyOf(int games, bool won, const nlohmann::json &extra = nlohmann::json::object())
    {
        for (int i = 0; i < games; ++i)
        {
            nlohmann::json record = extra;
            record["won"] = won;
            Opponent::history.push_back(record);
        }
    }
    BWAPI::Position inOurMain() const { return {12 * 32, 16 * 32}; }
    BWAPI::Position belowTheRamp() const { return {34 * 32, 18 * 32}; }
};
