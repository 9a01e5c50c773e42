/*
 * Runs the specialised unit classes against a simulated game and checks the command each one ends
 * up giving. mine() and theirs() create a host unit together with its record and enter it in the
 * Units lists by hand, in place of the registry. A test then repeats the driver's cycle:
 * updateRecords() to read the game, a decision through attack() or unstick(), issueMoveOrders()
 * where a move may be pending, and advance() to let the frame run. Most checks read the unit's
 * last command, because that is what the game receives.
 */
#include "UnitsTestSupport.h"

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "map/TileZones.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyCannon.h"
#include "units/MyCarrier.h"
#include "units/MyCorsair.h"
#include "units/MyDragoon.h"
#include "units/Players.h"
#include "units/SpecialisedUnits.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <gtest/gtest.h>

#include <memory>

namespace
{
    using namespace BWAPI;

    // An open 64 x 64 map, us against a Zerg, with the game's dynamics running.
    class SpecialisedUnitsTest : public testing::Test
    {
    protected:
        // The world model starts last, when both bases already stand on the map.
        void SetUp() override
        {
            host::MapBuilder b(64, 64);
            b.room(0, 0, 64, 64).startLocation({2, 2}).startLocation({58, 58});
            game = std::make_unique<host::HostGame>(b.build(),
                                                    std::vector<host::PlayerSetup>{{"Us", Races::Protoss, 0}, {"Them", Races::Zerg, 1}}, 3);
            host::installDynamics(*game);
            game->createBuilding(0, UnitTypes::Protoss_Nexus, {2, 2});
            game->createBuilding(1, UnitTypes::Zerg_Hatchery, {58, 58});
            startWorldModel(*game);
        }
        // The fixture lets go of its records before the world model stops, while the game they
        // point into still exists.
        void TearDown() override
        {
            records.clear();
            stopWorldModel();
        }

        // Asks the factory first and falls back to the general MyUnitImpl when it returns null, as
        // it does for a Zealot. The refresh has to come before the view is taken, because the unit
        // was created directly in the host.
        std::shared_ptr<MyUnitImpl> mine(UnitType type, Position p)
        {
            host::HostUnit &u = game->createUnit(0, type, p);
            game->refresh();
            const Unit v = game->unitView(0, u);
            std::shared_ptr<MyUnitImpl> record = makeSpecialisedUnit(v);
            if (!record) record = std::make_shared<MyUnitImpl>(v);
            record->initialize();
            Units::myUnits.push_back(record);
            Units::unitIdToMyUnit[v->getID()] = record;
            records.push_back(record);
            return record;
        }

        // The record is built on player 0's view, so it knows the enemy only as we see it. A test
        // that wants to give this unit an order has to go through player 1's view instead.
        std::shared_ptr<UnitImpl> theirs(UnitType type, Position p)
        {
            host::HostUnit &u = game->createUnit(1, type, p);
            game->refresh();
            const Unit v = game->unitView(0, u);
            auto record = std::make_shared<UnitImpl>(v);
            record->initialize();
            Units::enemyUnits.insert(record);
            Units::unitIdToEnemyUnit[v->getID()] = record;
            records.push_back(record);
            return record;
        }

        // The records update as the registry does at the start of a pass.
        void updateRecords()
        {
            // Two loops, so that every record has this frame's state before the first prediction
            // is made. Records whose game unit is null or gone are passed over and keep their last
            // values.
            for (const auto &r : records)
                if (r->gameUnit && r->gameUnit->exists()) r->update(r->gameUnit);
            for (const auto &r : records)
                if (r->gameUnit && r->gameUnit->exists()) r->predictPositions();
        }

        // Moves the game and the module clock together, but leaves the records as they were.
        // Anything that reads a record afterwards needs updateRecords() first.
        void advance()
        {
            game->advanceFrame();
            game->refresh();
            ++currentFrame;
        }

        std::unique_ptr<host::HostGame> game;
        std::vector<std::shared_ptr<UnitImpl>> records;
    };
}

TEST_F(SpecialisedUnitsTest, FactoryPicksTheClassByType)
{
    // mine() also returns a record when the factory gives null, so only the cast to the special
    // class shows that the factory made it.
    EXPECT_NE(std::dynamic_pointer_cast<MyDragoon>(mine(UnitTypes::Protoss_Dragoon, {500, 500})), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MyCorsair>(mine(UnitTypes::Protoss_Corsair, {500, 600})), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MyCarrier>(mine(UnitTypes::Protoss_Carrier, {500, 700})), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<MyCannon>(mine(UnitTypes::Protoss_Photon_Cannon, {500, 800})), nullptr);
    host::HostUnit &zealot = game->createUnit(0, UnitTypes::Protoss_Zealot, {600, 600});
    game->refresh();
    // Null is the normal answer for a type without a class of its own, and callers have to supply
    // the general record themselves.
    EXPECT_EQ(makeSpecialisedUnit(game->unitView(0, zealot)), nullptr);
    EXPECT_EQ(makeSpecialisedUnit(nullptr), nullptr);
}

