/*
 * Sets up a small hosted game, points the BWAPI global at player 0's view of it and keeps the
 * module's global registries in line with it. In the fixture, a test creates a host unit, tracks
 * it to get a record, then steps frames so that game, module clock and records move together. The
 * two world model functions do the wider start and stop for a game the caller owns. Both routes
 * share the same globals, so each start needs its matching stop before the next test.
 */
#include "UnitsTestSupport.h"

#include "host/MapBuilder.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "shell/Geo.h"
#include "shell/FrameCounter.h"
#include "units/MyWorkerImpl.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <algorithm>

void UnitsHostTest::SetUp()
{
    host::MapData map = host::MapBuilder(64, 64).name("Open").room(0, 0, 64, 64).startLocation({4, 4}).startLocation({56, 56}).build();
    std::vector<host::PlayerSetup> players = {{"Us", BWAPI::Races::Protoss, 0}, {"Them", enemyRace, 1}};
    game = std::make_unique<host::HostGame>(std::move(map), players, 3);
    // The registries below are global and find the game through this pointer, so it is set before
    // they are reset.
    BWAPI::BroodwarPtr = game->view(0);
    currentFrame = 0;
    Players::reset();
    Units::initialize();
    game->revealAll(0);
}

void UnitsHostTest::TearDown()
{
    // Tests share the registries, so these are emptied along with the fixture's own references,
    // while the game still exists.
    records.clear();
    Units::initialize();
    Players::reset();
    currentFrame = 0;
    BWAPI::BroodwarPtr = nullptr;
}

// Only makes the unit in the host game; it has no record until track is called.
host::HostUnit &UnitsHostTest::create(int player, BWAPI::UnitType type, BWAPI::Position position)
{
    host::HostUnit &unit = game->createUnit(player, type, position);
    game->refresh();
    return unit;
}

// Call this once per unit: a second call would replace the id entry but leave two records, both
// updated on each step.
std::shared_ptr<UnitImpl> UnitsHostTest::track(host::HostUnit &unit)
{
    // Enemy units also go through player 0's view, so a record knows only what we can see.
    const BWAPI::Unit v = view(unit);
    std::shared_ptr<UnitImpl> record;
    if (unit.owner == 0)
    {
        std::shared_ptr<MyUnitImpl> mine =
            unit.type.isWorker() ? std::make_shared<MyWorkerImpl>(v) : std::make_shared<MyUnitImpl>(v);
        Units::myUnits.push_back(mine);
        Units::unitIdToMyUnit[v->getID()] = mine;
        record = mine;
    }
    else
    {
        record = std::make_shared<UnitImpl>(v);
        Units::enemyUnits.insert(record);
        Units::unitIdToEnemyUnit[v->getID()] = record;
    }
    record->initialize();
    records.push_back(record);
    return record;
}

std::shared_ptr<MyUnitImpl> UnitsHostTest::trackMine(host::HostUnit &unit)
{
    // The cast is unchecked and valid only for units of player 0, since others get a plain
    // UnitImpl.
    return std::static_pointer_cast<MyUnitImpl>(track(unit));
}

void UnitsHostTest::refresh()
{
    for (const auto &record : records)
    {
        // One of our own records whose unit is gone or unseen is left untouched; only other
        // players' records are told they are out of sight.
        if (record->gameUnit->exists() && record->gameUnit->isVisible()) record->update(record->gameUnit);
        else if (record->owner != self()) record->updateNotVisible();
    }
}

void UnitsHostTest::step(int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        game->advanceFrame();
        // Raised before the records update, so they work with the new frame number.
        ++currentFrame;
        refresh();
    }
}

PlayerGrids &UnitsHostTest::ourGrids() { return Players::get(self()); }
PlayerGrids &UnitsHostTest::enemyGrids() { return Players::get(enemy()); }

::testing::AssertionResult gridsAreEmpty(const PlayerGrids &grids)
{
    const std::pair<const char *, const RangeGrid *> all[] = {
        {"groundOccupancy", &grids.groundOccupancy}, {"groundThreat", &grids.groundThreat},
        {"staticGroundThreat", &grids.staticGroundThreat}, {"airThreat", &grids.airThreat},
        {"detection", &grids.detection}, {"siegeTankVicinity", &grids.siegeTankVicinity}};
    for (const auto &[name, grid] : all)
    {
        const auto it = std::find_if(grid->data.begin(), grid->data.end(), [](int v) { return v != 0; });
        if (it != grid->data.end())
        {
            // Cells are stored column by column: with a height of 256, index 515 is walk tile (2,
            // 3). Only the first non-zero cell found is reported.
            const int index = int(it - grid->data.begin());
            return ::testing::AssertionFailure() << name << " holds " << *it << " at walk tile (" << index / grid->height << ", "
                                                 << index % grid->height << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The game is borrowed, so it must stay alive until stopWorldModel has run.
void startWorldModel(host::HostGame &game)
{
    BWAPI::BroodwarPtr = game.view(0);
    game.revealAll(0);
    game.refresh();
    currentFrame = 0;
    Geo::buildOffsetTable();
    Players::reset();
    PathFinding::reset();
    Units::initialize();
    Map::initialize();
    PathFinding::initialize();
}

void stopWorldModel()
{
    Units::initialize();
    Players::reset();
    PathFinding::navGrids.clear();
    BWAPI::BroodwarPtr = nullptr;
    currentFrame = 0;
}
