/*
 * Checks the bookkeeping of the Units registry against a simulated game. Tests usually change host
 * units directly, let the game refresh its views, run one or more passes and then read the
 * registry's containers: records by id, lists of own and enemy units, enemy records by type, enemy
 * timings, and resources by tile. The registry is global state, which the fixture sets up afresh
 * around each test. A host unit edited by hand needs a refresh before the next pass, while the
 * create helper refreshes by itself. Many expectations compare several containers, because one
 * unit is filed in more than one of them.
 */
#include "RegistryTestSupport.h"

#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "shell/FrameCounter.h"
#include "units/MyCannon.h"
#include "units/MyCarrier.h"
#include "units/MyCorsair.h"
#include "units/MyDragoon.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    // Takes the host fixture's default enemy, for which a Hatchery is seeded as the enemy main.
    class RegistryTest : public RegistryHostTest
    {
    };

    // Plays against a Random enemy, so the race is unknown when the registry is set up.
    class RandomEnemyRegistryTest : public RegistryHostTest
    {
    protected:
        RandomEnemyRegistryTest() : RegistryHostTest(Races::Random) {}
    };

    // Plays against a Protoss enemy, whose base has no creep to give its owner away.
    class ProtossEnemyRegistryTest : public RegistryHostTest
    {
    protected:
        ProtossEnemyRegistryTest() : RegistryHostTest(Races::Protoss) {}
    };

    // Pixel 1024 is tile 32 on both axes, the centre of the 64 x 64 tile room, which leaves space
    // for the offsets the tests add to it.
    const Position middle(1024, 1024);

    // Asks with contains, so that looking for an absent id adds no entry to the map being checked.
    bool isMine(int id) { return Units::unitIdToMyUnit.contains(id); }
    bool isEnemy(int id) { return Units::unitIdToEnemyUnit.contains(id); }

    // Searches the list of one type by id, so a record left behind under an old type is found even
    // when the id map already holds its successor.
    bool filedAsEnemy(UnitType type, int id)
    {
        const auto &units = Units::enemyUnitsByType[type];
        return std::any_of(units.begin(), units.end(), [id](const auto &u) { return u->id == id; });
    }

    // Looks in the list itself, since a unit could be gone from the id map and still be walked
    // over here.
    bool inMyUnits(int id)
    {
        return std::any_of(Units::myUnits.begin(), Units::myUnits.end(), [id](const auto &u) { return u->id == id; });
    }

    bool inEnemyUnits(int id)
    {
        return std::any_of(Units::enemyUnits.begin(), Units::enemyUnits.end(), [id](const auto &u) { return u->id == id; });
    }
}

TEST_F(RegistryTest, EnemyDroneMorphingIntoAHatcheryIsFiledAgainWithoutASecondDroneTiming)
{
    host::HostUnit &drone = create(1, UnitTypes::Zerg_Drone, Position(30 * 32, 40 * 32));
    pass();
    ASSERT_TRUE(filedAsEnemy(UnitTypes::Zerg_Drone, drone.id));
    // Holding the shared pointer keeps the old record alive after the registry lets go of it, so
    // its cleared game unit can be read below.
    const std::shared_ptr<UnitImpl> asDrone = Units::unitIdToEnemyUnit[drone.id];
    const size_t droneTimings = Units::enemyUnitTimings[UnitTypes::Zerg_Drone].size();
    const size_t hatcheryTimings = Units::enemyUnitTimings[UnitTypes::Zerg_Hatchery].size(); // the seeded main

    // The host unit keeps its id and changes type in place, as a morph does, so the registry has
    // to notice the change by comparing types and not by a new id.
    drone.type = UnitTypes::Zerg_Hatchery;
    drone.completed = false;
    drone.remainingBuildTime = 1000;
    game->refresh();
    pass();

    EXPECT_FALSE(filedAsEnemy(UnitTypes::Zerg_Drone, drone.id));
    EXPECT_TRUE(filedAsEnemy(UnitTypes::Zerg_Hatchery, drone.id));
    EXPECT_EQ(Units::unitIdToEnemyUnit[drone.id]->type, UnitTypes::Zerg_Hatchery);
    EXPECT_EQ(asDrone->gameUnit, nullptr); // the Drone's record is gone for its holders
    // The morph must add one Hatchery timing on top of the seeded one and leave the Drone timings
    // alone; filing the unit again must not count as another Drone.
    EXPECT_EQ(Units::enemyUnitTimings[UnitTypes::Zerg_Drone].size(), droneTimings);
    EXPECT_EQ(Units::enemyUnitTimings[UnitTypes::Zerg_Hatchery].size(), hatcheryTimings + 1);
    EXPECT_EQ(Units::enemyUnitCountOfType(UnitTypes::Zerg_Drone), 0);
}

