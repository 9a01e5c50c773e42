/*
 * Checks what a unit record derives from the raw game state: predicted damage, command and
 * completion times, movement, attack ranges, and its entries in the threat grids and walkability
 * map. A test changes a host unit's fields, lets the record see them through step() or update(),
 * and reads the result. Since several estimates depend on what the record saw before, the order of
 * changes and steps is part of each case. The grids, Walkability, Map and Players are shared state
 * outside the record, so some tests look there as well.
 */
#include "UnitsTestSupport.h"

#include "map/Map.h"
#include "map/Walkability.h"
#include "shell/FrameCounter.h"
#include "units/Players.h"

#include <BWAPI/Bullet.h>
#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <numbers>

using namespace BWAPI;

namespace
{
    // Adds nothing to the fixture, but gives these tests a suite name of their own.
    class UnitImplTest : public UnitsHostTest
    {
    };

    // The middle of a map 64 tiles wide (2048 pixels), far enough from the borders for the tests
    // that are not about them.
    const Position here(1024, 1024);
}

TEST_F(UnitImplTest, PredictedHitPointsAndShieldsAfterUpcomingAttacks)
{
    struct Case
    {
        int hitPoints, shields;
        std::vector<int> attacks;
        int predictedHitPoints, predictedShields;
    };
    // In the third case 40 damage meets 25 shields; the remaining 15 come off the 30 hit points
    // and leave 15.
    const Case cases[] = {
        {30, 0, {20, 20}, 0, 0},   // never below 0
        {30, 25, {20}, 30, 5},     // shields take it first
        {30, 25, {20, 20}, 15, 0}, // the rest goes to hit points
        {30, 25, {}, 30, 25},
    };
    for (const Case &c : cases)
    {
        host::HostUnit &unit = create(1, UnitTypes::Protoss_Dragoon, here);
        unit.hitPoints = c.hitPoints;
        unit.shields = c.shields;
        const std::shared_ptr<UnitImpl> record = track(unit);
        // The delay of 100 frames keeps the attacks pending over the single step below.
        for (int damage : c.attacks) record->addUpcomingAttack(nullptr, 100, damage);
        step();
        EXPECT_EQ(record->predictedHitPoints, c.predictedHitPoints) << c.hitPoints << "/" << c.shields;
        EXPECT_EQ(record->predictedShields, c.predictedShields) << c.hitPoints << "/" << c.shields;
        // Predictions are kept apart from the real value, which changes only when the game reports
        // it.
        EXPECT_EQ(record->hitPoints, c.hitPoints);
        // The record and the unit both go before the next case puts its own unit on the same spot.
        records.clear();
        game->killUnit(unit);
    }
}

TEST_F(UnitImplTest, NoPredictionWithin24FramesOfAHeal)
{
    host::HostUnit &marine = create(1, UnitTypes::Terran_Marine, here); // the enemy is Terran
    marine.hitPoints = 20;
    const std::shared_ptr<UnitImpl> record = track(marine);
    // The record has to see 20 first. A heal is recognised only by the hit points rising from one
    // update to the next.
    step();
    marine.hitPoints = 30; // a Medic at work
    step();
    const int healFrame = currentFrame;
    EXPECT_EQ(record->lastHealFrame, healFrame);
    // The long delay makes sure that the entry outlasts the test, so only the heal can hold the
    // prediction back.
    record->addUpcomingAttack(nullptr, 1000, 20);
    // Frame 23 after the heal is the last one without a prediction; from frame 24 on the pending
    // 20 damage counts, giving 30 - 20 = 10.
    step(23);
    EXPECT_EQ(record->predictedHitPoints, 30);
    step();
    EXPECT_EQ(currentFrame, healFrame + 24);
    EXPECT_EQ(record->predictedHitPoints, 10);
}

