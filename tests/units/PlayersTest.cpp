/*
 * Checks the damage and armour sums, the grids that hold each player's threat, occupancy and
 * detection, and the tracker that supplies ranges, damage and cooldowns to them. Some tests enter
 * unit types into a grid directly, others track host units whose records enter themselves and
 * follow changes on each step. Upgrade levels set in the host reach the cached values through
 * Players::reset or Players::update. One rule runs through the tests: a unit has to leave a grid
 * with the same position, state and weapon values it is entered with, or something stays behind,
 * which gridsAreEmpty brings to light.
 */
#include "UnitsTestSupport.h"

#include "host/MapBuilder.h"
#include "shell/Geo.h"
#include "units/Players.h"
#include "units/UpgradeTracker.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

using namespace BWAPI;

namespace
{
    class PlayersTest : public UnitsHostTest
    {
    protected:
        // The race does not limit the units used: player 1 is also given Terran and Protoss types
        // below.
        PlayersTest() : UnitsHostTest(Races::Zerg) {}
    };

    // A multiple of 8, so it lies on a walk tile border: 1024 is 128 walk tiles.
    const Position centre(1024, 1024);

    // The walk tile just past `gap` pixels from the right edge of the type's footprint at `at`, and
    // the first one wholly beyond.
    Position pastRightEdge(UnitType type, Position at, int gap) { return {at.x + type.dimensionRight() + gap, at.y}; }
}

// Armour comes off each hit first, then the factor for the target's size applies, and the result
// is capped at 128.
TEST_F(PlayersTest, DamageByTypeSizeAndArmour)
{
    struct Case
    {
        UnitType attacker, target;
        int expected;
    };
    // The Ghost on the Dragoon settles the order of the steps: (10 - 1) / 4 gives 2, while 10 / 4
    // - 1 would give 1.
    const Case cases[] = {
        {UnitTypes::Protoss_Zealot, UnitTypes::Zerg_Zergling, 16},          // two hits of 8, armour 0
        {UnitTypes::Terran_Ghost, UnitTypes::Protoss_Dragoon, 2},           // concussive 10 on large armour 1: 9 / 4
        {UnitTypes::Terran_Ghost, UnitTypes::Terran_Vulture, 5},            // concussive on medium: half
        {UnitTypes::Terran_Ghost, UnitTypes::Zerg_Zergling, 10},            // concussive on small: whole
        {UnitTypes::Protoss_Dragoon, UnitTypes::Zerg_Zergling, 10},         // explosive 20 on small: half
        {UnitTypes::Protoss_Dragoon, UnitTypes::Terran_Vulture, 15},        // explosive on medium: three quarters
        {UnitTypes::Protoss_Dragoon, UnitTypes::Terran_Siege_Tank_Tank_Mode, 19}, // explosive on large, armour 1
        {UnitTypes::Zerg_Infested_Terran, UnitTypes::Terran_Command_Center, 128}, // capped
        {UnitTypes::Protoss_Dragoon, UnitTypes::Zerg_Mutalisk, 10},         // the air weapon against a small flyer
        {UnitTypes::Protoss_Zealot, UnitTypes::Zerg_Mutalisk, 0},           // no weapon for the layer
    };
    // Attackers count as ours and targets as the enemy's whatever their race, as the owner decides
    // only whose upgrades apply.
    for (const Case &c : cases)
        EXPECT_EQ(Players::damage(self(), enemy(), c.attacker, c.target), c.expected) << c.attacker << " on " << c.target;

    // Upgrades on both sides.
    game->player(0).upgradeLevels[UpgradeTypes::Protoss_Ground_Weapons] = 1;
    game->player(1).upgradeLevels[UpgradeTypes::Zerg_Carapace] = 2;
    // Starts the trackers afresh so that they take in the levels just set.
    Players::reset();
    // Each hit does 8 + 1 = 9 against armour 0 + 2, so the two hits make 14. Taking the armour off
    // only once would give 16.
    EXPECT_EQ(Players::damage(self(), enemy(), UnitTypes::Protoss_Zealot, UnitTypes::Zerg_Zergling), 2 * (9 - 2));
    game->player(1).upgradeLevels[UpgradeTypes::Chitinous_Plating] = 1;
    // Carapace adds its level, 2, and Chitinous Plating another 2. The plating was set after the
    // reset and must count without a second one.
    EXPECT_EQ(Players::armor(enemy(), UnitTypes::Zerg_Ultralisk), UnitTypes::Zerg_Ultralisk.armor() + 2 + 2);
}