TEST_F(RegistryTest, UnitChangingOwnerMovesBetweenOwnAndEnemyContainersInOneUpdate)
{
    host::HostUnit &zealot = create(0, UnitTypes::Protoss_Zealot, middle);
    pass();
    ASSERT_TRUE(isMine(zealot.id));
    ASSERT_EQ(Units::countCompleted(UnitTypes::Protoss_Zealot), 1);

    // One pass has to do both halves of the move. If the unit were added on one side before it
    // left the other for good, it would be counted for both players.
    zealot.owner = 1; // taken over
    game->refresh();
    pass();
    EXPECT_FALSE(isMine(zealot.id));
    EXPECT_FALSE(inMyUnits(zealot.id));
    EXPECT_EQ(Units::countAll(UnitTypes::Protoss_Zealot), 0);
    EXPECT_TRUE(isEnemy(zealot.id));
    EXPECT_TRUE(inEnemyUnits(zealot.id));
    EXPECT_TRUE(filedAsEnemy(UnitTypes::Protoss_Zealot, zealot.id));

    zealot.owner = 0; // and back
    game->refresh();
    pass();
    EXPECT_TRUE(isMine(zealot.id));
    EXPECT_EQ(Units::countCompleted(UnitTypes::Protoss_Zealot), 1);
    EXPECT_FALSE(isEnemy(zealot.id));
    EXPECT_FALSE(inEnemyUnits(zealot.id));
    EXPECT_FALSE(filedAsEnemy(UnitTypes::Protoss_Zealot, zealot.id));
}

TEST_F(RegistryTest, InterceptorsScarabsAndSpellsAreNeverRegistered)
{
    const UnitType types[] = {UnitTypes::Protoss_Interceptor, UnitTypes::Protoss_Scarab, UnitTypes::Spell_Dark_Swarm,
                              UnitTypes::Spell_Disruption_Web, UnitTypes::Spell_Scanner_Sweep};
    for (UnitType type : types)
        for (int player : {0, 1})
        {
            // The units of earlier rounds stay in the game, so by the end all ten, five types for
            // two players, have been offered to the registry and the lists must still be empty.
            const host::HostUnit &unit = create(player, type, middle + Position(64 * player, 0));
            pass();
            EXPECT_FALSE(isMine(unit.id) || isEnemy(unit.id)) << type << " of player " << player;
            EXPECT_EQ(Units::countAll(type), 0) << type;
            EXPECT_EQ(Units::enemyUnitCountOfType(type), 0) << type;
        }
    EXPECT_TRUE(Units::myUnits.empty());
    EXPECT_TRUE(Units::enemyUnits.empty());
}

TEST_F(RegistryTest, FirstFrameGivesStartingWorkersTheOverridesOrderOnlyWhenAllFourMatch)
{
    // The default override lists x = tile x 32 + 16 + 24 k, y = tile y 32 + 104.
    auto listed = [](int k) { return Position(ourDepotX * 32 + 16 + 24 * k, ourDepotY * 32 + 104); };
    struct Case
    {
        // The two lists run in parallel: entry i of each belongs to the i-th Probe created. With
        // all four matched, a worker on listed position k is expected to be available from k + 1,
        // so 2, 0, 3, 1 gives 3, 1, 4, 2. One worker elsewhere puts all of them back to 1.
        const char *name;
        std::vector<int> listedWorkers; // entry k for each worker; -1 stands elsewhere
        std::vector<int> availableFrom;
    };
    const Case cases[] = {
        {"all four listed, out of order", {2, 0, 3, 1}, {3, 1, 4, 2}},
        {"three listed", {0, 1, 2, -1}, {1, 1, 1, 1}},
    };
    for (const Case &c : cases)
    {
        // The order is given on the first frame, so each case needs a game back at frame 0. This
        // also replaces the host game, and references to units of the previous case must not be
        // used afterwards.
        TearDown();
        SetUp();
        host::HostUnit &nexus = game->createBuilding(0, UnitTypes::Protoss_Nexus, TilePosition(ourDepotX, ourDepotY));
        std::vector<int> ids;
        for (int k : c.listedWorkers)
            ids.push_back(create(0, UnitTypes::Protoss_Probe, k >= 0 ? listed(k) : Position(700, 700)).id);
        pass();
        for (size_t i = 0; i < ids.size(); ++i)
        {
            EXPECT_EQ(Units::unitIdToMyUnit[ids[i]]->availableFrom, c.availableFrom[i]) << c.name << ", worker " << i;
            // The static cast relies on a Probe's record being a MyWorkerImpl, which a later test
            // checks with a dynamic cast.
            const auto worker = std::static_pointer_cast<MyWorkerImpl>(Units::unitIdToMyUnit[ids[i]]);
            EXPECT_EQ(worker->completedPosition, worker->position) << c.name;
        }
        EXPECT_EQ(Units::unitIdToMyUnit[nexus.id]->availableFrom, 0) << c.name;
    }
}