TEST_F(SpecialisedUnitsTest, CannonFiresWhenToldAndWaitsForItsAttackToLand)
{
    auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, {20 * 32, 20 * 32});
    auto ling = theirs(UnitTypes::Zerg_Zergling, {20 * 32 + 100, 20 * 32});
    updateRecords();
    EXPECT_TRUE(cannon->isReady());
    EXPECT_FALSE(cannon->unstick());
    cannon->attack(ling);
    EXPECT_EQ(cannon->gameUnit->getLastCommand().getType(), UnitCommandTypes::Attack_Unit);
    EXPECT_FALSE(cannon->isReady()); // commanded this frame
    advance();
    updateRecords();
    // The attack was given within the latency: not ready yet.
    EXPECT_FALSE(cannon->isReady());
    // Runs latency + 1 more frames, which puts the attack latency + 2 frames back, past the point
    // where waiting for it to land keeps the Cannon busy.
    for (int i = 0; i <= BroodwarPtr->getLatencyFrames(); ++i)
    {
        advance();
        updateRecords();
    }
    // If the Cannon has fired by now, its cooldown may rightly keep it from being ready. Readiness
    // is therefore required only when the cooldown ends within the remaining latency plus one
    // frame.
    if (cannon->cooldownUntil <= currentFrame + BroodwarPtr->getRemainingLatencyFrames() + 1) { EXPECT_TRUE(cannon->isReady()); }
}

TEST_F(SpecialisedUnitsTest, CarrierKeepsItsHangarFullWithoutUsingItsCommand)
{
    // Interceptors cost minerals, and canTrain() would refuse without them.
    game->player(0).minerals = 1000;
    auto carrier = mine(UnitTypes::Protoss_Carrier, {20 * 32, 20 * 32});
    ASSERT_TRUE(carrier->gameUnit->canTrain(UnitTypes::Protoss_Interceptor));
    // Training is started from update() itself, so merely refreshing the record can issue a game
    // command. commandThisFrame stays false all the same, which is what leaves the frame open for
    // a move or an attack.
    carrier->update(carrier->gameUnit);
    EXPECT_FALSE(carrier->commandThisFrame);
    EXPECT_EQ(carrier->gameUnit->getLastCommand().getType(), UnitCommandTypes::Train);
    // The frame's command is still free for the fight.
    carrier->move(Position(30 * 32, 20 * 32));
    EXPECT_TRUE(carrier->commandThisFrame);
    // While one is in training no other is queued.
    advance();
    if (carrier->gameUnit->isTraining())
    {
        // The frame has moved on, so a second Train command would show up as a later last command
        // frame.
        const int before = carrier->gameUnit->getLastCommandFrame();
        carrier->update(carrier->gameUnit);
        EXPECT_EQ(carrier->gameUnit->getLastCommandFrame(), before);
    }
}

TEST_F(SpecialisedUnitsTest, DragoonWithAReadyWeaponStepsOutOfADangerZone)
{
    // The extra 16 pixels put the Dragoon in the middle of tile (20, 20), at (656, 656), so it
    // stands clearly in the one tile marked below.
    auto dragoon = std::dynamic_pointer_cast<MyDragoon>(mine(UnitTypes::Protoss_Dragoon, {20 * 32 + 16, 20 * 32 + 16}));
    auto ling = theirs(UnitTypes::Zerg_Zergling, {20 * 32 + 16 + 150, 20 * 32 + 16});
    currentFrame = 50;
    updateRecords();
    // Precondition for the branch under test: a weapon that is ready within the remaining latency
    // plus two frames. With a longer cooldown the Dragoon would be acting between shots.
    ASSERT_LE(dragoon->gameUnit->getGroundWeaponCooldown(), BroodwarPtr->getRemainingLatencyFrames() + 2);
    TileZones::counters[1][std::size_t(Map::tileIndex(20, 20))] = 1;
    dragoon->attack(ling);
    ASSERT_NE(dragoon->pendingMove, nullptr);
    // The step goes to the middle of the diagonal neighbour (19, 19), which is (624, 624), on the
    // side away from the Zergling. It is only pending here; issueMoveOrders() is what sends such a
    // move.
    EXPECT_EQ(Position(dragoon->pendingMove->x, dragoon->pendingMove->y), Position(19 * 32 + 16, 19 * 32 + 16));
    // Without the zone it attacks.
    dragoon->pendingMove.reset();
    TileZones::counters[1][std::size_t(Map::tileIndex(20, 20))] = 0;
    dragoon->attack(ling);
    // At this distance the Dragoon may shoot at once or close in first, so either a command or a
    // pending move counts as attacking.
    EXPECT_TRUE(dragoon->commandThisFrame || dragoon->pendingMove);
}