TEST_F(PlayersTest, EveryGameStartsWithEmptyMapSizedGridsForEveryPlayer)
{
    // Sizes are given in build tiles, but a grid cell is a walk tile, four to a build tile each
    // way. A 48 by 32 map thus needs 192 by 128 cells, which is 48 * 32 * 16 = 24576.
    auto sized = [](const PlayerGrids &grids, int width, int height) {
        for (const RangeGrid *grid : {&grids.groundOccupancy, &grids.groundThreat, &grids.staticGroundThreat, &grids.airThreat,
                                      &grids.detection, &grids.siegeTankVicinity})
            if (grid->width != width * 4 || grid->height != height * 4 || grid->data.size() != std::size_t(width * height * 16))
                return false;
        return true;
    };
    // Fills the grids of both sides first, so that finding them empty after the reset proves
    // something.
    track(create(0, UnitTypes::Protoss_Photon_Cannon, centre));
    track(create(1, UnitTypes::Zerg_Spore_Colony, centre));
    ASSERT_FALSE(gridsAreEmpty(ourGrids()));
    ASSERT_FALSE(gridsAreEmpty(enemyGrids()));

    // A game on a map of another size, in the same process.
    host::HostGame other(host::MapBuilder(48, 32).room(0, 0, 48, 32).startLocation({4, 4}).startLocation({40, 24}).build(),
                         {{"Us", Races::Protoss, 0}, {"Them", Races::Terran, 1}});
    // The reset takes the players and the map size from the current game, so the pointer has to be
    // switched before it.
    BroodwarPtr = other.view(0);
    Players::reset();
    const std::pair<const char *, Player> players[] = {{"self", other.playerView(0, 0)},
                                                       {"enemy", other.playerView(0, 1)},
                                                       {"neutral", other.view(0)->neutral()}};
    for (const auto &[name, player] : players)
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sized(Players::get(player), 48, 32));
        EXPECT_TRUE(gridsAreEmpty(Players::get(player)));
    }
    Players::get(other.playerView(0, 1)).groundThreat.add(UnitTypes::Zerg_Zergling, 15, 1, 100, 100);
    EXPECT_TRUE(gridsAreEmpty(Players::get(other.playerView(0, 0)))) << "no storage is shared";
    // The other game ends with this scope, so the global pointer must go back to the fixture's
    // game before then.
    BroodwarPtr = game->view(0);
    // These records were entered in grids that the reset has emptied, so they no longer match
    // anything there.
    records.clear();
}

// Goes through the ids of the real unit types, including those without a weapon, against a small
// ground unit, a large building and a small flyer.
TEST_F(PlayersTest, DamageNeverExceeds128)
{
    for (int a = 0; a < 228; ++a)
        for (UnitType target : {UnitTypes::Zerg_Zergling, UnitTypes::Terran_Command_Center, UnitTypes::Zerg_Mutalisk})
            EXPECT_LE(Players::damage(self(), enemy(), UnitType(a), target), 128) << UnitType(a);
}

// The margin comes from the grid's owner, not from the unit: 224 - 16 = 208 for us and 224 + 48 =
// 272 for the enemy.
TEST_F(PlayersTest, PhotonCannonThreatReachDependsOnTheOwner)
{
    // 224 pixels of range, 16 less for our own threat (margin -16), 48 more for anyone else's.
    const UnitType cannon = UnitTypes::Protoss_Photon_Cannon;
    struct Case
    {
        int player, reach;
    };
    for (const Case c : {Case{0, 208}, Case{1, 272}})
    {
        PlayerGrids &grids = Players::get(game->playerView(0, c.player));
        // Each row writes to a different player's grids, so nothing has to be removed between
        // them.
        grids.addUnit(cannon, false, false, centre.x, centre.y);
        const Position inReach = pastRightEdge(cannon, centre, c.reach);
        // The left edge of the next walk tile. An x of 1251, for example, gives (156 + 1) * 8 =
        // 1256. The cell holding the exact reach is still threatened, and this one must not be.
        const Position beyond((inReach.x / 8 + 1) * 8, inReach.y);
        EXPECT_EQ(grids.groundThreat(inReach.x, inReach.y), 20) << c.player;
        EXPECT_EQ(grids.staticGroundThreat(inReach.x, inReach.y), 20) << c.player;
        EXPECT_EQ(grids.groundThreat(beyond.x, beyond.y), 0) << c.player;
        EXPECT_EQ(grids.airThreat(inReach.x, inReach.y), 20) << c.player;
        // Repeats the check downwards, where the reach is counted from the lower edge of the
        // footprint.
        const Position below(centre.x, centre.y + cannon.dimensionDown() + c.reach);
        EXPECT_EQ(grids.groundThreat(below.x, below.y), 20) << c.player;
        EXPECT_EQ(grids.groundThreat(below.x, (below.y / 8 + 1) * 8), 0) << c.player;
    }
}

