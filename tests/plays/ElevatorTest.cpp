// The elevator's bookkeeping on an open map: no route without a cliff, when it asks for a Shuttle
// and for units, which losses free a place, when dropped units are handed over, and disbanding.
#include "PlayHostTest.h"

#include "combat/AttackBaseSquad.h"
#include "combat/General.h"
#include "plays/Elevator.h"
#include "strategy/Opponent.h"

#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>

using namespace BWAPI;

namespace
{
    // Fixture for an Elevator on open ground. Since no cliff gives it a route, the tests set the
    // squad and both positions by hand and then look at single decisions.
    class ElevatorPlay : public PlayHostTest
    {
    protected:
        ElevatorPlay() { enemyRace = Races::Terran; }

        // A play whose route is already set on open ground.
        std::shared_ptr<Elevator> routed(bool fromMyMain = false)
        {
            // This repeats by hand what a successful route search leaves behind: a squad aimed at
            // the enemy main and known to General, a pickup and a drop. Without a squad the play
            // would look for a route and end.
            auto play = std::make_shared<Elevator>(fromMyMain, UnitTypes::Protoss_Dragoon);
            play->squad = std::make_shared<AttackBaseSquad>(enemyMain(), "Elevator");
            General::addSquad(play->squad);
            play->pickupPosition = pickup;
            play->dropPosition = drop;
            return play;
        }
        // Adds up the counts of the requirements for one type, so one request for 4 and four
        // requests for 1 both give 4.
        int requested(const Elevator &play, UnitType type)
        {
            int n = 0;
            for (const auto &r : play.status.unitRequirements)
                if (r.type == type) n += r.count;
            return n;
        }

        // Pickup and drop are 400 pixels apart on the same height, so a unit placed near one is
        // clearly not at the other.
        const Position pickup{900, 1300};
        const Position drop{1300, 1300};
    };
}

TEST_F(ElevatorPlay, WithoutACliffThereIsNoRouteAndThePlayEndsWithoutASquad)
{
    // The number of squads is taken beforehand, so the check holds whatever the fixture has
    // already registered.
    const std::size_t squads = General::squads.size();
    Elevator play(true, UnitTypes::Protoss_Zealot);
    play.update();
    EXPECT_TRUE(play.status.complete);
    EXPECT_EQ(play.squad, nullptr);
    EXPECT_EQ(General::squads.size(), squads);
    // Tile (1000, 1000) is the answer for no route. Callers have to compare with it before using
    // the pair as a place on the map.
    EXPECT_EQ(ElevatorRoute::routeTiles(ourMain()).first, TilePosition(1000, 1000));
}

TEST_F(ElevatorPlay, AGoodDropTileHasMoreThanTwoWalkableDiagonalNeighbours)
{
    // More than two means at least three of the four diagonal neighbours. Tile (10, 0) loses both
    // at y = -1 and is left with two, so it fails; (1, 1) keeps (0, 0), (2, 0), (0, 2) and (2, 2).
    const struct
    {
        TilePosition tile;
        bool good;
    } cases[] = {
        {{30, 30}, true},   // open ground
        {{1, 1}, true},     // all four diagonals on the map
        {{10, 0}, false},   // two diagonals off the map
        {{0, 0}, false},    // one diagonal left
        {{ourStart.x + 1, ourStart.y + 1}, false}, // under our Nexus
        {{-1, 5}, false},
    };
    for (const auto &c : cases) EXPECT_EQ(ElevatorRoute::isGoodDropTile(c.tile), c.good) << c.tile;
}

TEST_F(ElevatorPlay, AgainstTerranTheShuttleIsAskedForOnlyWhenTheEnemyIsShutInBehindABunker)
{
    // The enemy's main stands in for its natural, because the base has to be one the enemy owns.
    Map::getPlayerBases(BroodwarPtr->enemy()).natural = enemyMain(); // owned by the enemy
    // Four Dragoons are one short of enough. The fifth is added below, so each step changes a
    // single condition.
    for (int i = 0; i < 4; ++i) mine(UnitTypes::Protoss_Dragoon, Position(600 + 30 * i, 600));
    const auto play = routed();

    // Old requirements are cleared before the update, so the number returned belongs to this call
    // alone and does not grow from step to step.
    const auto asks = [&] {
        play->status.unitRequirements.clear();
        play->update();
        return requested(*play, UnitTypes::Protoss_Shuttle);
    };
    Director::enemyContained = true;
    EXPECT_EQ(asks(), 0) << "four Dragoons";
    mine(UnitTypes::Protoss_Dragoon, Position(720, 600));
    EXPECT_EQ(asks(), 0) << "no Bunker known";
    enemy(UnitTypes::Terran_Bunker, Position(1700, 1700));
    // Now all the conditions hold together: five Dragoons, a known Bunker, a contained enemy and
    // an enemy natural. Taking away either of the last two stops the request again.
    EXPECT_EQ(asks(), 1);
    Director::enemyContained = false;
    EXPECT_EQ(asks(), 0) << "not contained";
    // Containment is restored first, so the missing natural is the only reason left for asking for
    // nothing.
    Director::enemyContained = true;
    Map::getPlayerBases(BroodwarPtr->enemy()).natural = nullptr;
    EXPECT_EQ(asks(), 0) << "no natural known";

    // Out of our own main the Shuttle is wanted at once.
    const auto out = routed(true);
    // The natural is still unset here, which stopped the other play from asking. Starting from our
    // own main therefore skips that condition.
    out->update();
    EXPECT_EQ(requested(*out, UnitTypes::Protoss_Shuttle), 1);
    EXPECT_FALSE(out->aborted);
}

