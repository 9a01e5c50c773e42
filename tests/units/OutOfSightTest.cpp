#include "UnitsTestSupport.h"

#include "shell/FrameCounter.h"
#include "units/Players.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

using namespace BWAPI;

namespace
{
    class OutOfSightTest : public UnitsHostTest
    {
    protected:
        OutOfSightTest() : UnitsHostTest(Races::Zerg) {}
    };

    const Position here(1024, 1024);
}

TEST_F(OutOfSightTest, UnitIsBelievedAtItsPositionUntilThatIsSeenEmpty)
{
    host::HostUnit &zealot = create(1, UnitTypes::Protoss_Zealot, here);
    const std::shared_ptr<UnitImpl> record = track(zealot);
    step();
    // It walks off into the dark.
    game->unrevealAll(0);
    zealot.position = Position(200, 200);
    step(5);
    EXPECT_TRUE(record->presentAtPosition);
    EXPECT_EQ(record->estimatedPosition, here);
    EXPECT_EQ(record->predictedPosition(1), here);
    EXPECT_GT(enemyGrids().groundThreat(here.x, here.y), 0);

    // Its spot comes into sight: gone on the second update that sees it empty.
    game->revealTile(0, TilePosition(here));
    step();
    EXPECT_TRUE(record->presentAtPosition);
    step();
    EXPECT_FALSE(record->presentAtPosition);
    EXPECT_TRUE(gridsAreEmpty(enemyGrids()));
    step();
    EXPECT_FALSE(record->estimatedPositionValid);

    // Seen again: back in the grids where it stands.
    game->revealAll(0);
    step();
    EXPECT_TRUE(record->presentAtPosition);
    EXPECT_EQ(record->position, Position(200, 200));
    EXPECT_EQ(enemyGrids().groundOccupancy(200, 200), 1);
}

TEST_F(OutOfSightTest, UnitSeenOnlyAtTheFirstFrameIsNotTakenAsBurrowed)
{
    // Never seen burrowing must not read as "seen burrowing at frame 0".
    // It runs off into the dark while the spot where it stood stays in sight.
    host::HostUnit &zergling = create(1, UnitTypes::Zerg_Zergling, here);
    const std::shared_ptr<UnitImpl> record = track(zergling);
    game->unrevealAll(0);
    game->revealTile(0, TilePosition(here));
    zergling.position = Position(200, 200);
    step();
    EXPECT_FALSE(record->burrowed);
}

TEST_F(OutOfSightTest, LurkerSeenBurrowingKeepsThreateningUntilDetected)
{
    host::HostUnit &lurker = create(1, UnitTypes::Zerg_Lurker, here);
    lurker.order = Orders::Burrowing;
    const std::shared_ptr<UnitImpl> record = track(lurker);
    EXPECT_EQ(enemyGrids().groundThreat(here.x, here.y), 0);
    step();
    lurker.burrowed = true; // now hidden from us
    step();
    EXPECT_TRUE(record->burrowed);
    EXPECT_GT(enemyGrids().groundThreat(here.x, here.y), 0);
    EXPECT_EQ(enemyGrids().groundOccupancy(here.x, here.y), 0);
    step(5);
    EXPECT_TRUE(record->presentAtPosition);

    // Our Observer arrives: nothing is shown there, so it has gone.
    track(create(0, UnitTypes::Protoss_Observer, here + Position(64, 0)));
    step();
    EXPECT_FALSE(record->presentAtPosition);
    EXPECT_TRUE(gridsAreEmpty(enemyGrids()));
}

TEST_F(OutOfSightTest, SpiderMineGoneFromItsSpotHasDugInThereUntilDetected)
{
    // A mine is seen laid, then digs in (the game stops showing it): either while its spot stays
    // in sight, or while we look away, its spot seen again later.
    struct Case
    {
        const char *name;
        bool lookAway;
    };
    const Case cases[] = {{"digs in in sight", false}, {"digs in while we look away", true}};
    bool first = true;
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!first)
        {
            TearDown();
            SetUp();
        }
        first = false;
        host::HostUnit &mine = create(1, UnitTypes::Terran_Vulture_Spider_Mine, here);
        mine.order = Orders::VultureMine;
        const std::shared_ptr<UnitImpl> record = track(mine);
        step();
        ASSERT_FALSE(record->undetected);
        if (c.lookAway) game->unrevealAll(0);
        mine.burrowed = true;
        step(20);
        if (c.lookAway) game->revealTile(0, TilePosition(here));
        step(5);
        EXPECT_TRUE(record->presentAtPosition);
        EXPECT_TRUE(record->burrowed);
        EXPECT_TRUE(record->undetected);
        EXPECT_EQ(enemyGrids().groundOccupancy(here.x, here.y), 0);

        // Our Observer arrives and shows nothing there: the mine is no longer believed there.
        track(create(0, UnitTypes::Protoss_Observer, here + Position(64, 0)));
        step();
        EXPECT_FALSE(record->presentAtPosition);
        EXPECT_TRUE(gridsAreEmpty(enemyGrids()));
    }
}

TEST_F(OutOfSightTest, SiegedTankIsDroppedWhenOurUnitComesCloseAfter240Frames)
{
    host::HostUnit &tank = create(1, UnitTypes::Terran_Siege_Tank_Siege_Mode, here);
    const std::shared_ptr<UnitImpl> record = track(tank);
    step();
    const int lastSeen = currentFrame;
    game->unrevealAll(0);
    tank.position = Position(200, 1800);
    // Our Zealot 300 pixels away, farther than it can see.
    const Position near(here.x + 300 + UnitTypes::Terran_Siege_Tank_Siege_Mode.dimensionRight() +
                            UnitTypes::Protoss_Zealot.dimensionLeft(),
                        here.y);
    track(create(0, UnitTypes::Protoss_Zealot, near));
    ASSERT_FALSE(game->view(0)->isVisible(TilePosition(here)));
    while (currentFrame < lastSeen + 240) step();
    EXPECT_TRUE(record->presentAtPosition);
    step();
    EXPECT_FALSE(record->presentAtPosition);
    EXPECT_TRUE(gridsAreEmpty(enemyGrids()));
}

TEST_F(OutOfSightTest, BuildingCompletesOutOfSight)
{
    host::HostUnit &sunken = create(1, UnitTypes::Zerg_Sunken_Colony, here);
    sunken.completed = false;
    sunken.hitPoints = 270; // nearly done
    const std::shared_ptr<UnitImpl> record = track(sunken);
    ASSERT_GT(record->estimatedCompletionFrame, currentFrame);
    EXPECT_EQ(enemyGrids().groundThreat(here.x, here.y), 0);
    step();
    game->unrevealAll(0);
    while (currentFrame < record->estimatedCompletionFrame - 1) step();
    EXPECT_FALSE(record->completed);
    EXPECT_EQ(enemyGrids().groundThreat(here.x, here.y), 0);
    step();
    EXPECT_TRUE(record->completed);
    EXPECT_EQ(record->estimatedCompletionFrame, -1);
    EXPECT_GT(enemyGrids().groundThreat(here.x, here.y), 0);
    EXPECT_GT(enemyGrids().staticGroundThreat(here.x, here.y), 0);
}