TEST_F(UnitImplTest, OwnAttackEntriesExpireAfterTheirDelay)
{
    const std::shared_ptr<UnitImpl> record = track(create(1, UnitTypes::Terran_Marine, here));
    const int start = currentFrame;
    // An entry due in 7 frames counts in the first 6 updates after it was added and is dropped in
    // the seventh. The Marine's 40 hit points are predicted as 20 until then. No real damage
    // arrives here, so the prediction returns to 40.
    record->addUpcomingAttack(nullptr, 7, 20);
    for (int frame = start + 1; frame <= start + 6; ++frame)
    {
        step();
        EXPECT_EQ(record->predictedHitPoints, 20) << frame;
    }
    step();
    EXPECT_TRUE(record->upcomingAttacks.empty());
    EXPECT_EQ(record->predictedHitPoints, 40);
}

TEST_F(UnitImplTest, BulletEntryEndsWhenTheBulletReachesItsTarget)
{
    const std::shared_ptr<UnitImpl> record = track(create(1, UnitTypes::Terran_Marine, here));
    host::HostBullet &bullet = game->createBullet(0, BulletTypes::Phase_Disruptor, here - Position(100, 0));
    bullet.targetPosition = here;
    const Bullet view = game->bulletView(0, bullet);
    // The greatest int as expiry frame rules out an end by time, which leaves the bullet as the
    // only thing that can close this entry.
    record->upcomingAttacks.push_back({nullptr, view, view->getID(), 2147483647, 10});
    step();
    EXPECT_EQ(record->predictedHitPoints, 30);
    // Reaching the target position is enough, even though the bullet still exists. Keeping the
    // entry longer would risk counting damage that the hit points already show.
    bullet.position = here; // still in flight, but arrived
    step();
    EXPECT_TRUE(record->upcomingAttacks.empty());
    EXPECT_EQ(record->predictedHitPoints, 40);
}

TEST_F(UnitImplTest, LastCommandFrameInModuleFrames)
{
    host::HostUnit &zealot = create(0, UnitTypes::Protoss_Zealot, here);
    const std::shared_ptr<UnitImpl> record = track(zealot);
    // Sets the two clocks apart: game frame 20 is module frame 10, so a command from game frame 19
    // becomes module frame 9.
    game->advanceFrames(20);
    currentFrame = 10;
    zealot.lastCommandFrame = 19; // the game frame before this one
    record->update(record->gameUnit);
    EXPECT_EQ(record->lastCommandFrame, 9);
    // Taken as new, this would turn into module frame 8 and move the record backwards.
    zealot.lastCommandFrame = 18; // older: not a new command
    record->update(record->gameUnit);
    EXPECT_EQ(record->lastCommandFrame, 9);
}

TEST_F(UnitImplTest, CompletionEstimatesOfBuildings)
{
    const UnitType cannon = UnitTypes::Protoss_Photon_Cannon; // 100 hit points, 750 frames
    currentFrame = 100;
    struct Case
    {
        int player, hitPoints, expected;
    };
    // An enemy building starts at a tenth of its hit points and gains them evenly.
    const Case cases[] = {{1, 100, 100}, {1, 55, 100 + 750 + 71 - 375}, {0, 10, 100 + 750 + 71}};
    for (const Case &c : cases)
    {
        host::HostUnit &unit = create(c.player, cannon, here);
        unit.completed = false;
        unit.hitPoints = c.hitPoints;
        // -1 stands for no estimate yet, and only then is one made.
        int frame = -1;
        estimateCompletionFrame(view(unit), frame);
        EXPECT_EQ(frame, c.expected) << c.player << " " << c.hitPoints;
        // More hit points would give an earlier frame if the estimate were made anew. Once set, it
        // stays until the building is complete.
        unit.hitPoints = 80;
        estimateCompletionFrame(view(unit), frame);
        EXPECT_EQ(frame, c.expected) << "kept";
        unit.completed = true;
        estimateCompletionFrame(view(unit), frame);
        EXPECT_EQ(frame, -1);
    }
}