TEST_F(RegistryTest, MinedOutFieldIsRemovedOnlyAfterTwoConsecutiveFramesSeenEmpty)
{
    ASSERT_FALSE(Units::resourcesByTile.empty());
    // The binding copies the map entry, so the tile and the shared pointer to the field stay valid
    // after the registry erases the entry.
    const auto [tile, field] = *std::find_if(Units::resourcesByTile.begin(), Units::resourcesByTile.end(),
                                             [](const auto &entry) { return entry.second->isMinerals; });
    host::HostUnit &fieldUnit = game->unit(field->id);
    host::HostUnit &probe = create(0, UnitTypes::Protoss_Probe, Position(1500, 1500));
    pass();
    const auto worker = std::static_pointer_cast<MyWorkerImpl>(Units::unitIdToMyUnit[probe.id]);
    // The assignment is written by hand in both directions, worker to field and field to workers,
    // so that removing the field has to clear both maps.
    Workers::workerMineralPatch[worker] = field;
    Workers::mineralPatchWorkers[field].insert(worker);

    game->unrevealAll(0);
    game->killUnit(fieldUnit);
    pass(); // gone, but not in sight
    // A mineral field is two tiles wide, and both must be in sight before its absence counts as
    // seen.
    game->revealTile(0, tile);
    game->revealTile(0, TilePosition(tile.x + 1, tile.y));
    pass(); // seen empty once
    EXPECT_EQ(Units::resourceAt(tile), field);
    EXPECT_FALSE(field->depleted);

    pass(); // seen empty on the next frame too
    EXPECT_EQ(Units::resourceAt(tile), nullptr);
    EXPECT_TRUE(field->depleted);
    EXPECT_EQ(field->amount, 0);
    EXPECT_FALSE(Workers::workerMineralPatch.contains(worker));
    EXPECT_FALSE(Workers::mineralPatchWorkers.contains(field));
}

TEST_F(RegistryTest, FieldWithOnlyOneOfItsTilesInSightIsKept)
{
    const auto [tile, field] = *std::find_if(Units::resourcesByTile.begin(), Units::resourcesByTile.end(),
                                             [](const auto &entry) { return entry.second->isMinerals; });
    game->unrevealAll(0);
    game->killUnit(game->unit(field->id));
    game->revealTile(0, tile);
    // Three passes are one more than the two that remove a field in full view, so the hidden right
    // tile is what keeps it.
    pass(3);
    EXPECT_EQ(Units::resourceAt(tile), field);
}

TEST_F(RegistryTest, OwnUnitWhoseTypeChangesIsCountedUnderItsNewType)
{
    host::HostUnit &templar = create(0, UnitTypes::Protoss_High_Templar, middle);
    pass();
    ASSERT_EQ(Units::countAll(UnitTypes::Protoss_High_Templar), 1);

    // The type changes under the same id, so the count must leave the old type in the same pass in
    // which it reaches the new one, still as an incomplete unit.
    templar.type = UnitTypes::Protoss_Archon; // the merge keeps one of the two units
    templar.completed = false;
    templar.remainingBuildTime = 300;
    game->refresh();
    pass();
    EXPECT_EQ(Units::countAll(UnitTypes::Protoss_High_Templar), 0);
    EXPECT_EQ(Units::countAll(UnitTypes::Protoss_Archon), 1);
    EXPECT_EQ(Units::countCompleted(UnitTypes::Protoss_Archon), 0);

    templar.completed = true;
    templar.remainingBuildTime = 0;
    game->refresh();
    pass();
    EXPECT_EQ(Units::countCompleted(UnitTypes::Protoss_Archon), 1);
    EXPECT_EQ(Units::countAll(UnitTypes::Protoss_Archon), 1);

    game->killUnit(templar);
    // The destroy event is delivered by hand and no pass follows, so the count has to drop inside
    // the call, and under the type the unit has now.
    Units::onUnitDestroy(view(templar));
    EXPECT_EQ(Units::countAll(UnitTypes::Protoss_Archon), 0);
    EXPECT_EQ(Units::countAll(UnitTypes::Protoss_High_Templar), 0);
    EXPECT_TRUE(Units::myUnits.empty());
}

