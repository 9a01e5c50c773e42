// The scout chaser: one Dragoon per scout in our main, let go when a fight starts or the scout leaves.
#include "DefensePlayTest.h"

#include "plays/EjectEnemyScout.h"
#include "shell/FrameCounter.h"

using namespace BWAPI;

namespace
{
    // Fixture for the chaser tests: the enemy is Protoss, units are moved by hand, and the play is
    // stepped one frame at a time without a director. The tests therefore add and remove units
    // themselves.
    class EjectScout : public DefensePlayTest
    {
    protected:
        void SetUp() override
        {
            // The race is chosen before the base SetUp runs, so the game is built with a Protoss
            // enemy from the start.
            enemyRace = Races::Protoss;
            DefensePlayTest::SetUp();
        }
        // Moves the enemy unit and refreshes what we know of it.
        void place(const std::shared_ptr<UnitImpl> &unit, Position at)
        {
            // The move is made on the host's unit, not on our record of it. Until updateRecords
            // has run, the play would still see the old place.
            hostOf(unit).position = at;
            updateRecords();
        }
        void frame(EjectEnemyScout &play)
        {
            // Requirements and removals are emptied first, so a check after update sees just what
            // this frame asked for. Without it, an old request for a Dragoon would look like a new
            // one.
            play.status.unitRequirements.clear();
            play.status.removedUnits.clear();
            // Command flags from the frame before are reset too, so a set flag afterwards means
            // that this update gave the order.
            resetCommandFlags();
            play.update();
        }
    };
}

TEST_F(EjectScout, TheMapSeparatesOurMainFromTheGroundBelow)
{
    ASSERT_NE(ourMain(), nullptr);
    const auto probe = theirs(UnitTypes::Protoss_Probe, inOurMain());
    EXPECT_TRUE(EjectEnemyScout::isInMyMain(probe));
    // The same Probe is used inside and below the main, so its place alone decides the answer.
    place(probe, belowTheRamp());
    EXPECT_FALSE(EjectEnemyScout::isInMyMain(probe));
    ASSERT_NE(baseAt(naturalTile), nullptr);
    ASSERT_NE(baseAt(outpostTile), nullptr);
    EXPECT_EQ(Map::getPlayerBases(BroodwarPtr->self()).natural, baseAt(naturalTile));
}

TEST_F(EjectScout, AScoutInTheMainGetsOneDragoonThatChasesItUntilItLeaves)
{
    EjectEnemyScout play;
    EXPECT_EQ(play.label, "EjectEnemyScout");
    frame(play);
    EXPECT_TRUE(play.status.unitRequirements.empty()) << "no scout, no Dragoon";

    const auto probe = theirs(UnitTypes::Protoss_Probe, inOurMain());
    frame(play);
    EXPECT_EQ(play.target, probe);
    EXPECT_TRUE(play.hadScout);
    // Size is asserted, not just expected, because the next line takes a reference to element 0,
    // which an empty list does not have.
    ASSERT_EQ(play.status.unitRequirements.size(), 1u);
    const UnitRequirement &r = play.status.unitRequirements[0];
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.type, UnitTypes::Protoss_Dragoon);
    EXPECT_EQ(r.position, ourMain()->centre);
    EXPECT_EQ(r.maxDistance, 1500);
    EXPECT_TRUE(r.allowEngagedUnits);
    EXPECT_FALSE(r.allowUnfilteredPass);
    EXPECT_FALSE(r.gridNodeFilter.has_value());

    const auto dragoon = mine(UnitTypes::Protoss_Dragoon, inOurMain() + Position(-200, 0));
    // The test hands over the Dragoon as the director would. With the place filled, the next frame
    // must ask for nothing, even though the scout is still there.
    play.addUnit(dragoon);
    currentFrame = 100; // past a Dragoon's first attack animation
    frame(play);
    EXPECT_TRUE(play.status.unitRequirements.empty());
    EXPECT_TRUE(play.status.removedUnits.empty());
    // Either sign counts: a command already given this frame, or a move that is still pending.
    EXPECT_TRUE(dragoon->commandThisFrame || dragoon->pendingMove) << "the chaser goes after the scout";
    EXPECT_FALSE(play.isFinished());
    currentFrame = 6000;
    EXPECT_FALSE(play.isFinished()) << "not finished while a scout is chased, however late";

    // The scout leaves the main: dropped and the Dragoon given back in the same frame.
    place(probe, belowTheRamp());
    frame(play);
    EXPECT_EQ(play.target, nullptr);
    EXPECT_EQ(play.status.removedUnits, std::vector<std::shared_ptr<MyUnitImpl>>{dragoon});
    EXPECT_TRUE(play.isFinished());
    // Listing the Dragoon in removedUnits is only the request. The chaser is checked as empty
    // after removeUnit, which the test has to call itself.
    play.removeUnit(dragoon);
    EXPECT_EQ(play.chaser, nullptr);
}

TEST_F(EjectScout, AFightInTheMainReleasesTheChaserAndAsksForNoOther)
{
    EjectEnemyScout play;
    theirs(UnitTypes::Protoss_Probe, inOurMain());
    const auto dragoon = mine(UnitTypes::Protoss_Dragoon, inOurMain() + Position(-200, 0));
    // The scout is noticed before the Dragoon joins, so the play is already chasing when the
    // Zealot appears.
    frame(play);
    play.addUnit(dragoon);

    const auto zealot = theirs(UnitTypes::Protoss_Zealot, inOurMain() + Position(100, 100));
    frame(play);
    EXPECT_EQ(play.status.removedUnits, std::vector<std::shared_ptr<MyUnitImpl>>{dragoon});
    play.removeUnit(dragoon);
    // A second frame without the chaser shows that the play does not ask for a replacement while
    // the scout and the Zealot are both in the main.
    frame(play);
    EXPECT_TRUE(play.status.unitRequirements.empty()) << "no Dragoon while the Zealot stays";

    // A Zealot in stasis is no fight: the scout is chased again.
    zealot->disabled = true;
    frame(play);
    EXPECT_EQ(play.status.unitRequirements.size(), 1u);
}

TEST_F(EjectScout, FinishedAndCompleteOnlyWithoutAScoutAfterTheirFrames)
{
    struct Case
    {
        int frame;
        bool finished;
        bool complete;
    };
    // Both limits are exclusive: at 5000 the play is not finished, at 5001 it is, and
    // status.complete follows only from 10001. Between the two it is finished but not complete.
    for (const Case c : {Case{5000, false, false}, Case{5001, true, false}, Case{10000, true, false}, Case{10001, true, true}})
    {
        // Each case gets a new play, so a status set at one frame number cannot carry over to the
        // next.
        EjectEnemyScout play;
        currentFrame = c.frame;
        frame(play);
        EXPECT_EQ(play.isFinished(), c.finished) << c.frame;
        EXPECT_EQ(play.status.complete, c.complete) << c.frame;
    }
}

TEST_F(EjectScout, DisbandMovesTheChaserOn)
{
    EjectEnemyScout play;
    const auto dragoon = mine(UnitTypes::Protoss_Dragoon, inOurMain());
    play.addUnit(dragoon);
    std::vector<std::shared_ptr<MyUnitImpl>> released, moved;
    // The first callback takes released units, the second takes moved ones. The chaser must arrive
    // through the second, and exactly once.
    play.disband([&](const auto &u) { released.push_back(u); }, [&](const auto &u) { moved.push_back(u); });
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(moved, std::vector<std::shared_ptr<MyUnitImpl>>{dragoon});
}
