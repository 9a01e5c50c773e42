// The two facts the opponent record keeps of its own during a game: the enemy's first attack near
// our main and a sneak attack on our main while our army is away.
#include "SquadTestSupport.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

using namespace BWAPI;

namespace
{
    class OpponentUpdate : public SquadHostTest
    {
    protected:
        void SetUp() override
        {
            SquadHostTest::SetUp();
            // Both values start as "not happened". The record and the written keys are static, so
            // they are set afresh here, and the tests look at writtenKeys to see whether a value
            // was set.
            Opponent::gameRecord = {{"enemyFirstAttackFrame", 2147483647}, {"sneakAttack", 2147483647}};
            Opponent::writtenKeys.clear();
        }
        void TearDown() override
        {
            Opponent::gameRecord = nlohmann::json::object();
            Opponent::writtenKeys.clear();
            currentFrame = 0;
            SquadHostTest::TearDown();
        }
        // Can be null when no main is known, so check it before reading its centre.
        Base *ourMain() { return Map::getPlayerBases(BroodwarPtr->self()).main; }
    };
}

TEST_F(OpponentUpdate, FirstAttackIsWrittenOnceAndOnlyBeforeFrameTwentyThousand)
{
    ASSERT_NE(ourMain(), nullptr);
    theirs(UnitTypes::Zerg_Zergling, ourMain()->centre + Position(300, 0));
    // The late frame comes first because a value stays once written: after a success at 19999, a
    // refusal at 20000 could not be told apart from the write-once rule.
    currentFrame = 20000;
    Opponent::update();
    EXPECT_EQ(Opponent::gameRecord["enemyFirstAttackFrame"], 2147483647);
    EXPECT_FALSE(Opponent::writtenKeys.count("enemyFirstAttackFrame"));

    currentFrame = 19999;
    Opponent::update();
    EXPECT_EQ(Opponent::gameRecord["enemyFirstAttackFrame"], 19999);
    EXPECT_TRUE(Opponent::writtenKeys.count("enemyFirstAttackFrame"));
    // 5000 is less than 19999, so the unchanged value shows that the first write wins, not the
    // smallest frame.
    currentFrame = 5000;
    Opponent::update();
    EXPECT_EQ(Opponent::gameRecord["enemyFirstAttackFrame"], 19999);
}

TEST_F(OpponentUpdate, FirstAttackIgnoresWorkersBuildingsAndUnitsFarAway)
{
    // The drone at distance 100 and the colony at about 224 are closer than the zergling at 300
    // that counted in the test above, so their type rules them out. The zergling at 900 is ruled
    // out by distance.
    theirs(UnitTypes::Zerg_Drone, ourMain()->centre + Position(100, 0));
    theirs(UnitTypes::Zerg_Creep_Colony, ourMain()->centre + Position(200, 100));
    theirs(UnitTypes::Zerg_Zergling, ourMain()->centre + Position(900, 0));
    currentFrame = 100;
    Opponent::update();
    EXPECT_EQ(Opponent::gameRecord["enemyFirstAttackFrame"], 2147483647);
}

TEST_F(OpponentUpdate, SneakAttackNeedsFourAtOurMainAndFourOfOursAwayUntilFrame11999)
{
    Base *enemyMain = Map::getPlayerBases(BroodwarPtr->enemy()).main;
    ASSERT_NE(enemyMain, nullptr);
    // The four zerglings are also entered under our main in basesAndEnemyUnits by hand, so that
    // they count as enemies at that base.
    for (int i = 0; i < 4; ++i)
        Units::basesAndEnemyUnits[ourMain()].insert(theirs(UnitTypes::Zerg_Zergling, ourMain()->centre + Position(100 + 20 * i, 0)));
    for (int i = 0; i < 3; ++i) mine(UnitTypes::Protoss_Zealot, enemyMain->centre - Position(200 + 20 * i, 200));

    currentFrame = 11000;
    Opponent::update();
    EXPECT_FALSE(Opponent::writtenKeys.count("sneakAttack"));  // only three away

    // The fourth unit at the enemy main completes the condition, and from here on only the frame
    // decides. Frame 12000 is tried before 11999 because a successful write would hide the
    // refusal.
    mine(UnitTypes::Protoss_Dragoon, enemyMain->centre - Position(300, 300));
    currentFrame = 12000;
    Opponent::update();
    EXPECT_FALSE(Opponent::writtenKeys.count("sneakAttack"));  // too late
    currentFrame = 11999;
    Opponent::update();
    EXPECT_EQ(Opponent::gameRecord["sneakAttack"], 11999);
    // The condition still holds and the frame is in range, yet the value written first stays.
    currentFrame = 11000;
    Opponent::update();
    EXPECT_EQ(Opponent::gameRecord["sneakAttack"], 11999);
}
