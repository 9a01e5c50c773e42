/*
 * Drives unit records along routes in a simulated game, first on small maps built in code, then on
 * full maps loaded from folders. start() creates the game, one building per player and the world
 * model, so it comes before mine(), which adds a unit together with its record. frame() then
 * repeats one pass of update, request, orders and game advance, and travel() loops it until
 * arrival. The tests compare the record's route fields, such as chokePath, waypoint and
 * moveTarget, with the last command that reached the game unit, so plan and effect are both
 * checked.
 */
#include "UnitsTestSupport.h"

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "host/MapLoader.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PathFinding.h"
#include "map/Walkability.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"
#include "units/MyWorkerImpl.h"
#include "units/Players.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWEM/Map.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace
{
    using namespace BWAPI;

    // Exposes the stuck check to drive it with chosen frames.
    class ProbeUnit : public MyUnitImpl
    {
    public:
        using MyUnitImpl::MyUnitImpl;
        using MyUnitImpl::stuckCheck;
    };

    // Room A (x 1..23) and room B (x 33..55) joined by a corridor 3 tiles wide along rows 14..16.
    host::MapData twoRooms()
    {
        host::MapBuilder b(56, 32);
        b.room(1, 1, 22, 30).room(33, 1, 22, 30).corridor({23, 15}, {33, 15}, 3).startLocation({3, 3}).startLocation({50, 26});
        return b.build();
    }

    class MovementTest : public testing::Test
    {
    protected:
        void start(host::MapData map)
        {
            game = std::make_unique<host::HostGame>(std::move(map),
                                                    std::vector<host::PlayerSetup>{{"Us", Races::Protoss, 0}, {"Them", Races::Terran, 1}}, 3);
            // The dynamics are installed before units exist; the travel tests depend on units
            // really moving when the game advances.
            host::installDynamics(*game);
            // A building each keeps the game from ending at once.
            const auto starts = game->map().startLocations;
            // Start location 0 goes to player 0 and location 1 to player 1; at() throws if the map
            // has fewer than two.
            game->createBuilding(0, UnitTypes::Protoss_Nexus, starts.at(0));
            game->createBuilding(1, UnitTypes::Terran_Command_Center, starts.at(1));
            // Comes last, so that the world model starts on a game that already holds both
            // buildings.
            startWorldModel(*game);
        }
        void TearDown() override
        {
            // Runs before the fixture's members are destroyed, so the world model is stopped while
            // the game still exists.
            stopWorldModel();
        }

        // T selects the record class, so a test can ask for ProbeUnit or MyWorkerImpl. The record
        // is put into Units::myUnits by hand, and frame() later updates just the record it is
        // given.
        template <class T = MyUnitImpl> std::shared_ptr<T> mine(UnitType type, Position p)
        {
            host::HostUnit &u = game->createUnit(0, type, p);
            game->refresh();
            auto record = std::make_shared<T>(game->unitView(0, u));
            record->initialize();
            Units::myUnits.push_back(record);
            return record;
        }

        // One pass: the record updates, takes the request and carries it out; the game advances.
        void frame(MyUnitImpl &unit, std::optional<Position> request)
        {
            // The update has to precede the request: it opens the new frame, and a request made
            // before it would be dropped as left over from the last one.
            unit.update(unit.gameUnit);
            // With no request the record is left to continue whatever route it already holds.
            if (request) unit.moveTo(*request);
            unit.issueMoveOrders();
            game->advanceFrame();
            game->refresh();
            // Counted by hand so that the frame number used by the records advances together with
            // the game.
            ++currentFrame;
        }

        // Frames until the unit is within `near` pixels of the target, or -1 after `limit` frames.
        int travel(MyUnitImpl &unit, Position target, int limit, int near = 48)
        {
            // The distance is tested before each pass, so a unit already close gives 0. The
            // position reached by the very last pass is not tested: with a limit of 2, the checks
            // happen after 0 and 1 passes.
            for (int f = 0; f < limit; ++f)
            {
                if (unit.gameUnit->getPosition().getApproxDistance(target) <= near) return f;
                frame(unit, target);
            }
            return -1;
        }

        std::unique_ptr<host::HostGame> game;
    };
}

