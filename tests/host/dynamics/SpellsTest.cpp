/*
 * Checks spells in the host game: what they cost, whom they reach, how long they last and what
 * they do to orders and damage. A test places a caster with 200 energy and its targets, orders the
 * spell through a player's view, lets the latency and the effect pass, and compares targets with
 * units left outside. Most tests use the Casters fixture, where player 0 casts. Units that must
 * not act on their own get a long orderTimer, since a stray fight would change the hit points
 * being measured.
 */
#include "Scenario.h"

#include <gtest/gtest.h>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace TT = BWAPI::TechTypes;
namespace UP = BWAPI::UpgradeTypes;

TEST(Spells, PsionicStormStrikesEightTimesForFourteenIgnoringArmourAndDoesNotStack)
{
    Scenario s(openMap(), BWAPI::Races::Terran);
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
    game.createBuilding(1, UT::Terran_Command_Center, {56, 56});
    game.revealAll(0);
    game.revealAll(1);
    game.player(0).researched[TT::Psionic_Storm] = true;
    // Raises the tank's armour from 1 to 4. If armour counted, a strike would do 10 instead of 14
    // and the total would be 80, not 112.
    game.player(1).upgradeLevels[UP::Terran_Vehicle_Plating] = 3;
    HostUnit &templar = game.createUnit(0, UT::Protoss_High_Templar, {1000, 1000});
    HostUnit &second = game.createUnit(0, UT::Protoss_High_Templar, {1000, 1040});
    templar.energy = second.energy = 200;
    // Tanks in tank mode do not reach the Templar from there; 150 hit points, armour 1 + 3.
    HostUnit &tank = game.createUnit(1, UT::Terran_Siege_Tank_Tank_Mode, {1200, 1000});
    HostUnit &outside = game.createUnit(1, UT::Terran_Siege_Tank_Tank_Mode, {1200, 1200});
    // The Depot covers pixels 1152 to 1247 across and 960 to 1023 down, so the storm's centre lies
    // on it and its full hit points are not due to distance.
    HostUnit &depot = game.createBuilding(1, UT::Terran_Supply_Depot, {36, 30});
    for (HostUnit *u : {&tank, &outside}) u->orderTimer = 1000; // they stand still
    ASSERT_TRUE(s.view(templar)->useTech(TT::Psionic_Storm, tank.position));
    // The second storm lies 8 pixels beside the first, so the tank stands in both. If they added
    // up, 2 x 112 = 224 would kill a tank with 150 hit points.
    ASSERT_TRUE(s.view(second)->useTech(TT::Psionic_Storm, BWAPI::Position(tank.position.x + 8, tank.position.y)));
    game.advanceFrames(game.latencyFrames() + 1);
    EXPECT_EQ(templar.energy, 200 - 75);
    EXPECT_EQ(second.energy, 200 - 75);
    EXPECT_TRUE(tank.underStorm);
    // Long enough for the eight strikes to land and for the storm to end, which the cleared
    // underStorm flag confirms.
    game.advanceFrames(80);
    EXPECT_EQ(tank.hitPoints, 150 - 8 * 14) << "one storm's worth: 112, armour ignored";
    EXPECT_EQ(outside.hitPoints, 150);
    EXPECT_EQ(depot.hitPoints, UT::Terran_Supply_Depot.maxHitPoints()) << "storms spare buildings";
    EXPECT_FALSE(tank.underStorm);

    templar.energy = 50;
    // A storm costs 75, so with 50 energy the order is refused at once and no frame has to pass.
    EXPECT_FALSE(s.view(templar)->useTech(TT::Psionic_Storm, tank.position));
    EXPECT_EQ(game.lastError(0), BWAPI::Errors::Insufficient_Energy);
}