TEST_F(PlayersTest, SiegedTankHasAHoleUnderItAndBunkersShootAsFourMarines)
{
    PlayerGrids &grids = enemyGrids();
    const UnitType tank = UnitTypes::Terran_Siege_Tank_Siege_Mode;
    grids.addUnit(tank, false, false, centre.x, centre.y);
    const int damage = WeaponTypes::Arclite_Shock_Cannon.damageAmount();
    // The margin that widens the outer reach also narrows the hole: it ends 16 pixels from the
    // edge, and this probe is at 8.
    EXPECT_EQ(grids.groundThreat(pastRightEdge(tank, centre, 8).x, centre.y), 0);           // inside 64 - 48
    EXPECT_EQ(grids.groundThreat(pastRightEdge(tank, centre, 100).x, centre.y), damage);
    // The far limit is included. The next probe is 8 pixels, one whole walk tile, further out and
    // must read nothing.
    EXPECT_EQ(grids.groundThreat(pastRightEdge(tank, centre, 384 + 48).x, centre.y), damage);
    EXPECT_EQ(grids.groundThreat(pastRightEdge(tank, centre, 384 + 48 + 8).x, centre.y), 0);
    EXPECT_EQ(grids.staticGroundThreat(pastRightEdge(tank, centre, 100).x, centre.y), damage);
    // Clears the tank's threat, which would otherwise add to the Bunker's readings around the same
    // centre.
    grids.removeUnit(tank, centre.x, centre.y, true, false, false);

    const UnitType bunker = UnitTypes::Terran_Bunker;
    grids.addUnit(bunker, false, false, centre.x, centre.y);
    const int marineRange = UnitTypes::Terran_Marine.groundWeapon().maxRange();
    // One 48 is the enemy grid's margin, the other an extra that Bunkers have and Marines in the
    // open do not. With a Marine's 128 this makes 224.
    const int reach = marineRange + 48 + 48;
    const int volley = 4 * WeaponTypes::Gauss_Rifle.damageAmount();
    EXPECT_EQ(grids.groundThreat(pastRightEdge(bunker, centre, reach).x, centre.y), volley);
    EXPECT_EQ(grids.airThreat(pastRightEdge(bunker, centre, reach).x, centre.y), volley);
    EXPECT_EQ(grids.groundThreat(pastRightEdge(bunker, centre, reach + 8).x, centre.y), 0);
}

// Goes through the states of addPresence, whose flags are completed, burrowed and disabled in that
// order. A burrowed Lurker threatens without occupying, one above ground occupies without
// threatening, and another burrowed unit does neither.
TEST_F(PlayersTest, BurrowedUnitsThreatenOnlyAsLurkers)
{
    PlayerGrids &grids = enemyGrids();
    grids.addPresence(UnitTypes::Zerg_Lurker, true, true, false, centre.x, centre.y);
    EXPECT_GT(grids.groundThreat(centre.x, centre.y), 0);
    EXPECT_EQ(grids.groundOccupancy(centre.x, centre.y), 0);
    // Must repeat the flags used on entry, since they decide which grids are taken back.
    grids.removeUnit(UnitTypes::Zerg_Lurker, centre.x, centre.y, true, true, false);

    grids.addPresence(UnitTypes::Zerg_Lurker, true, false, false, centre.x, centre.y);
    EXPECT_EQ(grids.groundThreat(centre.x, centre.y), 0);
    EXPECT_EQ(grids.groundOccupancy(centre.x, centre.y), 1);
    grids.removeUnit(UnitTypes::Zerg_Lurker, centre.x, centre.y, true, false, false);

    grids.addPresence(UnitTypes::Zerg_Hydralisk, true, true, false, centre.x, centre.y);
    // Holds for the whole grid only because both Lurkers were removed in full before.
    EXPECT_TRUE(gridsAreEmpty(grids));
}

