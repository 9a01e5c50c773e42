// The play base: disbanding hands cannons back and moves the rest; plays without a squad drop units.
#include "SquadTestSupport.h"
#include "TestPlays.h"

#include "combat/MopUpSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"

#include <BWAPI/Game.h>

#include <algorithm>

using namespace BWAPI;

// Exercises what plays share, through a bare TestPlay and two real plays, AttackEnemyBase and
// MopUp. Units go in through addUnit and come out through the two callbacks of disband, while
// wishes for new units pass from status.unitRequirements into the production goals. Squads are
// registered in General::squads, which outlives a play, so a test that does not disband its play
// removes the squad by hand.
class PlayBase : public SquadHostTest
{
};

TEST_F(PlayBase, DisbandReleasesCannonsMovesTheRestAndUnregistersTheSquad)
{
    TestPlay play("P");
    const auto cannon = mine(UnitTypes::Protoss_Photon_Cannon, Position(400, 400));
    const auto z1 = mine(UnitTypes::Protoss_Zealot, Position(500, 400));
    const auto z2 = mine(UnitTypes::Protoss_Zealot, Position(520, 400));
    for (const auto &u : {cannon, z1, z2}) play.addUnit(u);

    std::vector<std::shared_ptr<MyUnitImpl>> released, moved;
    play.disband([&](const auto &u) { released.push_back(u); }, [&](const auto &u) { moved.push_back(u); });
    // The cannon is compared by identity but the Zealots by number, so the order in which they are
    // handed over is free.
    EXPECT_EQ(released, std::vector<std::shared_ptr<MyUnitImpl>>{cannon});
    EXPECT_EQ(moved.size(), 2u);
    EXPECT_FALSE(General::squads.count(play.squad));
}

TEST_F(PlayBase, APlayWithoutASquadDropsUnitsAndDisbandsQuietly)
{
    TestPlay play("P", false);
    play.addUnit(mine(UnitTypes::Protoss_Zealot, Position(500, 400)));
    int calls = 0;
    play.disband([&](const auto &) { ++calls; }, [&](const auto &) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST_F(PlayBase, AttackEnemyBaseLabelAndObserverRequests)
{
    Base *enemyMain = Map::getPlayerBases(BroodwarPtr->enemy()).main;
    ASSERT_NE(enemyMain, nullptr);
    AttackEnemyBase attack(enemyMain);
    EXPECT_EQ(attack.label, "Attack base @ (52,52)");
    EXPECT_TRUE(attack.isMainArmyPlay());
    EXPECT_FALSE(attack.isDefensive());

    attack.update();
    EXPECT_TRUE(attack.status.unitRequirements.empty());  // nothing invisible engaged

    // The squad's sets are filled by hand in place of a fight. One Observer is not enough against
    // a Lurker here: the play asks for one more.
    attack.getSquad()->engagedEnemies.insert(theirs(UnitTypes::Zerg_Lurker, Position(1600, 1600)));
    attack.getSquad()->detectors.insert(mine(UnitTypes::Protoss_Observer, Position(400, 400)));
    attack.update();
    ASSERT_EQ(attack.status.unitRequirements.size(), 1u);
    EXPECT_EQ(attack.status.unitRequirements[0].count, 1);
    EXPECT_EQ(attack.status.unitRequirements[0].type, UnitTypes::Protoss_Observer);
    EXPECT_EQ(attack.status.unitRequirements[0].position, attack.getSquad()->targetPosition);

    // Raising the count shows that the goal takes it from the requirement, while the producer
    // limit stays 2.
    attack.status.unitRequirements[0].count = 3;
    PrioritizedProductionGoals goals;
    attack.addPrioritizedProductionGoals(goals);
    ASSERT_EQ(goals[80].size(), 1u);
    const auto &goal = std::get<UnitProductionGoal>(goals[80][0]);
    EXPECT_EQ(goal.label, attack.label);
    EXPECT_EQ(goal.count, 3);
    EXPECT_EQ(goal.producerLimit, 2);

    // Emptied first, so that an empty list afterwards means update asked for nothing: the Lurker
    // is still engaged, but two detectors satisfy the play.
    attack.status.unitRequirements.clear();
    attack.getSquad()->detectors.insert(mine(UnitTypes::Protoss_Observer, Position(420, 400)));
    attack.update();
    EXPECT_TRUE(attack.status.unitRequirements.empty());
    General::removeSquad(attack.getSquad());
}

TEST_F(PlayBase, MopUpOwnsTheMainArmyWithAMopUpSquad)
{
    MopUp mopUp;
    EXPECT_EQ(mopUp.label, "MopUp");
    EXPECT_TRUE(mopUp.isMainArmyPlay());
    EXPECT_FALSE(mopUp.isDefensive());
    // No update has run yet, so the squad must be made and registered by the constructor.
    ASSERT_NE(std::dynamic_pointer_cast<MopUpSquad>(mopUp.getSquad()), nullptr);
    EXPECT_TRUE(General::squads.count(mopUp.getSquad()));

    const auto zealot = mine(UnitTypes::Protoss_Zealot, Position(500, 400));
    mopUp.addUnit(zealot);
    const auto units = mopUp.getSquad()->getUnits();
    EXPECT_NE(std::find(units.begin(), units.end(), zealot), units.end());
    General::removeSquad(mopUp.getSquad());
}