namespace
{
    // Two players of any races with every tech researched, seeing the whole map.
    struct Casters
    {
        Casters(BWAPI::Race first, BWAPI::Race second)
            : game(openMap(), {PlayerSetup{"Us", first, 0}, PlayerSetup{"Them", second, 1}})
        {
            game.createBuilding(0, depot(first), {2, 2});
            game.createBuilding(1, depot(second), {56, 56});
            game.revealAll(0);
            game.revealAll(1);
            // Only player 0 gets the techs, so spells have to be cast from that side. The other
            // player provides targets and attackers.
            for (int t = 0; t < 35; ++t) game.player(0).researched[BWAPI::TechType(t)] = true;
            installDynamics(game);
        }
        static BWAPI::UnitType depot(BWAPI::Race r)
        {
            return r == BWAPI::Races::Zerg ? UT::Zerg_Hatchery : r == BWAPI::Races::Terran ? UT::Terran_Command_Center : UT::Protoss_Nexus;
        }
        HostUnit &caster(BWAPI::UnitType type, BWAPI::Position at)
        {
            HostUnit &u = game.createUnit(0, type, at);
            u.energy = 200;
            return u;
        }
        // The timer only holds back what the unit would do by itself. Orders given by a player
        // still work, as the tests show by sending such units to move or attack.
        HostUnit &still(int player, BWAPI::UnitType type, BWAPI::Position at)
        {
            HostUnit &u = game.createUnit(player, type, at);
            u.orderTimer = 5000; // does not go looking for a fight
            return u;
        }
        // Gives the owner's view. An enemy target must instead be fetched with game.unitView(0,
        // ...), because the order belongs to player 0.
        BWAPI::Unit view(const HostUnit &u) { return game.unitView(u.owner, u); }
        template <class Done> bool waitFor(Done done, int limit)
        {
            for (int i = 0; i < limit; ++i)
            {
                game.advanceFrame();
                if (done()) return true;
            }
            return false;
        }
        HostGame game;
    };
}

TEST(Spells, StasisFieldFreezesAndShieldsEveryoneInIt)
{
    Casters c(BWAPI::Races::Protoss, BWAPI::Races::Zerg);
    HostUnit &arbiter = c.caster(UT::Protoss_Arbiter, {800, 1000});
    HostUnit &caught = c.still(1, UT::Zerg_Hydralisk, {1000, 1000});
    HostUnit &free = c.still(1, UT::Zerg_Hydralisk, {1000, 1200});
    ASSERT_TRUE(c.view(arbiter)->useTech(TT::Stasis_Field, caught.position));
    c.game.advanceFrames(c.game.latencyFrames() + 1);
    EXPECT_EQ(arbiter.energy, 200 - TT::Stasis_Field.energyCost());
    EXPECT_LE(caught.stasisTimer, 720);
    // A small range instead of one value, because the timer may already have run for a few frames
    // when it is read.
    EXPECT_GE(caught.stasisTimer, 715);
    EXPECT_EQ(free.stasisTimer, 0);
    EXPECT_FALSE(c.game.unitView(1, caught)->move({500, 500})) << "a unit in stasis takes no orders";
    // Added once the stasis holds and left free to act, 100 pixels from the frozen Hydralisk, so
    // that there is an attacker to be protected from.
    HostUnit &dragoon = c.game.createUnit(0, UT::Protoss_Dragoon, {1000, 900});
    c.game.advanceFrames(100);
    EXPECT_EQ(caught.hitPoints, UT::Zerg_Hydralisk.maxHitPoints()) << "nor can it be hurt";
    EXPECT_TRUE(dragoon.alive);
    // Together with the 100 frames before, 820 have passed, which is more than the 720 the stasis
    // can last.
    c.game.advanceFrames(720);
    EXPECT_EQ(caught.stasisTimer, 0);
}

TEST(Spells, DefensiveMatrixTakesTheHitsUntilSpent)
{
    Casters c(BWAPI::Races::Terran, BWAPI::Races::Zerg);
    HostUnit &vessel = c.caster(UT::Terran_Science_Vessel, {800, 1000});
    HostUnit &marine = c.still(0, UT::Terran_Marine, {1000, 1000});
    ASSERT_TRUE(c.view(vessel)->useTech(TT::Defensive_Matrix, c.view(marine)));
    c.game.advanceFrames(c.game.latencyFrames() + 1);
    EXPECT_EQ(marine.defenseMatrixPoints, 250);
    HostUnit &zergling = c.game.createUnit(1, UT::Zerg_Zergling, {1030, 1000});
    ASSERT_TRUE(c.game.unitView(1, zergling)->attack(c.game.unitView(1, marine)));
    c.game.advanceFrames(60);
    EXPECT_EQ(marine.hitPoints, 40);
    EXPECT_LT(marine.defenseMatrixPoints, 250);
    // The Matrix must lose points in whole bites of a Zergling's 5 damage. After three bites 235
    // would be left, and 250 - 235 = 15 divides by 5. The Marine keeps its 40 hit points
    // meanwhile.
    EXPECT_EQ((250 - marine.defenseMatrixPoints) % 5, 0) << "5 a bite";
}