TEST_F(SpecialisedUnitsTest, DragoonStopsOnceAfterEachShot)
{
    auto dragoon = std::dynamic_pointer_cast<MyDragoon>(mine(UnitTypes::Protoss_Dragoon, {20 * 32, 20 * 32}));
    auto ling = theirs(UnitTypes::Zerg_Zergling, {20 * 32 + 80, 20 * 32});
    updateRecords();
    // Gives the first attack directly, so that a shot gets fired without the decision logic having
    // a say in it.
    dragoon->attackUnit(ling->gameUnit);
    int stops = 0, stopFrame = -1;
    for (int f = 0; f < 40; ++f)
    {
        advance();
        updateRecords();
        if (!ling->gameUnit->exists()) break;
        const int cd = dragoon->gameUnit->getGroundWeaponCooldown();
        // A cooldown above this limit means that a shot has just gone off; it is the opposite side
        // of the limit that counts as ready.
        if (cd > BroodwarPtr->getRemainingLatencyFrames() + 2 && stopFrame < 0)
        {
            dragoon->attack(ling);
            if (dragoon->gameUnit->getLastCommand().getType() == UnitCommandTypes::Stop)
            {
                ++stops;
                stopFrame = currentFrame;
                // The stop is held back until the weapon is nearly ready again, less the latency.
                // At frame 10 with a cooldown of 28 and 2 frames of latency left, that is frame
                // 36.
                EXPECT_EQ(dragoon->stopSuppressedUntil, currentFrame + cd - BroodwarPtr->getRemainingLatencyFrames());
                // Next frame: suppressed.
                advance();
                updateRecords();
                // Replaces the Stop as last command; otherwise the check below would find the old
                // one. Clearing commandThisFrame then leaves the record free to command again.
                dragoon->gameUnit->attack(ling->gameUnit);
                dragoon->commandThisFrame = false;
                dragoon->attack(ling);
                EXPECT_NE(dragoon->gameUnit->getLastCommand().getType(), UnitCommandTypes::Stop);
                break;
            }
        }
    }
    // Zero would mean that the Zergling died first or that no shot was answered with a stop within
    // forty frames.
    EXPECT_EQ(stops, 1);
}

// A Dragoon fighting a slower Zealot keeps its distance between shots, so it takes far less
// damage than one that stands and shoots.
TEST_F(SpecialisedUnitsTest, DragoonKitesAZealot)
{
    // Plays the same duel with either record class on the Dragoon and returns what both sides have
    // left. Both runs take place in the same game, so everything the second one needs is created
    // afresh.
    auto fight = [this](bool kiting) {
        // Our hit points and shields left, and the Zealot's, after a while of fighting.
        auto dragoon = mine(UnitTypes::Protoss_Dragoon, {20 * 32, 32 * 32});
        if (!kiting)
        {
            // The general attack rule, for comparison.
            auto plain = std::make_shared<MyUnitImpl>(dragoon->gameUnit);
            // records.back() is the MyDragoon that mine() has just added. Replacing it makes sure
            // that only one record updates and commands this unit.
            plain->initialize();
            records.back() = plain;
            dragoon = plain;
        }
        host::HostUnit &z = game->createUnit(1, UnitTypes::Protoss_Zealot, {20 * 32 + 200, 32 * 32});
        game->refresh();
        auto zealot = std::make_shared<UnitImpl>(game->unitView(0, z));
        zealot->initialize();
        Units::enemyUnits.insert(zealot);
        Units::unitIdToEnemyUnit[zealot->gameUnit->getID()] = zealot;
        records.push_back(zealot);
        // Both units are taken from player 1's views, since the order is the enemy's own.
        game->unitView(1, z)->attack(game->unitView(1, game->unit(dragoon->gameUnit->getID())));
        for (int f = 0; f < 400 && zealot->gameUnit->exists() && dragoon->gameUnit->exists(); ++f)
        {
            // The order within a frame matters: decisions need fresh records, and a move left
            // pending by attack() reaches the game only through issueMoveOrders(), before the
            // frame advances.
            updateRecords();
            if (dragoon->isReady()) dragoon->attack(zealot);
            dragoon->issueMoveOrders();
            advance();
        }
        const int ours = dragoon->gameUnit->exists() ? dragoon->gameUnit->getHitPoints() + dragoon->gameUnit->getShields() : 0;
        const int theirsLeft = zealot->gameUnit->exists() ? zealot->gameUnit->getHitPoints() + zealot->gameUnit->getShields() : 0;
        // The hit points are read before the record loses its game unit. From here on
        // updateRecords() would skip it.
        dragoon->gameUnit = nullptr;
        return std::make_pair(ours, theirsLeft);
    };
    const auto [kitingLeft, zealotAfterKiting] = fight(true);
    records.clear();
    const auto [standingLeft, zealotAfterStanding] = fight(false);
    EXPECT_GT(kitingLeft, standingLeft);
    // If standing leaves the Zealot with 40 points, kiting has to leave it with fewer than 60.
    EXPECT_LT(zealotAfterKiting, zealotAfterStanding + 20); // kiting costs little firepower
}