TEST_F(ElevatorPlay, UnitsAreAskedForByTheShuttlesDistanceFromThePickup)
{
    const struct
    {
        Position shuttleOffset;
        int held;
        // The nearer the Shuttle, the more units are wanted: 4 at 1000 pixels, 12 at 300, none at
        // 1290. Units already held are taken off, so 12 - 5 = 7 and 12 - 12 = 0.
        int asked;
    } cases[] = {{{1000, 0}, 0, 4}, {{300, 0}, 0, 12}, {{300, 0}, 5, 7}, {{0, -1290}, 0, 0}, {{300, 0}, 12, 0}};
    for (const auto &c : cases)
    {
        const auto play = routed();
        const auto shuttle = mine(UnitTypes::Protoss_Shuttle, pickup + c.shuttleOffset);
        play->addUnit(shuttle);
        // The count is set directly instead of adding that many units, since the request is worked
        // out from unitCount.
        play->unitCount = c.held;
        play->update();
        EXPECT_EQ(requested(*play, UnitTypes::Protoss_Dragoon), c.asked) << c.shuttleOffset << ", " << c.held << " held";
    }
}

TEST_F(ElevatorPlay, AUnitLostOnItsWayFreesAPlaceOneLostAtThePickupDoesNot)
{
    const auto play = routed();
    // Two units stand 100 pixels from the pickup and one stands 600 away, so the first two count
    // as arrived and the third as still on its way.
    const auto nearPickup = mine(UnitTypes::Protoss_Dragoon, pickup + Position(100, 0));
    const auto onTheWay = mine(UnitTypes::Protoss_Dragoon, pickup + Position(-600, 0));
    const auto leaving = mine(UnitTypes::Protoss_Dragoon, pickup + Position(0, 100));
    for (const auto &u : {nearPickup, onTheWay, leaving}) play->addUnit(u);
    ASSERT_EQ(play->unitCount, 3);
    EXPECT_TRUE(play->canReassignUnit(leaving));

    // The director drops dead units before the play's update: the rule holds there too.
    kill(nearPickup);
    // The order matters: the unit is dead before it is removed. It died at the pickup, so the
    // count stays at 3 and no substitute would be asked for.
    play->removeUnit(nearPickup);
    EXPECT_EQ(play->unitCount, 3);
    kill(onTheWay);
    play->removeUnit(onTheWay);
    EXPECT_EQ(play->unitCount, 2);
    // One taken by another play leaves a place as well.
    play->removeUnit(leaving);
    EXPECT_EQ(play->unitCount, 1);
    EXPECT_TRUE(play->waitingUnits.empty());
}

TEST_F(ElevatorPlay, ALostShuttleWindsThePlayDownAndAWaitingUnitHitAtThePickupToo)
{
    const auto play = routed();
    const auto shuttle = mine(UnitTypes::Protoss_Shuttle, pickup);
    play->addUnit(shuttle);
    // While the play runs, its Shuttle may not be taken by another play, unlike a waiting Dragoon.
    EXPECT_FALSE(play->canReassignUnit(shuttle));
    kill(shuttle);
    play->removeUnit(shuttle);
    EXPECT_TRUE(play->aborted);
    EXPECT_EQ(play->shuttle, nullptr);

    // A second play is needed because the first is already aborted and could not show what the hit
    // does.
    const auto second = routed();
    const auto dragoon = mine(UnitTypes::Protoss_Dragoon, pickup + Position(50, 0));
    second->addUnit(dragoon);
    // A damage frame equal to the current frame is how a hit is recorded; no attacker is needed.
    dragoon->lastDamagedFrame = currentFrame;
    second->update();
    EXPECT_TRUE(second->aborted);
    // Winding down also offers the waiting unit back in the same update, so it does not stay at
    // the pickup.
    EXPECT_EQ(second->status.removedUnits, std::vector<std::shared_ptr<MyUnitImpl>>{dragoon});
}

