/*
 * Builds a small hosted game with the module's world model on top and puts units into both, so
 * that squads and clusters can be tested on real unit records. SetUp() and TearDown() bring up and
 * clear the global state around each test. A unit made here exists twice, as a host unit and as a
 * registry record, and updateRecords() carries the host's state into the records. A test that
 * moves a host unit by hand must call it before the records show the move.
 */
#include "SquadTestSupport.h"

#include "UnitsTestSupport.h"

#include "combat/CombatSim.h"
#include "combat/General.h"
#include "host/Dynamics.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "map/PathFinding.h"
#include "placement/BuildingPlacement.h"
#include "shell/Config.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/Players.h"
#include "units/SpecialisedUnits.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

host::MapData SquadHostTest::makeMap()
{
    using Side = host::MapBuilder::Side;
    return host::MapBuilder(64, 64)
        .name("Open")
        .room(0, 0, 64, 64)
        .startLocation(ourStart)
        .base(ourStart, Side::Left, Side::Top)
        .startLocation(enemyStart)
        .base(enemyStart, Side::Right, Side::Bottom)
        .build();
}

void SquadHostTest::SetUp()
{
    game = std::make_unique<host::HostGame>(makeMap(),
                                            std::vector<host::PlayerSetup>{{"Us", BWAPI::Races::Protoss, 0}, {"Them", enemyRace, 1}}, 3);
    host::installDynamics(*game);
    game->createBuilding(0, BWAPI::UnitTypes::Protoss_Nexus, ourStart);
    game->createBuilding(1, BWAPI::UnitTypes::Zerg_Hatchery, enemyStart);
    Config::settings = Config::Settings{};
    // Runs after the start buildings are created, so the model starts on a game that already has
    // both depots.
    startWorldModel(*game);
    BuildingPlacement::initialize();
    CombatSim::initialize();
    General::reset();
    // The bases of the two start buildings belong to their builders from the start.
    for (Base *base : Map::getStartingBases())
    {
        if (base->depotTile == ourStart) Map::setBaseOwner(base, BWAPI::BroodwarPtr->self(), nullptr);
        if (base->depotTile == enemyStart) Map::setBaseOwner(base, BWAPI::BroodwarPtr->enemy(), nullptr);
    }
}

void SquadHostTest::TearDown()
{
    // The records go before the world model stops; the game outlives both, as it is destroyed only
    // with the fixture.
    General::reset();
    records.clear();
    stopWorldModel();
    Config::settings = Config::Settings{};
}

std::shared_ptr<MyUnitImpl> SquadHostTest::mine(BWAPI::UnitType type, BWAPI::Position position)
{
    host::HostUnit &unit = game->createUnit(0, type, position);
    game->refresh();
    const BWAPI::Unit view = game->unitView(0, unit);
    std::shared_ptr<MyUnitImpl> record = makeSpecialisedUnit(view);
    // Types without a class of their own give null and get the plain record.
    if (!record) record = std::make_shared<MyUnitImpl>(view);
    record->initialize();
    Units::myUnits.push_back(record);
    Units::unitIdToMyUnit[view->getID()] = record;
    Units::myCompletedUnitsByType[type].insert(record);
    records.push_back(record);
    return record;
}

std::shared_ptr<UnitImpl> SquadHostTest::theirs(BWAPI::UnitType type, BWAPI::Position position)
{
    host::HostUnit &unit = game->createUnit(1, type, position);
    game->refresh();
    // Player 0's view here too: the record holds the enemy unit as our side sees it.
    const BWAPI::Unit view = game->unitView(0, unit);
    auto record = std::make_shared<UnitImpl>(view);
    record->initialize();
    Units::enemyUnits.insert(record);
    Units::unitIdToEnemyUnit[view->getID()] = record;
    records.push_back(record);
    return record;
}

void SquadHostTest::updateRecords()
{
    game->refresh();
    for (const auto &r : records)
        if (r->gameUnit && r->gameUnit->exists()) r->update(r->gameUnit);
    // A second pass, so that no prediction runs while another record still holds the previous
    // frame's data.
    for (const auto &r : records)
        if (r->gameUnit && r->gameUnit->exists()) r->predictPositions();
}

void SquadHostTest::advance(int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        game->advanceFrame();
        // Keeps the module's frame counter in step with the hosted game, before the records are
        // updated from it.
        ++currentFrame;
        updateRecords();
    }
}

CombatSimResult simResult(int myB, int myA, int enB, int enA, int myUnits)
{
    CombatSimResult r;
    // Taken from the global counter at the time of the call, so set or advance the frame first.
    r.frame = currentFrame;
    r.myValueBefore = myB;
    r.myValueAfter = myA;
    r.enemyValueBefore = enB;
    r.enemyValueAfter = enA;
    r.myUnitCount = myUnits;
    return r;
}
