// DefendMyMain: emergency units while the main is overrun, never for a couple of scouting workers.
#include "SquadTestSupport.h"

#include "combat/EarlyGameDefendMainBaseSquad.h"
#include "combat/General.h"
#include "map/Base.h"
#include "map/Map.h"
#include "plays/DefendMyMain.h"
#include "shell/FrameCounter.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

using namespace BWAPI;

namespace
{
    // Enemies are placed in the main, the play is updated and its emergency type is read. The
    // frame starts at 1000, which the time limits below count from.
    class DefendMain : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            currentFrame = 1000;
            play = std::make_shared<DefendMyMain>();
        }
        void TearDown() override
        {
            // The play is released while the host set-up still exists, and the shared frame
            // counter goes back to 0 for other tests.
            play.reset();
            currentFrame = 0;
            SquadHostTest::TearDown();
        }
        Position inMain(int dx = 0) const { return Position(ourStart) + Position(160 + dx, 200); }
        int emergencyGoals()
        {
            PrioritizedProductionGoals goals;
            play->addPrioritizedProductionGoals(goals);
            // Checking with count first avoids creating an empty list, on which front would be
            // invalid. No entry under key 10 means no emergency.
            if (!goals.count(10)) return 0;
            const auto &goal = std::get<UnitProductionGoal>(goals[10].front());
            EXPECT_EQ(goal.label, "DefendMyMain");
            EXPECT_EQ(goal.count, -1);
            EXPECT_EQ(goal.producerLimit, 2);
            return int(goals[10].size());
        }

        std::shared_ptr<DefendMyMain> play;
    };

    class DefendMainAgainstTerran : public DefendMain
    {
    protected:
        // The constructor runs before SetUp, so the race is known when the set-up begins.
        DefendMainAgainstTerran() { enemyRace = Races::Terran; }
    };
}

TEST_F(DefendMain, TwoScoutingProbesAreNoEmergencyAThirdMakesAllOfThemThreats)
{
    theirs(UnitTypes::Protoss_Probe, inMain());
    theirs(UnitTypes::Protoss_Probe, inMain(40));
    play->update();
    EXPECT_EQ(play->emergencyUnitType, UnitTypes::None);
    EXPECT_EQ(emergencyGoals(), 0);

    theirs(UnitTypes::Protoss_Probe, inMain(80));
    play->update();
    // The third Probe changes how the first two are judged, and the frame of the threat is
    // recorded.
    EXPECT_EQ(play->lastThreatFrame, 1000);
    EXPECT_EQ(play->emergencyUnitType, UnitTypes::Protoss_Zealot);  // an empty squad is outnumbered
    EXPECT_EQ(emergencyGoals(), 1);
}

TEST_F(DefendMain, TheEmergencyEndsSevenHundredAndTwentyFramesAfterTheLastThreat)
{
    const auto zergling = theirs(UnitTypes::Zerg_Zergling, inMain());
    play->update();
    EXPECT_EQ(play->emergencyUnitType, UnitTypes::Protoss_Zealot);

    // The death goes through the host, the records and the enemy set, so the Zergling no longer
    // renews the threat.
    hostOf(zergling).alive = false;
    updateRecords();
    Units::enemyUnits.erase(zergling);
    // 1719 is 719 frames after the threat at 1000, so the emergency still holds. At 1720 the 720
    // frames are over.
    currentFrame = 1719;
    play->update();
    EXPECT_EQ(play->emergencyUnitType, UnitTypes::Protoss_Zealot);
    currentFrame = 1720;
    play->update();
    EXPECT_EQ(play->emergencyUnitType, UnitTypes::None);
}

TEST_F(DefendMainAgainstTerran, AVultureAsksForDragoonsUnlessAFinishedCannonStands)
{
    theirs(UnitTypes::Terran_Vulture, inMain());
    play->update();
    EXPECT_EQ(play->emergencyUnitType, UnitTypes::Protoss_Dragoon);

    // The Vulture is still in the main, so the cannon alone ends the request, without the wait of
    // 720 frames.
    mine(UnitTypes::Protoss_Photon_Cannon, Position(ourStart) + Position(32, 160));
    play->update();
    EXPECT_EQ(play->emergencyUnitType, UnitTypes::None);
}

TEST_F(DefendMain, RequirementsBecomeGoalsUnderFortyWithoutAnEmergency)
{
    // The requirement is written by hand and no update runs, so no emergency type is set and the
    // goal comes from the requirement alone.
    play->status.unitRequirements.emplace_back(3, UnitTypes::Protoss_Observer, inMain(), true);
    PrioritizedProductionGoals goals;
    play->addPrioritizedProductionGoals(goals);
    ASSERT_EQ(goals[40].size(), 1u);
    EXPECT_EQ(std::get<UnitProductionGoal>(goals[40][0]).producerLimit, 2);
}