TEST(Spells, IrradiatePlagueAndEnsnareWearUnitsDown)
{
    // Irradiate: 250 over 296 frames to organic units within 32 pixels of its target.
    {
        Casters c(BWAPI::Races::Terran, BWAPI::Races::Protoss);
        HostUnit &vessel = c.caster(UT::Terran_Science_Vessel, {700, 1000});
        HostUnit &target = c.still(1, UT::Protoss_Zealot, {1000, 1000});
        HostUnit &beside = c.still(1, UT::Protoss_High_Templar, {1030, 1000});
        HostUnit &machine = c.still(1, UT::Protoss_Dragoon, {1000, 1040});
        HostUnit &far = c.still(1, UT::Protoss_High_Templar, {1000, 1200});
        ASSERT_TRUE(c.view(vessel)->useTech(TT::Irradiate, c.game.unitView(0, target)));
        // Outlasts the 296 frames of the effect, so the checks see its final result.
        c.game.advanceFrames(400);
        EXPECT_FALSE(target.alive) << "100 hit points; shields do not help";
        EXPECT_FALSE(beside.alive);
        EXPECT_EQ(machine.hitPoints, UT::Protoss_Dragoon.maxHitPoints());
        EXPECT_EQ(far.hitPoints, UT::Protoss_High_Templar.maxHitPoints());
    }
    // Plague: 300 over 296 frames, never the last hit point, buildings too.
    {
        Casters c(BWAPI::Races::Zerg, BWAPI::Races::Terran);
        HostUnit &defiler = c.caster(UT::Zerg_Defiler, {700, 1000});
        HostUnit &marine = c.still(1, UT::Terran_Marine, {1000, 1000});
        HostUnit &depot = c.game.createBuilding(1, UT::Terran_Supply_Depot, {30, 32});
        // The target point lies between the two victims: 10 pixels below the Marine and 14 above
        // the Depot's upper edge at 1024.
        ASSERT_TRUE(c.view(defiler)->useTech(TT::Plague, BWAPI::Position(1000, 1010)));
        c.game.advanceFrames(400);
        // Plague could do 300, far more than the Marine's 40 hit points, but it stops at 1. The
        // Depot has enough to take it in full: 500 - 300 = 200.
        EXPECT_EQ(marine.hitPoints, 1);
        EXPECT_EQ(depot.hitPoints, 500 - 300);
    }
    // Ensnare: half speed for 296 frames.
    {
        Casters c(BWAPI::Races::Zerg, BWAPI::Races::Protoss);
        HostUnit &queen = c.caster(UT::Zerg_Queen, {700, 1000});
        HostUnit &zealot = c.still(1, UT::Protoss_Zealot, {1000, 1000});
        HostUnit &other = c.still(1, UT::Protoss_Zealot, {1000, 1400});
        ASSERT_TRUE(c.view(queen)->useTech(TT::Ensnare, zealot.position));
        // The Queen starts 300 pixels away, so the test waits for the effect itself instead of
        // counting on a fixed frame.
        ASSERT_TRUE(c.waitFor([&] { return zealot.ensnareTimer > 0; }, 100));
        EXPECT_EQ(queen.energy, 200 - TT::Ensnare.energyCost());
        ASSERT_TRUE(c.game.unitView(1, zealot)->move({1000, 1900}));
        ASSERT_TRUE(c.game.unitView(1, other)->move({1000, 1900}));
        const int y0 = zealot.position.y, y1 = other.position.y;
        c.game.advanceFrames(60);
        // Both Zealots walk straight down for the same 60 frames, so the ratio of their ways is
        // the ratio of their speeds. The free one starts 500 pixels from the goal and cannot
        // arrive early, which would spoil the ratio.
        EXPECT_NEAR(double(zealot.position.y - y0) / double(other.position.y - y1), 0.5, 0.1);
    }
}