TEST_F(PlayersTest, AddingThenRemovingAUnitLeavesTheGridsEmpty)
{
    struct Case
    {
        int player;
        UnitType type;
        bool completed, burrowed, disabled;
    };
    // Covers the states that change what is entered: unfinished, burrowed and disabled units,
    // units that detect, and units such as the Bunker, Carrier and Reaver that do not simply fire
    // a weapon of their own.
    const Case cases[] = {
        {0, UnitTypes::Protoss_Dragoon, true, false, false},       {0, UnitTypes::Protoss_Photon_Cannon, true, false, false},
        {0, UnitTypes::Protoss_Photon_Cannon, false, false, false}, {0, UnitTypes::Protoss_Observer, true, false, false},
        {0, UnitTypes::Protoss_Carrier, true, false, false},       {0, UnitTypes::Protoss_Reaver, true, false, false},
        {1, UnitTypes::Terran_Bunker, true, false, false},         {1, UnitTypes::Terran_Siege_Tank_Siege_Mode, true, false, false},
        {1, UnitTypes::Terran_Siege_Tank_Tank_Mode, true, false, true}, {1, UnitTypes::Zerg_Lurker, true, true, false},
        {1, UnitTypes::Zerg_Lurker, true, false, false},           {1, UnitTypes::Zerg_Zergling, true, true, false},
        {1, UnitTypes::Terran_Missile_Turret, true, false, false}, {1, UnitTypes::Terran_Science_Vessel, true, false, false},
        {1, UnitTypes::Zerg_Spore_Colony, true, false, false},     {1, UnitTypes::Protoss_Dark_Templar, true, false, true},
    };
    for (const Case &c : cases)
    {
        PlayerGrids &grids = Players::get(game->playerView(0, c.player));
        // The reach runs over the map's edge here: 100 pixels from the border is less than our
        // Cannon's 208. Adding and removing have to cut it off in the same way.
        grids.addPresence(c.type, c.completed, c.burrowed, c.disabled, 100, 100); // near the map corner
        grids.addPresence(c.type, c.completed, c.burrowed, c.disabled, centre.x, centre.y);
        // The destination comes before the origin. The move is 40 pixels, or five walk tiles, so
        // for longer reaches the old and new areas overlap and the shared cells must come out
        // right as well.
        grids.moveUnit(c.type, c.burrowed, c.disabled, c.type, c.burrowed, c.disabled, centre.x + 40, centre.y, centre.x,
                       centre.y, c.completed);
        // Here the position comes before the flags, unlike in addPresence. Ints and bools convert
        // silently, so the compiler will not report a mix-up.
        grids.removeUnit(c.type, 100, 100, c.completed, c.burrowed, c.disabled);
        grids.removeUnit(c.type, centre.x + 40, centre.y, c.completed, c.burrowed, c.disabled);
        EXPECT_TRUE(gridsAreEmpty(grids)) << c.type << " of player " << c.player;
    }
}

// The same rule as in the test before, but for tracked units, whose records must notice each
// change and update the grids themselves.
TEST_F(PlayersTest, UnitRecordsLeaveNothingBehindThroughMovesBurrowsAndDisables)
{
    struct Case
    {
        int player;
        UnitType type;
        bool burrows, disables, completes;
    };
    const Case cases[] = {
        {0, UnitTypes::Protoss_Dragoon, false, true, false},      {0, UnitTypes::Protoss_Observer, false, false, false},
        {1, UnitTypes::Zerg_Lurker, true, false, false},          {1, UnitTypes::Zerg_Hydralisk, true, true, false},
        {1, UnitTypes::Zerg_Sunken_Colony, false, false, true},   {1, UnitTypes::Zerg_Spore_Colony, false, false, true},
        {0, UnitTypes::Protoss_Photon_Cannon, false, false, true},
    };
    for (const Case &c : cases)
    {
        host::HostUnit &unit = create(c.player, c.type, centre);
        // Rows that complete start with an unfinished building, which the first step after
        // tracking still sees as such.
        unit.completed = !c.completes;
        if (c.completes) unit.hitPoints = 50;
        const std::shared_ptr<UnitImpl> record = track(unit);
        step();
        // Move, burrow, lockdown and completion all arrive in one step, so the record has to take
        // out the old state and enter the new one as a whole. Buildings stay where they are.
        if (!c.type.isBuilding()) unit.position = centre + Position(64, 24);
        unit.burrowed = c.burrows;
        unit.lockdownTimer = c.disables ? 100 : 0;
        unit.completed = true;
        step();
        unit.burrowed = false;
        unit.lockdownTimer = 0;
        step();
        PlayerGrids &grids = Players::get(record->owner);
        // Removes the unit as the record now describes it. If an earlier update had used other
        // values than the record holds, the difference would remain in the grids.
        grids.removeUnit(record->type, record->position.x, record->position.y, record->completed, record->burrowed, record->disabled);
        EXPECT_TRUE(gridsAreEmpty(grids)) << c.type;
        records.clear();
        game->killUnit(unit);
    }
}