TEST_F(UnitImplTest, HeadingAndSpeed)
{
    struct Case
    {
        double angle;
        int heading;
    };
    host::HostUnit &zealot = create(0, UnitTypes::Protoss_Zealot, here);
    const std::shared_ptr<UnitImpl> record = track(zealot);
    // Headings divide the circle into 256 steps with 0 pointing up, where the game's angle 0
    // points right. Half a turn from there is 64 + 128 = 192, which wraps to -64 in the signed
    // range, and a quarter turn down gives 128, which wraps to -128.
    for (const Case c : {Case{0.0, 64}, Case{std::numbers::pi, -64}, Case{std::numbers::pi / 2, -128}, Case{-std::numbers::pi / 2, 0}})
    {
        zealot.angle = c.angle;
        record->update(record->gameUnit);
        EXPECT_EQ(record->heading(), c.heading) << c.angle;
    }
    zealot.velocityX = 3;
    zealot.velocityY = 4;
    record->update(record->gameUnit);
    // Speed is in 256ths of a pixel per frame: the velocity (3, 4) has length 5, and 5 * 256 =
    // 1280.
    EXPECT_EQ(record->speed(), 1280);
}

TEST_F(UnitImplTest, InterceptOfStandingApproachingAndFleeingTargets)
{
    const std::shared_ptr<UnitImpl> zealot = track(create(0, UnitTypes::Protoss_Zealot, here)); // top speed 4
    struct Case
    {
        Position at;
        double vx, vy;
        Position expected;
    };
    // Positions::Invalid is the answer where no meeting time comes out, so callers have to test
    // for it before moving there. In the third case the target covers 50 of its 100 pixels in 50
    // frames, which gives the expected point halfway.
    const Case cases[] = {
        {here + Position(100, 0), 0, 0, Positions::Invalid},           // standing still: no meeting time
        {here, 0, 0, Positions::Invalid},                              // on our position: 0 / 0
        {here + Position(100, 0), -1, 0, here + Position(50, 0)},      // coming at us: c / (2 |b|) = 50 frames
        {here + Position(100, 0), 1, 0, Positions::Invalid},           // walking away from a faster mover
    };
    for (const Case &c : cases)
    {
        host::HostUnit &target = create(1, UnitTypes::Terran_Marine, c.at);
        target.velocityX = c.vx;
        target.velocityY = c.vy;
        const std::shared_ptr<UnitImpl> record = track(target);
        EXPECT_EQ(zealot->intercept(record), c.expected) << c.at << " moving " << c.vx;
        game->killUnit(target);
    }
}

TEST_F(UnitImplTest, PredictedPositionsStayOnTheMap)
{
    // Starts at x 2036 with 4 pixels a frame, so the unbounded path would pass the last pixel
    // column, 2047, within a few frames.
    host::HostUnit &zealot = create(0, UnitTypes::Protoss_Zealot, Position(64 * 32 - 12, 1000));
    zealot.angle = 0.0; // heading right, into the map edge
    zealot.velocityX = 4.0;
    game->setLatencyFrames(6);
    const std::shared_ptr<UnitImpl> record = track(zealot);
    step();
    record->predictPositions();
    // The list reaches two frames beyond the latency: 6 + 2 = 8 entries.
    ASSERT_EQ(record->predictedPositions.size(), 8u);
    for (const Position &p : record->predictedPositions)
    {
        EXPECT_LE(p.x, 64 * 32 - 1);
        EXPECT_EQ(p.y, 1000);
    }
    EXPECT_EQ(record->predictedPositions.back().x, 64 * 32 - 1);

    // The accessor clamps: nothing ahead is the current position, beyond the list is its end.
    EXPECT_EQ(record->predictedPosition(0), record->position);
    EXPECT_EQ(record->predictedPosition(-3), record->position);
    EXPECT_EQ(record->predictedPosition(100), record->predictedPositions.back());
    // The list begins one frame ahead, so a position n frames ahead is stored at index n - 1.
    EXPECT_EQ(record->predictedPosition(1), record->predictedPositions.front());
}