// A Scourge closing in, nearer to this Corsair than to any other, and within 32 pixels: the
// Corsair moves a short step from where it will be, instead of attacking.
TEST_F(SpecialisedUnitsTest, CorsairReactsToAnApproachingScourge)
{
    auto corsair = mine(UnitTypes::Protoss_Corsair, {20 * 32, 20 * 32});
    auto other = mine(UnitTypes::Protoss_Corsair, {30 * 32, 20 * 32});
    auto scourge = theirs(UnitTypes::Zerg_Scourge, {20 * 32 + 60, 20 * 32});
    // The Scourge starts 60 pixels to the right and its target lies on the far left, so its path
    // leads straight through the first Corsair. The other Corsair is 260 pixels away from it.
    game->unitView(1, game->unit(scourge->gameUnit->getID()))->move(Position(10 * 32, 20 * 32));
    for (int i = 0; i < 4; ++i)
    {
        advance();
        updateRecords();
    }
    ASSERT_LT(Geo::edgeToEdgeDistance(corsair->type, corsair->position.x, corsair->position.y, scourge->type,
                                      scourge->position.x, scourge->position.y), 32);
    // Both pairs name the same Scourge, because a Corsair can tell whether it is the nearest only
    // by comparing itself with the others in this list.
    const UnitsAndTargets pairs{{corsair, scourge}, {other, scourge}};
    corsair->attack(scourge, pairs);
    const UnitCommand last = corsair->gameUnit->getLastCommand();
    ASSERT_EQ(last.getType(), UnitCommandTypes::Move);
    EXPECT_LE(last.getTargetPosition().getApproxDistance(corsair->position), 16u);
}

// A Mutalisk flying off out of range is chased with a lead point far ahead on its line, so the
// Corsair keeps accelerating instead of braking on a near target.
TEST_F(SpecialisedUnitsTest, CorsairChasesAFleeingMutaliskWithALeadPoint)
{
    auto corsair = mine(UnitTypes::Protoss_Corsair, {20 * 32, 20 * 32});
    auto mutalisk = theirs(UnitTypes::Zerg_Mutalisk, {20 * 32 + 250, 20 * 32});
    game->unitView(1, game->unit(mutalisk->gameUnit->getID()))->move(Position(60 * 32, 20 * 32));
    // A few frames of flight give the records a moving target; a Mutalisk just created would still
    // be at rest.
    for (int i = 0; i < 6; ++i)
    {
        advance();
        updateRecords();
    }
    corsair->attack(mutalisk, {{corsair, mutalisk}});
    const UnitCommand last = corsair->gameUnit->getLastCommand();
    ASSERT_EQ(last.getType(), UnitCommandTypes::Move);
    // The lead is measured from the Corsair and not from the Mutalisk, as it is the Corsair's own
    // distance to its target that decides whether it brakes.
    const Position lead = last.getTargetPosition() - corsair->position;
    EXPECT_NEAR(lead.getLength(), 323, 8);
    EXPECT_GT(lead.x, 300) << "ahead on the Mutalisk's line";
}

