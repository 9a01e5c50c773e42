/*
 * Checks the UnitUtil helpers for order timers, power fields, prices, morphs, build times and
 * weapons against literal expected values. The larger tests loop over a table of cases and print
 * the failing row's input. The timer tests also depend on two clocks, the host game's frame and
 * currentFrame; the fixture starts them level, so a test that needs a gap between them moves one
 * first.
 */
#include "UnitsTestSupport.h"

#include "shell/FrameCounter.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>

using namespace BWAPI;

namespace
{
    // With the host at frame 0 and the module clock at 0, module frames are game frames.
    class UnitUtilTest : public UnitsHostTest
    {
    };
}

TEST_F(UnitUtilTest, OrderTimerDelayForwardAndBack)
{
    struct Case
    {
        // The timer is the value at gameFrame, and expected is its value offset frames later, or
        // earlier when offset is negative. -1 stands for unknown, both as input and as answer.
        int gameFrame, timer, offset, expected;
    };
    // The timer counts down and wraps from 0 to 8, a cycle of 9: timer 1 moved 3 frames gives -2,
    // which wraps to 7. Backward it counts up, so 8 moved by -1 gives 0. The reset frame is
    // treated differently by direction. Going forward, landing on 158 already loses the value, but
    // going back from 170 by 12 lands on 158 and still gives (3 + 12) mod 9 = 6; one frame further
    // is unknown.
    const Case cases[] = {
        {400, 5, 0, 5},    {400, -1, 0, -1}, {400, -1, 3, -1},   // no offset, unknown timer
        {157, 4, 3, -1},   {156, 4, 1, 3},   {156, 4, 2, -1},    // a reset frame (158) inside the window
        {160, 1, 3, 7},    {160, 8, 8, 0},   {160, 0, 9, 0},     // forward, wrapping into 0..8
        {160, 0, 10, 8},   {160, 2, 1, 1},   {160, 12, 2, 10},   // values above 8 stay as they are
        {300, 3, 7, 5},    {300, 3, 8, -1},                      // 307 is the last frame before a reset
        {0, 3, -1, -1},    {7, 3, -1, -1},                       // before the first reset nothing is known
        {200, 8, -1, 0},   {200, 8, -9, 8},  {200, 0, -18, 0},   // backward, wrapping
        {200, 3, -2, 5},   {170, 3, -12, 6}, {170, 3, -13, -1},  // back past the reset at 158
    };
    for (const Case &c : cases)
        EXPECT_EQ(UnitUtil::orderTimerDelay(c.gameFrame, c.timer, c.offset), c.expected)
            << "frame " << c.gameFrame << " timer " << c.timer << " offset " << c.offset;
}

TEST_F(UnitUtilTest, OrderTimerDelayCountsFromTheGameFrameOfAModuleFrame)
{
    // The gap between the clocks is 10 - 4 = 6, and it is added to the module frame passed in.
    game->advanceFrames(10);
    currentFrame = 4; // the module is 6 frames behind the game
    // Module frame 150 is game frame 156: the reset at 158 is 2 frames ahead.
    EXPECT_EQ(UnitUtil::orderTimerDelay(150, 4, 1), 3);
    // Without the gap this would look at frames 150 to 152, find no reset there and answer 2
    // instead of -1.
    EXPECT_EQ(UnitUtil::orderTimerDelay(150, 4, 2), -1);
}

TEST_F(UnitUtilTest, OrderTimerResetFramesAreEightModulo150)
{
    // Frame 0 is not a reset although it is a multiple of 150; the first one comes at frame 8.
    EXPECT_FALSE(UnitUtil::isOrderTimerResetFrame());
    game->advanceFrames(8);
    EXPECT_TRUE(UnitUtil::isOrderTimerResetFrame());
    game->advanceFrames(1);
    EXPECT_FALSE(UnitUtil::isOrderTimerResetFrame());
}