TEST_F(UnitImplTest, UnitReturningCompletedEntersTheGridsOnce)
{
    // An enemy Archon still merging when last seen, gone from its spot, seen again completed
    // somewhere else: its threat must be counted once, where it now stands.
    host::HostUnit &archon = create(1, UnitTypes::Protoss_Archon, here);
    archon.completed = false;
    const std::shared_ptr<UnitImpl> record = track(archon);
    step();
    // Hides the whole map, moves the Archon unseen, then shows only its old tile. The record can
    // then learn that the spot is empty, but not where the Archon went.
    game->unrevealAll(0);
    archon.position = Position(300, 300);
    game->revealTile(0, TilePosition(here));
    step(2);
    ASSERT_FALSE(record->presentAtPosition);
    EXPECT_TRUE(gridsAreEmpty(enemyGrids()));

    // Completion and reappearance reach the record in the same update. Each of them is a reason to
    // enter the grids, and only one may do so.
    archon.completed = true;
    game->revealAll(0);
    step();
    EXPECT_TRUE(record->presentAtPosition);
    EXPECT_GT(enemyGrids().groundThreat(300, 300), 0);
    EXPECT_EQ(enemyGrids().groundThreat(here.x, here.y), 0);
    // One removal has to bring the grids back to empty; an Archon entered twice would leave a
    // remainder behind.
    enemyGrids().removeUnit(record->type, record->position.x, record->position.y, true, false, false);
    EXPECT_TRUE(gridsAreEmpty(enemyGrids()));
}

TEST_F(UnitImplTest, BuildingFirstSeenLiftedEntersTheGridsOnLanding)
{
    host::HostUnit &barracks = game->createBuilding(1, UnitTypes::Terran_Barracks, TilePosition(30, 30));
    barracks.lifted = true;
    game->refresh();
    // A building in the air blocks no ground, so the record starts without an entry and has to add
    // one when it sees the landing.
    const std::shared_ptr<UnitImpl> record = track(barracks);
    EXPECT_TRUE(record->flying);
    EXPECT_TRUE(gridsAreEmpty(enemyGrids()));

    barracks.lifted = false;
    step();
    EXPECT_FALSE(record->flying);
    EXPECT_EQ(enemyGrids().groundOccupancy(barracks.position.x, barracks.position.y), 1);

    // Taking off again must remove exactly what the landing added.
    barracks.lifted = true;
    step();
    EXPECT_TRUE(gridsAreEmpty(enemyGrids()));
}

TEST_F(UnitImplTest, LiftOffFreesTheFootprintAndLandingBlocksIt)
{
    // Set before Walkability::initialize(), which works on the map's size. These are statics that
    // outlive the test, so they go back to 0 at its end.
    Map::width = 64;
    Map::height = 64;
    Walkability::initialize();
    host::HostUnit &barracks = game->createBuilding(1, UnitTypes::Terran_Barracks, TilePosition(30, 30));
    game->refresh();
    track(barracks);
    // The registry marks a new building's footprint; here it stands from the start.
    Walkability::setWalkable(false, 30, 30, 4, 3);
    EXPECT_GT(enemyGrids().groundOccupancy(barracks.position.x, barracks.position.y), 0);

    barracks.lifted = true;
    step();
    // The Barracks covers 4 x 3 tiles, so x 30 to 33 and y 30 to 32 all have to become free.
    for (int x = 30; x < 34; ++x)
        for (int y = 30; y < 33; ++y) EXPECT_TRUE(Walkability::isWalkable(x, y)) << x << "," << y;
    EXPECT_TRUE(gridsAreEmpty(enemyGrids()));

    // It lands two tiles to the right.
    barracks.lifted = false;
    // 64 pixels are two tiles, so the new footprint spans x 32 to 35 and overlaps the old one.
    // Tile (30, 31) belonged to the old one only, (32, 31) to both, and (35, 32) is the far corner
    // of the new one.
    barracks.position += Position(64, 0);
    step();
    EXPECT_TRUE(Walkability::isWalkable(30, 31));
    EXPECT_FALSE(Walkability::isWalkable(32, 31));
    EXPECT_FALSE(Walkability::isWalkable(35, 32));
    EXPECT_EQ(enemyGrids().groundOccupancy(barracks.position.x, barracks.position.y), 1);
    Map::width = Map::height = 0;
}