// A longer weapon range must widen the threat of units that are already in the grids, and of all
// of them, which is why there are two Dragoons.
TEST_F(PlayersTest, RangeUpgradeMovesEveryDragoonsThreat)
{
    host::HostUnit &first = create(0, UnitTypes::Protoss_Dragoon, centre);
    host::HostUnit &second = create(0, UnitTypes::Protoss_Dragoon, centre + Position(0, 400));
    track(first);
    track(second);
    // Between the old reach (4 tiles - 16) and the new one (6 tiles - 16).
    const Position between = pastRightEdge(UnitTypes::Protoss_Dragoon, centre, 4 * 32 - 16 + 32);
    EXPECT_EQ(ourGrids().groundThreat(between.x, between.y), 0);

    game->player(0).upgradeLevels[UpgradeTypes::Singularity_Charge] = 1;
    Players::update();
    EXPECT_EQ(Players::upgradeTracker(self())->weaponRange(WeaponTypes::Phase_Disruptor), 6 * 32);
    EXPECT_EQ(ourGrids().groundThreat(between.x, between.y), 20);

    // The same as entering the grids afresh at the new range.
    PlayerGrids expected;
    // The tracker already knows the upgrade, so units entered here get the long range from the
    // start. Margin and size must equal those of our own grids, or the comparison below fails for
    // reasons unrelated to the upgrade.
    expected.tracker = Players::upgradeTracker(self());
    expected.margin = -16;
    for (RangeGrid *grid : {&expected.groundOccupancy, &expected.groundThreat, &expected.staticGroundThreat,
                            &expected.airThreat, &expected.detection, &expected.siegeTankVicinity})
        grid->resize(64, 64);
    expected.addPresence(UnitTypes::Protoss_Dragoon, true, false, false, first.position.x, first.position.y);
    expected.addPresence(UnitTypes::Protoss_Dragoon, true, false, false, second.position.x, second.position.y);
    // Compares every cell, so leftovers of the old range or a cell counted twice would show, not
    // just a wrong reach.
    EXPECT_EQ(ourGrids().groundThreat.data, expected.groundThreat.data);
    EXPECT_EQ(ourGrids().airThreat.data, expected.airThreat.data);
}

// The enemy's longer range is reported from observation. It has to reach Marines and Bunkers, as
// both shoot the Gauss Rifle, and reporting it again must change nothing.
TEST_F(PlayersTest, ObservedGaussRangeReachesMarinesAndBunkersOnce)
{
    const UnitType bunker = UnitTypes::Terran_Bunker;
    const UnitType marine = UnitTypes::Terran_Marine;
    track(create(1, bunker, centre));
    // 624 pixels from the Bunker on both axes, so the two threat areas, 256 and 208 deep, never
    // overlap and can be read separately.
    track(create(1, marine, Position(400, 400)));
    PlayerGrids &grids = enemyGrids();

    grids.tracker->setObservedRange(WeaponTypes::Gauss_Rifle, grids);
    const int shot = WeaponTypes::Gauss_Rifle.damageAmount();
    // The observed range is 160, so the Bunker reaches 160 + 48 + 48 = 256 pixels and the Marine,
    // without the Bunker's extra, 208.
    EXPECT_EQ(grids.groundThreat(pastRightEdge(bunker, centre, 160 + 48 + 48).x, centre.y), 4 * shot);
    EXPECT_EQ(grids.groundThreat(pastRightEdge(bunker, centre, 160 + 48 + 48 + 8).x, centre.y), 0);
    EXPECT_EQ(grids.groundThreat(pastRightEdge(marine, Position(400, 400), 160 + 48).x, 400), shot);

    // A copy, not a reference, so the second report cannot change it.
    const auto before = grids.groundThreat.data;
    grids.tracker->setObservedRange(WeaponTypes::Gauss_Rifle, grids);
    EXPECT_EQ(grids.groundThreat.data, before);
}