TEST_F(ElevatorPlay, DroppedUnitsWaitForEightUnlessTheyAreHitThePickupIsEmptyOrTheSquadFights)
{
    // The first row is the only one that keeps its units: three dropped, one still waiting, no hit
    // and an empty squad. Each other row changes one of these and must hand over.
    const struct
    {
        const char *what;
        int dropped;
        bool waitingLeft;
        bool squadHolds;
        bool hit;
        bool handed;
    } cases[] = {
        {"three dropped, more to come", 3, true, false, false, false},
        {"eight dropped", 8, true, false, false, true},
        {"nobody left at the pickup", 3, false, false, false, true},
        {"the squad already fights", 3, true, true, false, true},
        {"one of them is hit", 3, true, false, true, true},
    };
    for (const auto &c : cases)
    {
        // The game record is shared by all plays, so it is emptied for each case. Otherwise the
        // units of earlier rows would be counted in.
        Opponent::gameRecord = nlohmann::json::object();
        Opponent::writtenKeys.clear();
        const auto play = routed();
        // Units are put straight into droppedUnits, which leaves out the flight and tests the
        // handover alone.
        for (int i = 0; i < c.dropped; ++i) play->droppedUnits.insert(mine(UnitTypes::Protoss_Dragoon, drop + Position(20 * i, 0)));
        if (c.hit) (*play->droppedUnits.begin())->lastDamagedFrame = currentFrame;
        if (c.waitingLeft) play->addUnit(mine(UnitTypes::Protoss_Dragoon, pickup + Position(0, 40)));
        if (c.squadHolds) play->squad->addUnit(mine(UnitTypes::Protoss_Dragoon, drop + Position(0, 200)));
        play->update();
        EXPECT_EQ(play->droppedUnits.empty(), c.handed) << c.what;
        // It is all or nothing: either the whole group goes over and the play's count and the
        // record both grow by its size, or both stay at 0.
        EXPECT_EQ(play->handedOver, c.handed ? c.dropped : 0) << c.what;
        EXPECT_EQ(Opponent::gameRecord.value("elevatoredUnits", 0), c.handed ? c.dropped : 0) << c.what;
    }
    // The record outlives this test, so it is left empty for the next one.
    Opponent::gameRecord = nlohmann::json::object();
    Opponent::writtenKeys.clear();
}

TEST_F(ElevatorPlay, DisbandingGivesBackTheShuttleAndEveryUnitNotInTheSquad)
{
    const auto play = routed();
    const auto shuttle = mine(UnitTypes::Protoss_Shuttle, pickup);
    const auto waiting = mine(UnitTypes::Protoss_Dragoon, pickup + Position(30, 0));
    const auto loaded = mine(UnitTypes::Protoss_Dragoon, pickup + Position(60, 0));
    const auto dropped = mine(UnitTypes::Protoss_Dragoon, drop);
    const auto fighting = mine(UnitTypes::Protoss_Dragoon, drop + Position(0, 60));
    play->addUnit(shuttle);
    play->addUnit(waiting);
    // Loaded and dropped units are placed directly in their sets. With the Shuttle and the waiting
    // unit, each stage of the trip has one unit when the play is disbanded.
    play->loadedUnits.insert(loaded);
    play->droppedUnits.insert(dropped);
    play->squad->addUnit(fighting);

    std::set<std::shared_ptr<MyUnitImpl>> released, moved;
    play->disband([&](const auto &u) { released.insert(u); }, [&](const auto &u) { moved.insert(u); });
    // Sets are compared because the order of the callbacks does not matter. Squad members go to
    // the other callback, since they are already fighting.
    EXPECT_EQ(released, (std::set<std::shared_ptr<MyUnitImpl>>{shuttle, waiting, loaded, dropped}));
    EXPECT_EQ(moved, std::set<std::shared_ptr<MyUnitImpl>>{fighting});
    // The squad must leave General's list as well, or it would go on without a play that owns it.
    EXPECT_FALSE(General::squads.count(play->squad));
}

TEST_F(ElevatorPlay, AShuttleWhoseLoadCameToNothingTriesAgainAfterTwelveFrames)
{
    const auto play = routed(true);
    const auto shuttle = mine(UnitTypes::Protoss_Shuttle, pickup);
    const auto dragoon = mine(UnitTypes::Protoss_Dragoon, pickup + Position(50, 0));
    play->addUnit(shuttle);
    play->addUnit(dragoon);
    // The Dragoon is called off at once: the pick-up lapses and the Shuttle's last command stays Load.
    shuttle->load(dragoon->gameUnit);
    dragoon->gameUnit->issueCommand(UnitCommand::stop(dragoon->gameUnit));
    // Fourteen frames are more than the twelve after which the play may try again. The two checks
    // below confirm the stuck state before the play is asked to solve it.
    advance(14);
    ASSERT_FALSE(dragoon->gameUnit->isLoaded());
    ASSERT_EQ(shuttle->gameUnit->getLastCommand().getType(), UnitCommandTypes::Load);
    // Both flags are cleared so the earlier load does not count as this frame's command when the
    // play updates.
    shuttle->commandThisFrame = false;
    dragoon->commandThisFrame = false;
    play->update();
    EXPECT_NE(shuttle->pendingMove, nullptr) << "a step that clears the stale Load";
}
