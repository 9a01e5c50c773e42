// The Corsairs play: where its squad aims at first, and that it takes every new Corsair however
// many it holds.
#include "PlayHostTest.h"

#include "combat/CorsairSquad.h"
#include "combat/General.h"
#include "plays/Corsairs.h"

using namespace BWAPI;

class CorsairsPlay : public PlayHostTest
{
};

// The squad gets its target when the play is constructed, as no update runs here. The second play
// is therefore created only after the enemy's current main is cleared.
TEST_F(CorsairsPlay, TheSquadAimsAtTheEnemyMainOrOurOwnWhileThatIsUnknown)
{
    {
        Corsairs play;
        EXPECT_EQ(play.getSquad()->label, "Corsairs");
        EXPECT_EQ(play.getSquad()->targetPosition, enemyMain()->centre);
        EXPECT_TRUE(General::squads.count(play.getSquad()));
    }
    Map::getPlayerBases(BroodwarPtr->enemy()).currentMain = nullptr;
    Corsairs play;
    EXPECT_EQ(play.getSquad()->targetPosition, ourMain()->centre);
}

TEST_F(CorsairsPlay, EveryNewCorsairJoinsHoweverManyThePlayHolds)
{
    const auto play = std::make_shared<Corsairs>();
    Director::plays.push_back(play);
    // Twelve is more than the ten the play asks for, so a request reduced by the units already
    // held would leave no room for the newcomer.
    for (int i = 0; i < 12; ++i)
    {
        const auto corsair = mine(UnitTypes::Protoss_Corsair, Position(400 + 20 * i, 600));
        // Each Corsair is entered with the Director as well as the play, which leaves the newcomer
        // as the only one unassigned.
        Director::unitToPlay[corsair] = play;
        play->addUnit(corsair);
    }
    const auto newcomer = mine(UnitTypes::Protoss_Corsair, Position(800, 800));
    // update() has to run first, since it writes the requirement that assignUnitsToPlays() then
    // fills: 12 + 1 = 13.
    play->update();
    ASSERT_EQ(play->status.unitRequirements.size(), 1u);
    EXPECT_EQ(play->status.unitRequirements[0].count, 10);
    EXPECT_EQ(play->status.unitRequirements[0].position, ourMain()->centre);
    Director::assignUnitsToPlays();
    EXPECT_EQ(Director::unitToPlay.at(newcomer), play);
    EXPECT_EQ(play->getSquad()->getUnits().size(), 13u);
    EXPECT_FALSE(play->status.complete);
}