TEST_F(UnitUtilTest, PowerFieldRowsByBuildingWidth)
{
    struct Case
    {
        UnitType type;
        // Tile offsets from the first coordinate pair, fixed at (10, 10), to the second pair,
        // which goes with the type.
        int dx, dy;
        bool powered;
    };
    const UnitType cannon = UnitTypes::Protoss_Photon_Cannon; // 2 wide
    const UnitType gateway = UnitTypes::Protoss_Gateway;      // 4 wide
    const UnitType forge = UnitTypes::Protoss_Forge;          // 3 wide
    // The field is not symmetric, and its edge shifts with the building's width. In row dy 0 a
    // cannon reaches left to -7 and a forge to -8; in row dy 1 a cannon still has power at dx 7
    // but a gateway stops at 6. Row -5 powers the gateway at dx -4 while the cannon and forge at
    // dx 0 get nothing. Neighbouring true and false rows mark these edges, so keep them in pairs.
    const Case cases[] = {
        {cannon, 0, -5, false}, {cannon, 2, 4, true},   {cannon, 3, 4, false}, {cannon, -3, 4, true},
        {cannon, -6, -4, true}, {cannon, -7, -4, false}, {cannon, -7, 0, true}, {cannon, -8, 0, false},
        {cannon, 7, 1, true},   {cannon, 0, 5, false},
        {gateway, -4, -5, true}, {gateway, 2, -5, false}, {gateway, 1, 4, true}, {gateway, -8, -2, true},
        {gateway, 6, 1, true},   {gateway, 7, 1, false},  {gateway, 0, 5, false}, {gateway, -8, -3, true},
        {forge, -8, 0, true},    {forge, 7, 0, true},     {forge, 8, 0, false},  {forge, 0, -5, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UnitUtil::isInPowerField(10, 10, 10 + c.dx, 10 + c.dy, c.type), c.powered)
            << c.type << " dx " << c.dx << " dy " << c.dy;
}

TEST_F(UnitUtilTest, CostsIncludeWhatTheUnitMorphedFrom)
{
    struct Case
    {
        UnitType type;
        int minerals, gas;
    };
    // Prices add up along the whole morph chain: a Lair is 150 for itself, 300 for the Hatchery
    // and 50 for the Drone, 500 in all. A Guardian likewise includes its Mutalisk.
    const Case cases[] = {
        {UnitTypes::Zerg_Zergling, 25, 0},   // half of the pair, and a larva costs nothing
        {UnitTypes::Zerg_Larva, 0, 0},
        {UnitTypes::Zerg_Lurker, 125, 125},  // the Lurker's own price and a Hydralisk's
        {UnitTypes::Zerg_Guardian, 150, 200},
        {UnitTypes::Zerg_Hatchery, 350, 0},  // and the Drone that became it
        {UnitTypes::Zerg_Lair, 500, 100},
        {UnitTypes::Protoss_Archon, 100, 300}, // two High Templar
        {UnitTypes::Protoss_Zealot, 100, 0},
        {UnitTypes::None, 0, 0},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(UnitUtil::mineralCost(c.type), c.minerals) << c.type;
        EXPECT_EQ(UnitUtil::gasCost(c.type), c.gas) << c.type;
    }
}

TEST_F(UnitUtilTest, MorphSources)
{
    struct Case
    {
        UnitType type, source;
        // How many source units one morph uses up; 0 goes with a source of None.
        int count;
    };
    // Being produced by something is not enough to have a source: a Zealot, a Comsat Station and
    // an Interceptor leave their producer in existence, so they give None. The Zergling counts one
    // whole Larva here, even though its price is halved for the pair.
    const Case cases[] = {
        {UnitTypes::Zerg_Hatchery, UnitTypes::Zerg_Drone, 1},   {UnitTypes::Zerg_Lair, UnitTypes::Zerg_Hatchery, 1},
        {UnitTypes::Zerg_Lurker, UnitTypes::Zerg_Hydralisk, 1}, {UnitTypes::Protoss_Archon, UnitTypes::Protoss_High_Templar, 2},
        {UnitTypes::Zerg_Zergling, UnitTypes::Zerg_Larva, 1},   {UnitTypes::Protoss_Zealot, UnitTypes::None, 0},
        {UnitTypes::Protoss_Pylon, UnitTypes::None, 0},         {UnitTypes::Terran_Comsat_Station, UnitTypes::None, 0},
        {UnitTypes::Protoss_Interceptor, UnitTypes::None, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UnitUtil::morphSource(c.type), std::make_pair(c.source, c.count)) << c.type;
}

TEST_F(UnitUtilTest, CombatUnitsAndBuildTimes)
{
    // Unarmed support units such as the Observer, Shuttle and Medic count as combat units too, so
    // having a weapon is not the test.
    for (UnitType type : {UnitTypes::Protoss_Observer, UnitTypes::Protoss_Shuttle, UnitTypes::Protoss_Photon_Cannon,
                          UnitTypes::Protoss_High_Templar, UnitTypes::Terran_Medic, UnitTypes::Zerg_Overlord,
                          UnitTypes::Terran_Bunker, UnitTypes::Protoss_Zealot})
        EXPECT_TRUE(UnitUtil::isCombatUnit(type)) << type;
    for (UnitType type : {UnitTypes::Protoss_Probe, UnitTypes::Protoss_Gateway, UnitTypes::Protoss_Pylon, UnitTypes::Zerg_Larva,
                          UnitTypes::Zerg_Egg})
        EXPECT_FALSE(UnitUtil::isCombatUnit(type)) << type;

    // Of these three types only the Pylon takes longer than BWAPI's build time; neither a Protoss
    // unit nor a Terran building gets the extra 71 frames.
    EXPECT_EQ(UnitUtil::buildTime(UnitTypes::Protoss_Pylon), UnitTypes::Protoss_Pylon.buildTime() + 71);
    EXPECT_EQ(UnitUtil::buildTime(UnitTypes::Protoss_Zealot), UnitTypes::Protoss_Zealot.buildTime());
    EXPECT_EQ(UnitUtil::buildTime(UnitTypes::Terran_Barracks), UnitTypes::Terran_Barracks.buildTime());

    // These types have no such weapon of their own in BWAPI, so the helper answers with that of
    // the Marines, Scarabs or Interceptors that do the shooting.
    EXPECT_EQ(UnitUtil::groundWeapon(UnitTypes::Terran_Bunker), WeaponTypes::Gauss_Rifle);
    EXPECT_EQ(UnitUtil::groundWeapon(UnitTypes::Protoss_Reaver), WeaponTypes::Scarab);
    EXPECT_EQ(UnitUtil::airWeapon(UnitTypes::Protoss_Carrier), WeaponTypes::Pulse_Cannon);
    EXPECT_EQ(UnitUtil::airWeapon(UnitTypes::Protoss_Reaver), WeaponTypes::None);

    // The argument pairs an upgrade with a tech, and the unused half is None.
    EXPECT_EQ(UnitUtil::researchBuilding({UpgradeTypes::Singularity_Charge, TechTypes::None}), UnitTypes::Protoss_Cybernetics_Core);
    EXPECT_EQ(UnitUtil::researchBuilding({UpgradeTypes::None, TechTypes::Psionic_Storm}), UnitTypes::Protoss_Templar_Archives);
    EXPECT_EQ(UnitUtil::upgradeRequirement({UpgradeTypes::None, TechTypes::Psionic_Storm}), UnitTypes::None);
}