// Attack after attack, an Overlord drifting past is shot down.
TEST_F(SpecialisedUnitsTest, CorsairShootsDownAnOverlord)
{
    auto corsair = mine(UnitTypes::Protoss_Corsair, {20 * 32, 20 * 32});
    auto overlord = theirs(UnitTypes::Zerg_Overlord, {20 * 32 + 200, 20 * 32 + 100});
    game->unitView(1, game->unit(overlord->gameUnit->getID()))->move(Position(40 * 32, 40 * 32));
    int frames = 0;
    // The limit only keeps a failing run from going on forever. Moves are issued in every frame,
    // ready or not, while attacks wait for isReady().
    for (; frames < 1200 && overlord->gameUnit->exists(); ++frames)
    {
        updateRecords();
        if (corsair->isReady()) corsair->attack(overlord, {{corsair, overlord}});
        corsair->issueMoveOrders();
        advance();
    }
    // 200 hit points at 5 a shot: forty shots. The host brakes a Corsair on its short kiting moves
    // sooner than the command predictions expect, so some attacks land just out of range.
    EXPECT_FALSE(overlord->gameUnit->exists()) << "still flying after " << frames << " frames";
}

// Against a Bunker that outranges it, a Dragoon with its weapon ready that is still out of range
// but will be in range once the command lands is stopped rather than sent in.
TEST_F(SpecialisedUnitsTest, DragoonIsNotSentUnderAnOutrangingBunker)
{
    host::HostUnit &b = game->createBuilding(1, UnitTypes::Terran_Bunker, {30, 20});
    game->refresh();
    auto bunker = std::make_shared<UnitImpl>(game->unitView(0, b));
    bunker->initialize();
    Units::enemyUnits.insert(bunker);
    records.push_back(bunker);
    auto dragoon = std::dynamic_pointer_cast<MyDragoon>(mine(UnitTypes::Protoss_Dragoon, {20 * 32, 21 * 32}));
    // The target lies inside the Bunker's own footprint, so the Dragoon walks on until it has
    // crossed its firing range.
    dragoon->gameUnit->move(Position(31 * 32, 21 * 32));
    const int rl = BroodwarPtr->getRemainingLatencyFrames();
    bool checked = false;
    for (int f = 0; f < 200 && !checked; ++f)
    {
        advance();
        updateRecords();
        const int R = dragoon->range(bunker);
        const Position at = bunker->position;
        const int dNow = Geo::edgeToEdgeDistance(dragoon->type, dragoon->position.x, dragoon->position.y, bunker->type, at.x, at.y);
        const Position later = dragoon->predictedPosition(rl);
        const int dLater = Geo::edgeToEdgeDistance(dragoon->type, later.x, later.y, bunker->type, at.x, at.y);
        // This window is short: out of range now, in range where it will be once a command lands,
        // and weapon ready by then. The loop steps frame by frame to catch it.
        if (dNow > R && dLater <= R && dragoon->gameUnit->getGroundWeaponCooldown() <= rl + 2)
        {
            dragoon->attack(bunker);
            EXPECT_EQ(dragoon->gameUnit->getLastCommand().getType(), UnitCommandTypes::Stop);
            checked = true;
        }
    }
    // Makes sure the window came up at all; without it the test would pass with nothing checked.
    EXPECT_TRUE(checked);
}

// A Dragoon the game reports moving long after its attack began, without moving, is stopped.
TEST_F(SpecialisedUnitsTest, DragoonHangingInItsAttackIsStopped)
{
    auto dragoon = std::dynamic_pointer_cast<MyDragoon>(mine(UnitTypes::Protoss_Dragoon, {20 * 32, 21 * 32}));
    dragoon->gameUnit->move(Position(40 * 32, 21 * 32));
    advance();
    advance();
    advance();
    dragoon->update(dragoon->gameUnit);
    ASSERT_TRUE(dragoon->gameUnit->isMoving());
    // Only the module clock jumps; the game stays where it is. This makes the attack look old
    // while the unit still reports moving.
    currentFrame = 100;
    dragoon->commandThisFrame = false;
    // One frame past the limit of latency + 10. With a latency of 3, a check frame of 86 is old
    // enough, while 87, as tried further down, is not.
    dragoon->stuckCheckFrame = 100 - BroodwarPtr->getLatencyFrames() - 11;
    EXPECT_TRUE(dragoon->unstick());
    EXPECT_EQ(dragoon->gameUnit->getLastCommand().getType(), UnitCommandTypes::Stop);
    EXPECT_EQ(dragoon->stuckCheckFrame, 0);
    EXPECT_EQ(dragoon->unstickUntil, 100 + BroodwarPtr->getRemainingLatencyFrames());
    // Within the grace period nothing happens.
    dragoon->commandThisFrame = false;
    // Undoes the pause set by the first unstick, so that the refusal can come only from the age of
    // the attack.
    dragoon->unstickUntil = -1;
    dragoon->stuckCheckFrame = 100 - BroodwarPtr->getLatencyFrames() - 10;
    EXPECT_FALSE(dragoon->unstick());
}