TEST_F(UnitImplTest, RangesAndWhoCanHitWhom)
{
    auto record = [&](int player, UnitType type, Position at, bool lifted = false) {
        host::HostUnit &unit = create(player, type, at);
        // Set before track(), so that the record is flying from its first look at the unit.
        unit.lifted = lifted;
        return track(unit);
    };
    const auto marine = record(1, UnitTypes::Terran_Marine, Position(200, 200));
    const auto wraith = record(1, UnitTypes::Terran_Wraith, Position(300, 200));
    const auto lifted = record(1, UnitTypes::Terran_Barracks, Position(400, 400), true);
    struct Case
    {
        UnitType type;
        // A reference to one of the records above, which have to outlive the table.
        const std::shared_ptr<UnitImpl> &target;
        bool canAttack;
        int range;
    };
    const int gauss = UnitTypes::Terran_Marine.groundWeapon().maxRange();
    const Case cases[] = {
        {UnitTypes::Protoss_Carrier, marine, true, 256},      {UnitTypes::Protoss_Carrier, wraith, true, 256},
        {UnitTypes::Protoss_Reaver, marine, true, 256},       {UnitTypes::Protoss_Reaver, wraith, false, 0},
        {UnitTypes::Terran_Bunker, wraith, true, gauss + 48}, {UnitTypes::Terran_Bunker, marine, true, gauss + 48},
        {UnitTypes::Protoss_Zealot, wraith, false, 0},        {UnitTypes::Protoss_Zealot, lifted, false, 0},
        {UnitTypes::Protoss_Dragoon, wraith, true, 128},      {UnitTypes::Protoss_Dragoon, marine, true, 128},
        {UnitTypes::Terran_Science_Vessel, marine, true, 0},
    };
    for (const Case &c : cases)
    {
        // Attackers stand far away from every target, so canAttack() answers whether the types
        // allow it, not whether the target is in reach.
        const auto attacker = record(c.type == UnitTypes::Terran_Bunker || c.type == UnitTypes::Terran_Science_Vessel ? 1 : 0,
                                     c.type, Position(1200, 1200));
        EXPECT_EQ(attacker->canAttack(c.target), c.canAttack) << c.type << " on " << c.target->type;
        // A range of 0 in the table means that the range is left unchecked, as for pairs that
        // cannot attack and for the Science Vessel.
        if (c.range)
        {
            EXPECT_EQ(attacker->range(c.target), c.range) << c.type << " on " << c.target->type;
        }
    }

    const auto sunken = record(1, UnitTypes::Zerg_Sunken_Colony, Position(1500, 300));
    const auto overlord = record(1, UnitTypes::Zerg_Overlord, Position(1500, 600));
    EXPECT_TRUE(sunken->isStaticGroundDefense());
    EXPECT_FALSE(marine->isStaticGroundDefense());
    EXPECT_FALSE(overlord->isTransport()); // no Ventral Sacs seen
    EXPECT_TRUE(record(1, UnitTypes::Terran_Dropship, Position(1500, 900))->isTransport());
    EXPECT_TRUE(record(1, UnitTypes::Zerg_Lurker, Position(1500, 1200))->canBeInvisible());
    EXPECT_FALSE(wraith->canBeInvisible());
    // Research belongs to the player, so a record made earlier changes its answer at once, without
    // an update.
    Players::setResearched(enemy(), TechTypes::Cloaking_Field);
    EXPECT_TRUE(wraith->canBeInvisible());
    EXPECT_TRUE(Players::upgradeTracker(enemy())->hasResearched(TechTypes::Cloaking_Field));

    // A stasis-locked or undetected target cannot be hit.
    const auto zealot = record(0, UnitTypes::Protoss_Zealot, Position(220, 200));
    // The Zealot stands 20 pixels away and could otherwise hit a Marine. No step runs in between,
    // so the stasis has to show without an update of the record.
    game->unit(marine->id).stasisTimer = 100;
    EXPECT_FALSE(zealot->canAttack(marine));
}
