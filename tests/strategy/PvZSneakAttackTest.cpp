// A sneak attack remembered from earlier games keeps the Zerg engine's army home until two cannons
// stand or the early game is over; a forge opening, a ready wall or an enemy natural release it.
#include "PlayManagementSupport.h"

#include "plays/DefendMyMain.h"
#include "strategy/Opponent.h"
#include "strategy/PvZ.h"

#include <optional>

using namespace BWAPI;
using nlohmann::json;

namespace
{
    class PvZSneakAttack : public PlayManagementTest
    {
    protected:
        void SetUp() override
        {
            PlayManagementTest::SetUp();
            Opponent::history.clear();
            main = std::make_shared<DefendMyMain>();
            // The same play is held twice: the engine finds it through the list, while main lets
            // the fixture reach its squad.
            plays.push_back(main);
            // Four Zealots together: enough for every unit count the engine asks with no Dragoon.
            giveVanguard(*main->getSquad(), Position(600, 600), 4, UnitCluster::Activity::Moving, 0);
        }
        void TearDown() override
        {
            // Both holders let go of the play before the base fixture tears down, so its squad
            // does not outlive what that fixture set up.
            plays.clear();
            main.reset();
            Opponent::history.clear();
            PlayManagementTest::TearDown();
        }

        PvZ engine;
        std::shared_ptr<DefendMyMain> main;
        StrategyEngine::Plays plays;
    };
}

TEST_F(PvZSneakAttack, ARememberedEarlySneakAttackHoldsTheArmyUntilTwoCannonsOrFrame10000)
{
    struct Case
    {
        const char *what;
        std::optional<int> sneakFrame; // none: no game recorded one
        int cannons;
        int frame;
        bool ready;
    };
    // Each boundary is tried from both sides: a remembered frame of 10000 holds and 10001 does
    // not, and one cannon holds where two release. In the fifth row frame 10001 alone ends the
    // hold, with no cannon at all.
    const Case cases[] = {
        {"no sneak attack remembered", std::nullopt, 0, 9000, true},
        {"a sneak attack at 10000 holds the army", 10000, 0, 9000, false},
        {"one cannon is not enough", 10000, 1, 9000, false},
        {"two cannons release it", 10000, 2, 9000, true},
        {"the hold ends after frame 10000", 10000, 0, 10001, true},
        {"a sneak attack after 10000 never holds", 10001, 0, 9000, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        Opponent::history.clear();
        if (c.sneakFrame) Opponent::history.push_back(json{{"sneakAttack", *c.sneakFrame}});
        // mine() adds to this set, so without the clear the two cannons of the fourth row would
        // still release the army in the fifth.
        Units::myCompletedUnitsByType[UnitTypes::Protoss_Photon_Cannon].clear();
        for (int i = 0; i < c.cannons; ++i) mine(UnitTypes::Protoss_Photon_Cannon, Position(200 + 64 * i, 400));
        currentFrame = c.frame;
        EXPECT_EQ(engine.isArmyReadyToAttack(plays, 4, false), c.ready);
    }
}

TEST_F(PvZSneakAttack, AForgeOpeningOrAnEnemyNaturalOverridesTheHold)
{
    Opponent::history.push_back(json{{"sneakAttack", 6000}});
    currentFrame = 9000;
    // The hold must be shown to work first, or the later true results would prove nothing.
    ASSERT_FALSE(engine.isArmyReadyToAttack(plays, 4, false));

    engine.ourStrategy = PvZ::FFEDragoons;
    EXPECT_TRUE(engine.isArmyReadyToAttack(plays, 4, false));

    // Back to a strategy without the forge opening, so that only the enemy at the natural can
    // release the army.
    engine.ourStrategy = PvZ::EarlyGameDefense;
    Base *natural = baseAt(topRight);
    ASSERT_NE(natural, nullptr);
    Map::getPlayerBases(BroodwarPtr->self()).natural = natural;
    enemyOwns(natural, 8000);
    EXPECT_TRUE(engine.isArmyReadyToAttack(plays, 4, false));
}

TEST_F(PvZSneakAttack, TooFewUnitsTogetherOrNoDragoonWhenOneIsNeededIsNeverReady)
{
    // No sneak attack is remembered and the frame is past 10000, so the hold plays no part. Four
    // Zealots fall short of the five asked for, and in the second call they are enough but include
    // no Dragoon.
    currentFrame = 12000;
    EXPECT_FALSE(engine.isArmyReadyToAttack(plays, 5, false));
    EXPECT_FALSE(engine.isArmyReadyToAttack(plays, 4, true));
}