// Cached values follow upgrades upwards but stay put when the host later reports less.
TEST_F(PlayersTest, TrackerCachesOnlyGrow)
{
    // Our own tracker, since the host shows us none of the enemy's upgrade levels.
    UpgradeTracker &tracker = *Players::upgradeTracker(self());
    EXPECT_EQ(tracker.weaponRange(WeaponTypes::Scarab), 256);
    EXPECT_EQ(tracker.weaponRange(WeaponTypes::Pulse_Cannon), 256);

    EXPECT_EQ(tracker.unitCooldown(UnitTypes::Zerg_Zergling), 8);
    game->player(0).upgradeLevels[UpgradeTypes::Adrenal_Glands] = 1;
    Players::update(); // the level is cached
    EXPECT_EQ(tracker.upgradeLevel(UpgradeTypes::Adrenal_Glands), 1);
    // Each update works out the cooldown before it takes in the new level, so the change shows one
    // update late.
    EXPECT_EQ(tracker.unitCooldown(UnitTypes::Zerg_Zergling), 8);
    Players::update(); // the cooldown follows: 8 / 2, raised to 5
    EXPECT_EQ(tracker.unitCooldown(UnitTypes::Zerg_Zergling), 5);

    const double slow = tracker.unitTopSpeed(UnitTypes::Zerg_Zergling);
    const int slowFixed = tracker.unitTopSpeedFixed(UnitTypes::Zerg_Zergling);
    game->player(0).upgradeLevels[UpgradeTypes::Metabolic_Boost] = 1;
    Players::update();
    EXPECT_GT(tracker.unitTopSpeed(UnitTypes::Zerg_Zergling), slow);
    EXPECT_GT(tracker.unitTopSpeedFixed(UnitTypes::Zerg_Zergling), slowFixed);
    // The fixed value has 8 fractional bits and drops the rest: a speed of 5.5 would be 1408.
    EXPECT_EQ(tracker.unitTopSpeedFixed(UnitTypes::Zerg_Zergling), int(tracker.unitTopSpeed(UnitTypes::Zerg_Zergling) * 256));

    // Both levels go back to 0 in the host, yet the faster speed and the level 1 must stay.
    game->player(0).upgradeLevels[UpgradeTypes::Metabolic_Boost] = 0;
    game->player(0).upgradeLevels[UpgradeTypes::Adrenal_Glands] = 0;
    Players::update();
    EXPECT_GT(tracker.unitTopSpeed(UnitTypes::Zerg_Zergling), slow);
    EXPECT_EQ(tracker.upgradeLevel(UpgradeTypes::Adrenal_Glands), 1);
}

// Here the damage changes and not the range, so the amount held in each cell has to be replaced.
TEST_F(PlayersTest, ScarabDamageUpgradeMovesTheReaversThreat)
{
    host::HostUnit &reaver = create(0, UnitTypes::Protoss_Reaver, centre);
    const std::shared_ptr<UnitImpl> record = track(reaver);
    EXPECT_GT(ourGrids().groundThreat(centre.x, centre.y), 0);
    game->player(0).upgradeLevels[UpgradeTypes::Scarab_Damage] = 1;
    Players::update(); // the level is read
    Players::update(); // the damage follows it
    // Removal uses the upgraded damage. If the grid still held the old amount, the cells would be
    // left with the difference between the two.
    ourGrids().removeUnit(record->type, centre.x, centre.y, true, false, false);
    EXPECT_TRUE(gridsAreEmpty(ourGrids()));
}

TEST_F(PlayersTest, ObservedRangeLeavesUnfinishedBunkersAlone)
{
    // An unfinished Bunker has no threat to shift yet.
    host::HostUnit &bunker = create(1, UnitTypes::Terran_Bunker, centre);
    // Set before tracking, so that the record enters the Bunker as unfinished.
    bunker.completed = false;
    const std::shared_ptr<UnitImpl> record = track(bunker);
    enemyGrids().tracker->setObservedRange(WeaponTypes::Gauss_Rifle, enemyGrids());
    // Between the host's reach and the observed one.
    EXPECT_EQ(enemyGrids().groundThreat(pastRightEdge(UnitTypes::Terran_Bunker, centre, 240).x, centre.y), 0);
    // The first flag is false to match the entry. Removing it as completed would take away a
    // threat that was never added.
    enemyGrids().removeUnit(record->type, centre.x, centre.y, false, false, false);
    EXPECT_TRUE(gridsAreEmpty(enemyGrids()));
}