TEST_F(RegistryTest, EnemyBuildingSeenGoneIsDeadUnlessItCanLiftOff)
{
    pass(2);
    host::HostUnit &barracks = game->createBuilding(1, UnitTypes::Terran_Barracks, TilePosition(30, 30));
    host::HostUnit &pool = game->createBuilding(1, UnitTypes::Zerg_Spawning_Pool, TilePosition(36, 30));
    game->refresh();
    pass();
    ASSERT_TRUE(isEnemy(barracks.id) && isEnemy(pool.id));

    game->killUnit(barracks);
    game->killUnit(pool); // no destroy event reaches the registry
    pass(3);
    // A Barracks may have flown off, so its record survives, marked as not being where it was last
    // seen. A Spawning Pool cannot move, so an empty spot means it is dead.
    EXPECT_TRUE(isEnemy(barracks.id));
    EXPECT_FALSE(Units::unitIdToEnemyUnit[barracks.id]->presentAtPosition);
    EXPECT_FALSE(isEnemy(pool.id));
    EXPECT_FALSE(inEnemyUnits(pool.id));
}

TEST_F(RegistryTest, EnemyStartingDepotIsSeededAndNeverSeenTypesCountZero)
{
    EXPECT_TRUE(Units::hasSeenEnemyType(UnitTypes::Zerg_Hatchery));
    EXPECT_FALSE(Units::hasSeenEnemyType(UnitTypes::Protoss_Nexus));
    EXPECT_EQ(Units::countAll(UnitTypes::Protoss_Carrier), 0);
    EXPECT_EQ(Units::countCompleted(UnitTypes::Protoss_Carrier), 0);
    EXPECT_EQ(Units::enemyUnitCountOfType(UnitTypes::Zerg_Mutalisk), 0);
    EXPECT_TRUE(Units::enemyUnitsAtBase(nullptr).empty());
}

TEST_F(RandomEnemyRegistryTest, EveryDepotIsSeededAgainstAnUnknownRace)
{
    for (UnitType depot : {UnitTypes::Protoss_Nexus, UnitTypes::Terran_Command_Center, UnitTypes::Zerg_Hatchery})
    {
        ASSERT_EQ(Units::enemyUnitTimings[depot].size(), 1u) << depot;
        EXPECT_EQ(Units::enemyUnitTimings[depot][0].startFrame, 0);
        // The largest int stands in seenFrame until a depot is sighted, while startFrame is 0 from
        // the outset.
        EXPECT_EQ(Units::enemyUnitTimings[depot][0].seenFrame, 2147483647);
    }
}

TEST_F(RegistryTest, EnemyMainDepotSightingOnlyDatesTheSeededTiming)
{
    game->unrevealAll(0);
    pass(5);
    const host::HostUnit &hatchery = game->createBuilding(1, UnitTypes::Zerg_Hatchery, TilePosition(enemyDepotX, enemyDepotY));
    game->revealAll(0);
    game->refresh();
    pass();
    ASSERT_TRUE(isEnemy(hatchery.id));
    ASSERT_EQ(Units::enemyUnitTimings[UnitTypes::Zerg_Hatchery].size(), 1u);
    EXPECT_EQ(Units::enemyUnitTimings[UnitTypes::Zerg_Hatchery][0].startFrame, 0);
    // The five passes out of sight cover frames 0 to 4, so the sighting falls in the pass of frame
    // 5. The size of 1 above shows that the seeded entry was dated and no second one added.
    EXPECT_EQ(Units::enemyUnitTimings[UnitTypes::Zerg_Hatchery][0].seenFrame, 5);
}