TEST(Spells, DarkSwarmStopsShotsAndDisruptionWebStopsAttacks)
{
    {
        Casters c(BWAPI::Races::Zerg, BWAPI::Races::Terran);
        HostUnit &defiler = c.caster(UT::Zerg_Defiler, {700, 1000});
        HostUnit &zergling = c.still(0, UT::Zerg_Zergling, {1000, 1000});
        zergling.hitPoints = 35;
        ASSERT_TRUE(c.view(defiler)->useTech(TT::Dark_Swarm, zergling.position));
        ASSERT_TRUE(c.waitFor([&] { return zergling.underDarkSwarm; }, 100));
        // Created only when the swarm already covers the Zergling, so no shot can land before it.
        // At 110 pixels the Marine is within its range of 4 tiles, 128 pixels.
        HostUnit &marine = c.game.createUnit(1, UT::Terran_Marine, {1000, 1110});
        ASSERT_TRUE(c.game.unitView(1, marine)->attack(c.game.unitView(1, zergling)));
        // Set again so that the Zergling stays under the swarm during the 60 frames.
        zergling.orderTimer = 5000;
        c.game.advanceFrames(60);
        EXPECT_EQ(zergling.hitPoints, 35) << "a Marine's shots do not get through";
    }
    {
        Casters c(BWAPI::Races::Protoss, BWAPI::Races::Terran);
        HostUnit &corsair = c.caster(UT::Protoss_Corsair, {700, 900});
        HostUnit &marine = c.still(1, UT::Terran_Marine, {1000, 1000});
        ASSERT_TRUE(c.view(corsair)->useTech(TT::Disruption_Web, marine.position));
        ASSERT_TRUE(c.waitFor([&] { return marine.underDisruptionWeb; }, 100));
        // Moves the Corsair far off, so that it takes no part in what follows.
        corsair.position = BWAPI::Position(300, 300);
        HostUnit &zealot = c.still(0, UT::Protoss_Zealot, {1000, 1100});
        ASSERT_TRUE(c.game.unitView(1, marine)->attack(c.game.unitView(1, zealot)));
        c.game.advanceFrames(60);
        // Damage would take shields first, so full shields mean that no shot landed. The attack
        // order itself was accepted; the web only keeps it from having an effect.
        EXPECT_EQ(zealot.shields, UT::Protoss_Zealot.maxShields());
    }
}

TEST(Spells, TemplarMergeIntoArchonsAndRecallBringsUnitsHome)
{
    for (bool dark : {false, true})
    {
        Casters c(BWAPI::Races::Protoss, BWAPI::Races::Zerg);
        const BWAPI::UnitType templar = dark ? UT::Protoss_Dark_Templar : UT::Protoss_High_Templar;
        HostUnit &a = c.caster(templar, {1000, 1000});
        HostUnit &b = c.caster(templar, {1060, 1000});
        const int supply = c.game.supplyUsed(0, BWAPI::Races::Protoss);
        ASSERT_TRUE(c.view(a)->useTech(dark ? TT::Dark_Archon_Meld : TT::Archon_Warp, c.view(b)));
        const BWAPI::UnitType into = dark ? UT::Protoss_Dark_Archon : UT::Protoss_Archon;
        // Counts frames until the first Templar's record takes the new type, or gives -1. It is
        // written out because waitFor tells only whether the condition came true, not when.
        const int frames = [&] {
            for (int i = 1; i <= 1000; ++i)
            {
                c.game.advanceFrame();
                if (a.type == into) return i;
            }
            return -1;
        }();
        // At least the build time, not exactly, because the two start 60 pixels apart and have to
        // meet first. A merge that never ends gives -1 and fails here too.
        EXPECT_GE(frames, into.buildTime());
        EXPECT_FALSE(b.alive);
        // One Templar becomes the new unit and the other dies. Two Templar at 4 in halves equal
        // one Archon at 8, so the supply must not change.
        EXPECT_EQ(c.game.supplyUsed(0, BWAPI::Races::Protoss), supply);
    }
    Casters c(BWAPI::Races::Protoss, BWAPI::Races::Zerg);
    HostUnit &arbiter = c.caster(UT::Protoss_Arbiter, {600, 600});
    HostUnit &zealot = c.still(0, UT::Protoss_Zealot, {1500, 1500});
    ASSERT_TRUE(c.view(arbiter)->useTech(TT::Recall, zealot.position));
    // The Zealot starts 900 pixels away on both axes and does not move by itself, so only the
    // Recall can bring it within 64 pixels of the Arbiter. A timeout gives -1 and fails the check.
    ASSERT_GT([&] {
        for (int i = 1; i <= 400; ++i)
        {
            c.game.advanceFrame();
            if (zealot.position.getApproxDistance(arbiter.position) < 64) return i;
        }
        return -1;
    }(), 0);
}