TEST_F(MovementTest, GroundUnitCrossesTheChokeInAboutItsPathTime)
{
    start(twoRooms());
    auto dragoon = mine(UnitTypes::Protoss_Dragoon, {300, 500});
    // Both ends lie at y 500, which is tile row 15 (500 / 32), inside the corridor's rows 14 to
    // 16, so the way through is nearly straight.
    const Position target(48 * 32, 500);
    const int distance = PathFinding::getGroundDistance(300, 500, target.x, target.y, UnitTypes::Protoss_Dragoon);
    ASSERT_GT(distance, 0);
    frame(*dragoon, target);
    EXPECT_EQ(dragoon->moveTarget, target);
    ASSERT_FALSE(dragoon->chokePath.empty());
    // Kept as a pointer, so the later comparison asks for the very same choke and not just an
    // equal one.
    const auto *firstChoke = dragoon->chokePath.front();
    // The same request every frame keeps the route: the choke stays until it is passed.
    frame(*dragoon, target);
    EXPECT_EQ(dragoon->chokePath.front(), firstChoke);
    const int frames = travel(*dragoon, target, 2000);
    ASSERT_GE(frames, 0);
    const double expected = distance / UnitTypes::Protoss_Dragoon.topSpeed();
    // The slack covers acceleration and turning: if 250 frames are expected, the trip must take
    // fewer than 250 * 1.3 + 30 = 355.
    EXPECT_LT(frames, expected * 1.3 + 30) << "expected about " << expected;
    // Chokes leave the path as they are passed, so an empty path at arrival shows that the
    // crossing was noticed.
    EXPECT_TRUE(dragoon->chokePath.empty());
}

TEST_F(MovementTest, FlyersAndDirectRequestsGoStraight)
{
    start(twoRooms());
    auto shuttle = mine(UnitTypes::Protoss_Shuttle, {300, 500});
    frame(*shuttle, Position(48 * 32, 500));
    EXPECT_TRUE(shuttle->chokePath.empty());
    EXPECT_EQ(shuttle->navGrid, nullptr);
    EXPECT_EQ(shuttle->waypoint, Position(48 * 32, 500));

    auto zealot = mine(UnitTypes::Protoss_Zealot, {300, 600});
    zealot->update(zealot->gameUnit);
    // The pass is written out because frame() has no way to ask for a direct move. The flag makes
    // a ground unit skip chokes just as the flyer above does.
    zealot->moveTo(Position(48 * 32, 600), true);
    zealot->issueMoveOrders();
    EXPECT_TRUE(zealot->chokePath.empty());
    EXPECT_EQ(zealot->waypoint, Position(48 * 32, 600));
    EXPECT_EQ(zealot->gameUnit->getLastCommand().getType(), UnitCommandTypes::Move);
}

TEST_F(MovementTest, AnotherCommandAbandonsTheRoute)
{
    start(twoRooms());
    auto zealot = mine(UnitTypes::Protoss_Zealot, {300, 500});
    frame(*zealot, Position(48 * 32, 500));
    ASSERT_TRUE(zealot->moveTarget.isValid());
    // Four passes without a request must not end the route; only the foreign command below may do
    // that.
    for (int i = 0; i < 4; ++i) frame(*zealot, std::nullopt);
    ASSERT_TRUE(zealot->moveTarget.isValid());
    zealot->update(zealot->gameUnit);
    // Sent straight to the game unit, past the record, which therefore has to discover from the
    // game that its Move was replaced.
    zealot->gameUnit->stop();
    zealot->issueMoveOrders();
    EXPECT_FALSE(zealot->moveTarget.isValid());
    EXPECT_TRUE(zealot->chokePath.empty());
}

TEST_F(MovementTest, GridChainShorterThanFiveEndsAtTheTarget)
{
    start(twoRooms());
    // The grid leads to tile (10, 20), the tile of both targets below, so the units can follow it
    // instead of heading straight for the target.
    PathFinding::addNavGrids(10, 20, 1000, 1000);
    // Tile 13 is three steps from tile 10. Looking five steps ahead would run off the end of the
    // chain, so the waypoint is the exact target.
    auto zealot = mine(UnitTypes::Protoss_Zealot, {13 * 32 + 16, 20 * 32 + 16});
    frame(*zealot, Position(10 * 32 + 16, 20 * 32 + 16));
    ASSERT_NE(zealot->navGrid, nullptr);
    EXPECT_EQ(zealot->waypoint, Position(10 * 32 + 16, 20 * 32 + 16));
    // Farther away the waypoint is five steps down the chain.
    auto dragoon = mine(UnitTypes::Protoss_Dragoon, {18 * 32 + 16, 20 * 32 + 16});
    frame(*dragoon, Position(10 * 32 + 16, 20 * 32 + 16));
    // From tile 18, five steps along the row lead to 17, 16, 15, 14 and 13; the waypoint is the
    // centre of tile 13.
    EXPECT_EQ(dragoon->waypoint, Position(13 * 32 + 16, 20 * 32 + 16));
}

