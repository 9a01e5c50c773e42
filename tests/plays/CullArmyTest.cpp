// CullArmy: Dragoons asked for by the supply still to free, each held one attacking the next.
#include "SquadTestSupport.h"

#include "plays/CullArmy.h"

using namespace BWAPI;

class Cull : public SquadHostTest
{
};

// The division drops the remainder, so 21 / 4 gives 5. At zero supply the same formula would still
// give 11 / 4 = 2, so the play has to end there without asking.
TEST_F(Cull, AsksForDragoonsByTheSupplyToFreeAndEndsAtNone)
{
    CullArmy play(10);
    play.update();
    ASSERT_EQ(play.status.unitRequirements.size(), 1u);
    EXPECT_EQ(play.status.unitRequirements[0].count, 5);  // (10 + 11) / 4
    EXPECT_EQ(play.status.unitRequirements[0].type, UnitTypes::Protoss_Dragoon);
    EXPECT_TRUE(play.status.unitRequirements[0].allowEngagedUnits);

    // update() is called directly here, so the earlier request is cleared by hand; otherwise it
    // could still be in the list checked below.
    play.status.unitRequirements.clear();
    play.supplyToCull = 0;
    play.update();
    EXPECT_TRUE(play.status.complete);
    EXPECT_TRUE(play.status.unitRequirements.empty());
}

TEST_F(Cull, HeldDragoonsCountAndAreAllReleasedOnDisband)
{
    CullArmy play(10);
    const auto a = mine(UnitTypes::Protoss_Dragoon, Position(400, 400));
    const auto b = mine(UnitTypes::Protoss_Dragoon, Position(440, 400));
    play.addUnit(a);
    play.addUnit(b);
    play.addUnit(a);
    play.removeUnit(a);  // every entry of the unit goes
    EXPECT_EQ(play.units, std::vector<std::shared_ptr<MyUnitImpl>>{b});
    play.addUnit(a);
    play.update();
    ASSERT_EQ(play.status.unitRequirements.size(), 1u);
    // The two held Dragoons account for 4 supply each, so 2 remains to free: 13 / 4 gives 3 more.
    EXPECT_EQ(play.status.unitRequirements[0].count, 0 + (10 - 8 + 11) / 4);

    std::vector<std::shared_ptr<MyUnitImpl>> released;
    int moved = 0;
    // Both units must go through the first callback; the second only counts, to show that it is
    // not used.
    play.disband([&](const auto &u) { released.push_back(u); }, [&](const auto &) { ++moved; });
    EXPECT_EQ(released.size(), 2u);
    EXPECT_EQ(moved, 0);
    EXPECT_TRUE(play.units.empty());
}
