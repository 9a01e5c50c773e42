#pragma once

// A host game with four bases for the engines' play management: our main at the top left, the
// enemy's at the bottom right, and two free bases on the other corners.
#include "SquadTestSupport.h"

#include "combat/General.h"
#include "combat/UnitCluster.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "plays/PlayItem.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <algorithm>
#include <typeinfo>
#include <memory>
#include <vector>

// The play is exactly a T, not a subclass of it.
template <class T> bool isExactly(const PlayItem *play) { return play && typeid(*play) == typeid(T); }

class PlayManagementTest : public SquadHostTest
{
protected:
    static constexpr BWAPI::TilePosition topRight{52, 8};
    static constexpr BWAPI::TilePosition bottomLeft{8, 52};

    host::MapData makeMap() override
    {
        using Side = host::MapBuilder::Side;
        return host::MapBuilder(64, 64)
            .name("Corners")
            .room(0, 0, 64, 64)
            .startLocation(ourStart)
            .base(ourStart, Side::Left, Side::Top)
            .startLocation(enemyStart)
            .base(enemyStart, Side::Right, Side::Bottom)
            .base(topRight, Side::Right, Side::Top)
            .base(bottomLeft, Side::Left, Side::Bottom)
            .build();
    }

    void SetUp() override
    {
        SquadHostTest::SetUp();
        currentFrame = 5000;
        // No naturals: each test says which base plays that part.
        Map::getPlayerBases(BWAPI::BroodwarPtr->self()).natural = nullptr;
        Map::getPlayerBases(BWAPI::BroodwarPtr->enemy()).natural = nullptr;
    }
    void TearDown() override
    {
        currentFrame = 0;
        SquadHostTest::TearDown();
    }

    Base *baseAt(BWAPI::TilePosition tile)
    {
        for (Base *base : Map::bases)
            if (base->depotTile == tile) return base;
        return nullptr;
    }
    // The enemy's depot stands at the base since the given frame.
    void enemyOwns(Base *base, int since)
    {
        Map::setBaseOwner(base, BWAPI::BroodwarPtr->enemy(), theirs(BWAPI::UnitTypes::Zerg_Hatchery, base->centre));
        base->ownedSince = since;
    }
    // A unit of the enemy's standing at the base and counted there.
    std::shared_ptr<UnitImpl> enemyAt(Base *base, BWAPI::UnitType type, BWAPI::Position offset = {0, 0})
    {
        auto unit = theirs(type, base->centre + offset);
        Units::basesAndEnemyUnits[base].insert(unit);
        Units::enemyUnitsToBase[unit] = base;
        return unit;
    }
    // A squad's units as one cluster, made its vanguard, doing `activity` since `since`.
    void giveVanguard(UnitSquad &squad, BWAPI::Position at, int units, UnitCluster::Activity activity, int since)
    {
        for (int i = 0; i < units; ++i) squad.addUnit(mine(BWAPI::UnitTypes::Protoss_Zealot, at + BWAPI::Position(12 * i, 0)));
        squad.vanguardCluster = *squad.clusters.begin();
        squad.vanguardCluster->center = at;
        squad.vanguardCluster->vanguard = *squad.vanguardCluster->units.begin();
        squad.vanguardCluster->activity = activity;
        squad.vanguardCluster->lastActivityChange = since;
    }

    // A Probe of ours with no job yet, which the economy may hand out.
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
        return worker;
    }

    template <class T> T *find(const std::vector<std::shared_ptr<PlayItem>> &plays)
    {
        for (const auto &play : plays)
            if (auto *p = dynamic_cast<T *>(play.get())) return p;
        return nullptr;
    }
    std::vector<std::string> labels(const std::vector<std::shared_ptr<PlayItem>> &plays)
    {
        std::vector<std::string> result;
        for (const auto &play : plays) result.push_back(play->label);
        return result;
    }
};