TEST_F(MovementTest, StuckUnits)
{
    // A corridor one tile wide on row 15 leaves clearance 1 there.
    host::MapBuilder b(56, 32);
    b.room(1, 1, 22, 30).room(33, 1, 22, 30).corridor({23, 15}, {33, 15}, 1).startLocation({3, 3}).startLocation({50, 26});
    start(b.build());
    auto probe = mine<ProbeUnit>(UnitTypes::Protoss_Zealot, {26 * 32 + 16, 15 * 32 + 16});
    probe->update(probe->gameUnit);
    // The route state is filled in by hand, since no request is made here and stuckCheck() is
    // called on its own.
    probe->waypoint = Position(40 * 32, 15 * 32);
    probe->moveTarget = probe->waypoint;
    ASSERT_TRUE(probe->gameUnit->move(probe->waypoint));
    // A sent command closes the frame for others. No frame passes between the checks in this test,
    // so the flag is cleared by hand each time.
    probe->commandThisFrame = false;
    const int rl = BroodwarPtr->getRemainingLatencyFrames();

    // Just commanded: not stuck yet.
    probe->lastMoveCommandFrame = currentFrame;
    EXPECT_FALSE(probe->stuckCheck());

    // Not moved for 49 frames: stopped.
    currentFrame = 100;
    probe->lastMoveCommandFrame = 60;
    // 100 - 51 gives 49 frames without movement; the next case uses 52, which gives 48. That
    // single frame decides between a Stop and a sidestep.
    probe->lastMoveFrame = 51;
    EXPECT_TRUE(probe->stuckCheck());
    EXPECT_EQ(probe->gameUnit->getLastCommand().getType(), UnitCommandTypes::Stop);
    EXPECT_EQ(probe->unstickUntil, 100 + rl);

    // Moved 48 frames ago on a tile of clearance 1: a sidestep to the best open neighbour, along
    // the corridor toward where it was sent.
    ASSERT_TRUE(probe->gameUnit->move(probe->waypoint));
    probe->commandThisFrame = false;
    probe->lastMoveFrame = 52;
    EXPECT_TRUE(probe->stuckCheck());
    EXPECT_EQ(probe->gameUnit->getLastCommand().getType(), UnitCommandTypes::Move);
    // The unit stands on tile (26, 15) and its waypoint is on tile 40, so of the two open corridor
    // tiles the eastern one, 27, is expected, at its centre.
    EXPECT_EQ(probe->gameUnit->getLastCommand().getTargetPosition(), Position(27 * 32 + 16, 15 * 32 + 16));
    // A sidestep gets four frames more than a Stop, which leaves the unit time to walk it before
    // it is checked again.
    EXPECT_EQ(probe->unstickUntil, 100 + rl + 4);

    // Near its waypoint a unit is never stuck.
    probe->commandThisFrame = false;
    // Only 14 pixels to the right of the unit, which has not moved because the game was not
    // advanced. lastMoveFrame is still 52, so the long standstill alone must not count.
    probe->waypoint = Position(26 * 32 + 30, 15 * 32 + 16);
    ASSERT_TRUE(probe->gameUnit->move(probe->waypoint));
    probe->commandThisFrame = false;
    EXPECT_FALSE(probe->stuckCheck());
}

TEST_F(MovementTest, UnreachableTargetUnitGetsUnstuck)
{
    host::MapBuilder b(56, 32);
    // No corridor joins the rooms, so there is no ground route to the target in the other one.
    b.room(1, 1, 22, 30).room(33, 1, 22, 30).startLocation({3, 3}).startLocation({50, 26});
    start(b.build());
    auto zealot = mine(UnitTypes::Protoss_Zealot, {300, 500});
    const Position island(45 * 32, 500);
    bool stopped = false;
    for (int f = 0; f < 120 && !stopped; ++f)
    {
        frame(*zealot, island);
        stopped = zealot->gameUnit->getLastCommand().getType() == UnitCommandTypes::Stop;
    }
    ASSERT_TRUE(stopped);
    // When the unstick period ends the Move is sent again.
    const int until = zealot->unstickUntil;
    while (currentFrame < until) frame(*zealot, island);
    // This last pass makes no request, so a Move it sends can come only from the target kept from
    // earlier frames.
    zealot->update(zealot->gameUnit);
    zealot->issueMoveOrders();
    EXPECT_EQ(zealot->gameUnit->getLastCommand().getType(), UnitCommandTypes::Move);
}