TEST_F(RegistryTest, ResourcesAreFiledByTopLeftTileAndRefineriesLinked)
{
    size_t minerals = 0, geysers = 0;
    for (const auto &[tile, resource] : Units::resourcesByTile)
    {
        EXPECT_EQ(tile, resource->tile);
        (resource->isMinerals ? minerals : geysers) += 1;
    }
    // The map has three bases, so this comes to eight fields and one geyser for each on average.
    EXPECT_EQ(minerals, 24u);
    EXPECT_EQ(geysers, 3u);

    const auto geyser = std::find_if(Units::resourcesByTile.begin(), Units::resourcesByTile.end(),
                                     [](const auto &entry) { return !entry.second->isMinerals; })->second;
    game->killUnit(game->unit(geyser->id)); // the geyser turns into the refinery
    host::HostUnit &assimilator = game->createBuilding(0, UnitTypes::Protoss_Assimilator, geyser->tile);
    // The amount is set on the refinery, not the geyser, so finding 4321 on the geyser's record
    // proves that it is read through the link.
    assimilator.resources = 4321;
    game->refresh();
    pass();
    ASSERT_NE(geyser->refinery, nullptr);
    EXPECT_EQ(geyser->refinery->id, assimilator.id);
    EXPECT_EQ(geyser->amount, 4321);
    EXPECT_EQ(Units::myRefineryGeysers(), std::vector<std::shared_ptr<ResourceImpl>>{geyser});
}

TEST_F(RegistryTest, PendingMovesAreCarriedOutInCreationOrder)
{
    std::vector<int> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(create(0, UnitTypes::Protoss_Zealot, middle + Position(40 * i, 0)).id);
    pass();
    // Drops whatever the pass itself ordered, so that the commands read below come from
    // issueOrders.
    game->clearCommands();
    for (const auto &unit : Units::myUnits) unit->moveTo(unit->position + Position(0, 200));
    Units::issueOrders();

    std::vector<int> ordered;
    for (const auto &command : game->commands())
        if (command.command.type == UnitCommandTypes::Move && command.unit) ordered.push_back(command.unit->id);
    EXPECT_EQ(ordered, ids);
}

TEST_F(RegistryTest, OwnUnitsWithTheirOwnMicroGetTheirRecordType)
{
    const host::HostUnit &dragoon = create(0, UnitTypes::Protoss_Dragoon, middle);
    const host::HostUnit &corsair = create(0, UnitTypes::Protoss_Corsair, middle + Position(64, 0));
    const host::HostUnit &carrier = create(0, UnitTypes::Protoss_Carrier, middle + Position(128, 0));
    const host::HostUnit &cannon = game->createBuilding(0, UnitTypes::Protoss_Photon_Cannon, TilePosition(20, 40));
    const host::HostUnit &probe = create(0, UnitTypes::Protoss_Probe, middle + Position(0, 64));
    pass();
    // Each dynamic cast gives null if the factory made a plainer record, which the type field
    // alone would not reveal.
    EXPECT_NE(std::dynamic_pointer_cast<MyDragoon>(Units::unitIdToMyUnit[dragoon.id]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MyCorsair>(Units::unitIdToMyUnit[corsair.id]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MyCarrier>(Units::unitIdToMyUnit[carrier.id]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MyCannon>(Units::unitIdToMyUnit[cannon.id]), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MyWorkerImpl>(Units::unitIdToMyUnit[probe.id]), nullptr);
}

// An enemy base keeps its owner while its buildings are out of sight (no creep tells it here); it
// is given up once the last of them is found gone from where it stood.
TEST_F(ProtossEnemyRegistryTest, EnemyBaseStaysOwnedOutOfSightUntilItsBuildingIsFoundGone)
{
    // Map::update goes first in each frame, so it works on what the previous pass left in the
    // registry.
    const auto passWithMap = [this](int count) {
        for (int i = 0; i < count; ++i)
        {
            Map::update();
            pass();
        }
    };
    host::HostUnit &nexus = game->createBuilding(1, UnitTypes::Protoss_Nexus, TilePosition(enemyDepotX, enemyDepotY));
    game->refresh();
    passWithMap(2);
    // The centre of the depot: a Nexus covers 4 x 3 tiles, 128 x 96 pixels, and half of that is 64
    // and 48.
    Base *base = Map::baseNear(enemyDepotX * 32 + 64, enemyDepotY * 32 + 48);
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->owner, enemy());
    ASSERT_NE(base->lastScouted, -1);

    game->unrevealAll(0);
    game->refresh();
    passWithMap(100);   // several of the periodic ownership checks
    EXPECT_EQ(base->owner, enemy());
    EXPECT_EQ(Map::getPlayerBases(enemy()).currentMain, base);

    // The building dies while hidden, so the registry learns of it when the spot comes back into
    // view, and ownership has to follow from that.
    game->killUnit(nexus);
    game->revealAll(0);
    game->refresh();
    passWithMap(3);
    EXPECT_EQ(base->owner, nullptr);
}