namespace
{
    class RealMapMovement : public MovementTest, public testing::WithParamInterface<const char *>
    {
    };
    const char *const realMaps[] = {"CircuitBreaker", "Destination", "ElectricCircuit", "EmpireoftheSun", "FightingSpirit",
                                    "HeartbreakRidge", "Icarus", "LaMancha11", "NeoMoonGlaive", "Roadrunner"};

    // A walkable spot near the point, searched outward tile by tile.
    Position walkableNear(Position p)
    {
        // Each larger r scans a square that contains the previous one, so the smallest ring with a
        // fitting tile wins. If nothing fits up to 7 tiles away, the point comes back unchanged.
        for (int r = 0; r < 8; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                {
                    const TilePosition t(p.x / 32 + dx, p.y / 32 + dy);
                    // Walkability is asked first, so the clearance table is indexed only for tiles
                    // it accepts. For (300, 500) the first candidate is tile (9, 15), whose centre
                    // is (304, 496).
                    if (Walkability::isWalkable(t.x, t.y) && Walkability::clearance[size_t(Map::tileIndex(t.x, t.y))] >= 2)
                        return Position(t.x * 32 + 16, t.y * 32 + 16);
                }
        return p;
    }
}

// A Dragoon, a Zealot and a Probe, each sent from our main to the farthest other main, arrive along
// their paths in about the path's length over their speed.
TEST_P(RealMapMovement, GroundUnitsCrossTheMap)
{
    const std::filesystem::path folder = std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / GetParam();
    // The maps are optional: without the folder the case is reported as skipped and not as failed.
    if (!std::filesystem::exists(folder)) GTEST_SKIP() << "real maps not available";
    start(host::loadMapFolder(folder));
    Base *ours = Map::getMyMain();
    ASSERT_NE(ours, nullptr);
    Base *other = nullptr;
    // Picks the base with the greatest straight-line distance from ours; on a tie the one found
    // first stays.
    for (Base *b : Map::getStartingBases())
        if (b != ours && (!other || b->centre.getApproxDistance(ours->centre) > other->centre.getApproxDistance(ours->centre)))
            other = b;
    ASSERT_NE(other, nullptr);
    // Beside our Nexus spot, toward the map centre.
    const Position from = walkableNear(ours->centre + Position(ours->centre.x < Map::widthPixels / 2 ? 96 : -96, 0));
    const Position target = walkableNear(other->centre + Position(0, 96));
    for (UnitType type : {UnitTypes::Protoss_Dragoon, UnitTypes::Protoss_Zealot, UnitTypes::Protoss_Probe})
    {
        auto unit = mine(type, from);
        const int distance = PathFinding::getGroundDistance(from.x, from.y, target.x, target.y, type);
        ASSERT_GT(distance, 0) << type;
        const double expected = distance / type.topSpeed();
        // The limit is far above what is accepted below, so a slow unit fails with its real frame
        // count and -1 is left for one that never arrives.
        const int frames = travel(*unit, target, int(expected * 2) + 200, 64);
        ASSERT_GE(frames, 0) << type << " stopped at " << unit->gameUnit->getPosition() << ", expected about " << expected;
        EXPECT_LT(frames, expected * 1.25 + 48) << type << " expected about " << expected;
        // With 800 frames expected, the trip must take more than 640 and fewer than 1048. Arriving
        // much earlier would mean that the path length overstates the way really walked.
        EXPECT_GT(frames, expected * 0.8) << type << " expected about " << expected;
        // Out of the way before it starts on the enemy's depot and ends the game.
        game->killUnit(*game->hostUnit(unit->gameUnit));
        game->refresh();
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, RealMapMovement, testing::ValuesIn(realMaps));

namespace
{
    struct MineralWalkMap : MapSpecificOverride
    {
        bool hasMineralWalkChokes() const override { return true; }
    };
}

// The corridor's choke is marked closed by minerals: a worker heads for it along its grid, then
// right-clicks the field recorded for the far side, at most every 24 frames, and once beside the
// field carries on to its target.
TEST_F(MovementTest, WorkerPassesAMineralBlockedChoke)
{
    host::MapBuilder b(56, 32);
    b.room(1, 1, 22, 30).room(33, 1, 22, 30).corridor({23, 15}, {33, 15}, 3).mineral({36, 12}, 1500);
    b.startLocation({3, 3}).startLocation({50, 26});
    start(b.build());
    Map::mapSpecificOverride = std::make_unique<MineralWalkMap>();
    ASSERT_EQ(Map::chokes.size(), 1u);
    // The only choke, as just asserted, so the first entry is the corridor.
    Choke *choke = Map::chokes.begin()->second;
    choke->blocked = true;
    Unit field = nullptr;
    for (Unit u : BroodwarPtr->getStaticNeutralUnits())
        if (u->getType() == UnitTypes::Resource_Mineral_Field) field = u;
    ASSERT_NE(field, nullptr);
    const auto areas = choke->chokePoint->GetAreas();
    // Which room comes first in the pair of areas is not fixed by this test, so the field's side
    // is found from the area nearest to it.
    const bool fieldOnFirstSide = areas.first == BWEM::Map::Instance().GetNearestArea(WalkPosition(field->getPosition()));
    (fieldOnFirstSide ? choke->sideAMineral : choke->sideBMineral) = field;

    auto probe = mine<MyWorkerImpl>(UnitTypes::Protoss_Probe, {300, 500});
    const Position target(45 * 32, 500);
    frame(*probe, target);
    ASSERT_EQ(probe->chokePath.size(), 1u);
    std::vector<int> clicks;
    int passedFrame = -1;
    for (int f = 0; f < 1500 && passedFrame < 0; ++f)
    {
        // The last command stays readable for many frames. Comparing its frame before and after
        // the pass counts only new clicks, not the same one again.
        const int before = probe->gameUnit->getLastCommandFrame();
        frame(*probe, target);
        const UnitCommand last = probe->gameUnit->getLastCommand();
        if (last.getType() == UnitCommandTypes::Right_Click_Unit && probe->gameUnit->getLastCommandFrame() != before)
        {
            EXPECT_EQ(last.getTarget(), field);
            clicks.push_back(currentFrame);
        }
        // Requires a click first, so a path that empties without the mineral walk does not count
        // as a passage.
        if (!clicks.empty() && probe->chokePath.empty()) passedFrame = currentFrame;
    }
    ASSERT_FALSE(clicks.empty());
    // Each click is stamped after the pass has advanced currentFrame, the same shift for each, so
    // the gaps are exact: 120 and 144 pass, 120 and 143 do not.
    for (size_t i = 1; i < clicks.size(); ++i) EXPECT_GE(clicks[i] - clicks[i - 1], 24);
    ASSERT_GE(passedFrame, 0);
    EXPECT_EQ(probe->mineralWalkTarget, nullptr);
    EXPECT_LT(travel(*probe, target, 800), 800);
}

// With the far side's field out of sight the worker walks to the choke's stored position for it.
TEST_F(MovementTest, WorkerWalksToTheStoredPositionWhenTheFieldIsOutOfSight)
{
    host::MapBuilder b(56, 32);
    b.room(1, 1, 22, 30).room(33, 1, 22, 30).corridor({23, 15}, {33, 15}, 3).mineral({36, 12}, 1500);
    b.startLocation({3, 3}).startLocation({50, 26});
    start(b.build());
    Map::mapSpecificOverride = std::make_unique<MineralWalkMap>();
    Choke *choke = Map::chokes.begin()->second;
    choke->blocked = true;
    Unit field = nullptr;
    for (Unit u : BroodwarPtr->getStaticNeutralUnits())
        if (u->getType() == UnitTypes::Resource_Mineral_Field) field = u;
    ASSERT_NE(field, nullptr);
    // Both sides get the same field and position, so this test need not work out which side is the
    // far one.
    choke->sideAMineral = choke->sideBMineral = field;
    choke->sideAPosition = choke->sideBPosition = Position(37 * 32, 15 * 32);
    game->unrevealAll(0);
    game->refresh();

    auto probe = mine<MyWorkerImpl>(UnitTypes::Protoss_Probe, {20 * 32, 15 * 32});
    const Position target(45 * 32, 500);
    bool walkedToPosition = false;
    for (int f = 0; f < 200 && !walkedToPosition; ++f)
    {
        frame(*probe, target);
        const UnitCommand last = probe->gameUnit->getLastCommand();
        EXPECT_NE(last.getType(), UnitCommandTypes::Right_Click_Unit);
        // The stored position differs from the final target, so a Move to it cannot be mistaken
        // for the ordinary walk.
        walkedToPosition = last.getType() == UnitCommandTypes::Move && last.getTargetPosition() == Position(37 * 32, 15 * 32);
    }
    EXPECT_TRUE(walkedToPosition);
}
