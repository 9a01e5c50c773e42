/*
 * Plays small host games through player views of the units and checks how transports take cargo
 * aboard, carry it and let it out. The fixtures set up two bases and reveal the map to both
 * players. A test then creates units, gives an order through the owner's view and advances frames
 * until the host's own unit state shows the result. Cargo is recorded on both sides, in the
 * transport's loadedUnits and in the passenger's transport pointer, so a test that skips boarding
 * has to set both.
 */
#include "Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace UP = BWAPI::UpgradeTypes;

namespace
{
    struct Field
    {
        explicit Field(BWAPI::Race enemy = BWAPI::Races::Zerg) : s(openMap(), enemy)
        {
            s.game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
            // Any enemy race other than Zerg gets a Command Center.
            s.game.createBuilding(1, enemy == BWAPI::Races::Zerg ? UT::Zerg_Hatchery : UT::Terran_Command_Center, {56, 56});
            // With the map revealed to both sides, a unit that the enemy cannot see is hidden by
            // its transport and not by distance or fog.
            s.game.revealAll(0);
            s.game.revealAll(1);
        }
        Scenario s;
    };

    // A scenario with Terran as the first player, for Bunkers and Dropships.
    struct TerranField
    {
        TerranField()
            : game(openMap(), {PlayerSetup{"Us", BWAPI::Races::Terran, 0}, PlayerSetup{"Them", BWAPI::Races::Zerg, 1}})
        {
            game.createBuilding(0, UT::Terran_Command_Center, {2, 2});
            game.createBuilding(1, UT::Zerg_Hatchery, {56, 56});
            game.revealAll(0);
            game.revealAll(1);
            installDynamics(game);
        }
        // Looks at the unit as its owner does, so that orders given through the result come from
        // the owning player.
        BWAPI::Unit view(const HostUnit &u) { return game.unitView(u.owner, u); }
        HostGame game;
    };
}

TEST(Transport, ShuttleLoadsWhatFitsAndHidesItFromTheEnemy)
{
    Field f;
    HostGame &game = f.s.game;
    HostUnit &shuttle = game.createUnit(0, UT::Protoss_Shuttle, {1000, 1000});
    HostUnit &reaver = game.createUnit(0, UT::Protoss_Reaver, {1100, 1000});
    HostUnit &zealot = game.createUnit(0, UT::Protoss_Zealot, {900, 1000});
    HostUnit &secondReaver = game.createUnit(0, UT::Protoss_Reaver, {1000, 1100});
    HostUnit &marine = game.createUnit(0, UT::Terran_Marine, {1000, 900});
    ASSERT_TRUE(f.s.view(shuttle)->load(f.s.view(reaver)));
    ASSERT_TRUE(f.s.view(zealot)->load(f.s.view(shuttle))) << "the cargo may be told to board, too";
    EXPECT_FALSE(f.s.view(shuttle)->load(f.s.view(marine))) << "a Shuttle carries Protoss only";
    // Both orders run at once: the Reaver is fetched by the Shuttle and the Zealot boards on its
    // own order. The test stops here unless both are aboard within 200 frames.
    ASSERT_GT(f.s.framesUntil([&] { return reaver.isLoaded() && zealot.isLoaded(); }, 200), 0);
    EXPECT_EQ(shuttle.loadedUnits.size(), 2u);
    EXPECT_EQ(f.s.view(shuttle)->getLoadedUnits().size(), 2u);
    EXPECT_EQ(f.s.view(reaver)->getTransport(), f.s.view(shuttle));
    EXPECT_FALSE(f.s.view(1, reaver)->exists()) << "the enemy cannot see inside";
    // Reaver 4 + Zealot 2 of 8: another Reaver does not fit.
    EXPECT_FALSE(f.s.view(shuttle)->load(f.s.view(secondReaver)));
    // Read straight after the refused load, before another order can change the player's last
    // error.
    EXPECT_EQ(game.lastError(0), BWAPI::Errors::Insufficient_Space);
    EXPECT_FALSE(f.s.view(reaver)->move({0, 0})) << "loaded units take no orders";

    // The cargo rides along.
    ASSERT_TRUE(f.s.view(shuttle)->move({1400, 1000}));
    // Stops 10 pixels short of the target, so the test does not depend on the exact frame or pixel
    // of arrival.
    ASSERT_GT(f.s.framesUntil([&] { return f.s.game.unit(shuttle.id).position.x >= 1390; }, 300), 0);
    EXPECT_EQ(reaver.position, shuttle.position);
}

TEST(Transport, UnloadAllAtAPositionDropsOneUnitEveryFifteenFrames)
{
    Field f;
    HostGame &game = f.s.game;
    HostUnit &shuttle = game.createUnit(0, UT::Protoss_Shuttle, {1000, 1000});
    std::vector<HostUnit *> cargo;
    for (int i = 0; i < 4; ++i)
    {
        HostUnit &zealot = game.createUnit(0, UT::Protoss_Zealot, {1000, 1000});
        // Puts the Zealot aboard without flying frames for it. Both links are needed: isLoaded()
        // and the drop loop below look at the two ends of the same relation.
        zealot.transport = &shuttle;
        shuttle.loadedUnits.push_back(&zealot);
        cargo.push_back(&zealot);
    }
    ASSERT_TRUE(f.s.view(shuttle)->unloadAll({1300, 1000}));
    std::vector<int> dropFrames;
    for (int i = 0; i < 400 && dropFrames.size() < 4; ++i)
    {
        // Counts the cargo on either side of a single frame. A frame gives at most one entry
        // however many units leave in it, so four entries from four Zealots also prove that no two
        // left together.
        const std::size_t before = shuttle.loadedUnits.size();
        game.advanceFrame();
        if (shuttle.loadedUnits.size() < before) dropFrames.push_back(game.frame());
    }
    ASSERT_EQ(dropFrames.size(), 4u);
    // With the first drop at frame f, the others come at f + 15, f + 30 and f + 45.
    for (std::size_t i = 1; i < dropFrames.size(); ++i) EXPECT_EQ(dropFrames[i] - dropFrames[i - 1], 15);
    for (HostUnit *z : cargo)
    {
        EXPECT_FALSE(z->isLoaded());
        EXPECT_LE(z->position.getApproxDistance({1300, 1000}), 64);
        // Leaving the Shuttle makes the Zealots visible to the enemy again, the reverse of what
        // boarding does.
        EXPECT_TRUE(f.s.view(1, *z)->exists());
    }
    // With the hold empty the unload order ends and the Shuttle goes back to its idle order.
    EXPECT_EQ(shuttle.order, BWAPI::Orders::PlayerGuard);
}

TEST(Transport, UnloadOneLeavesTheRestAboard)
{
    Field f;
    HostGame &game = f.s.game;
    HostUnit &shuttle = game.createUnit(0, UT::Protoss_Shuttle, {1000, 1000});
    HostUnit &a = game.createUnit(0, UT::Protoss_Zealot, {1000, 1000});
    HostUnit &b = game.createUnit(0, UT::Protoss_Dragoon, {1000, 1000});
    for (HostUnit *u : {&a, &b})
    {
        u->transport = &shuttle;
        shuttle.loadedUnits.push_back(u);
    }
    // The Dragoon was put aboard last, so naming it shows that unload takes the unit asked for and
    // not the first in the list.
    ASSERT_TRUE(f.s.view(shuttle)->unload(f.s.view(b)));
    ASSERT_GT(f.s.framesUntil([&] { return !b.isLoaded(); }, 20), 0);
    // Thirty frames are two drop intervals of 15. A Shuttle that went on unloading would have let
    // the Zealot out by then.
    game.advanceFrames(30);
    EXPECT_TRUE(a.isLoaded());
    EXPECT_EQ(shuttle.loadedUnits, std::vector<HostUnit *>{&a});
}

TEST(Transport, UnitsInADestroyedTransportDie)
{
    Field f;
    HostGame &game = f.s.game;
    HostUnit &shuttle = game.createUnit(0, UT::Protoss_Shuttle, {1000, 1000});
    HostUnit &reaver = game.createUnit(0, UT::Protoss_Reaver, {1000, 1000});
    reaver.transport = &shuttle;
    shuttle.loadedUnits.push_back(&reaver);
    HostUnit &hydralisk = game.createUnit(1, UT::Zerg_Hydralisk, {1100, 1000});
    // The target is the Shuttle as player 1 sees it, because the order is given by player 1's
    // Hydralisk.
    ASSERT_TRUE(f.s.view(hydralisk)->attack(f.s.view(1, shuttle)));
    ASSERT_GT(f.s.framesUntil([&] { return !shuttle.alive; }, 2000), 0);
    // The attack order named only the Shuttle; the Reaver dies because its transport does.
    EXPECT_FALSE(reaver.alive);
    EXPECT_FALSE(f.s.view(reaver)->exists());
}

TEST(Transport, OverlordCarriesOnlyWithVentralSacs)
{
    // Built directly because the first player must be Zerg here, which neither fixture offers.
    HostGame game(openMap(), {PlayerSetup{"Us", BWAPI::Races::Zerg, 0}, PlayerSetup{"Them", BWAPI::Races::Protoss, 1}});
    game.createBuilding(0, UT::Zerg_Hatchery, {2, 2});
    game.createBuilding(1, UT::Protoss_Nexus, {56, 56});
    installDynamics(game);
    HostUnit &overlord = game.createUnit(0, UT::Zerg_Overlord, {1000, 1000});
    HostUnit &hydralisk = game.createUnit(0, UT::Zerg_Hydralisk, {1040, 1000});
    BWAPI::Unit o = game.unitView(0, overlord), h = game.unitView(0, hydralisk);
    EXPECT_FALSE(o->load(h));
    // Sets the level directly instead of researching it. The same two units are then accepted, so
    // the upgrade alone decides.
    game.player(0).upgradeLevels[UP::Ventral_Sacs] = 1;
    ASSERT_TRUE(o->load(h));
    game.advanceFrames(200);
    EXPECT_TRUE(hydralisk.isLoaded());
}

TEST(Transport, BunkerTakesFourInfantryThatShootFromIt)
{
    TerranField t;
    HostGame &game = t.game;
    HostUnit &bunker = game.createBuilding(0, UT::Terran_Bunker, {30, 30});
    std::vector<HostUnit *> marines;
    // Five Marines stand in a row 60 pixels below the Bunker's centre, at x offsets -40, -20, 0,
    // 20 and 40. The fifth is kept back to find the Bunker full.
    for (int i = 0; i < 5; ++i) marines.push_back(&game.createUnit(0, UT::Terran_Marine, {bunker.position.x - 40 + i * 20, bunker.position.y + 60}));
    HostUnit &vulture = game.createUnit(0, UT::Terran_Vulture, {bunker.position.x, bunker.position.y - 80});
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(t.view(*marines[std::size_t(i)])->load(t.view(bunker)));
    // Asked before any frame has run since the four orders, so the refusal is about the kind of
    // unit and not about a full Bunker.
    EXPECT_FALSE(t.view(bunker)->load(t.view(vulture))) << "a Bunker takes infantry only";
    int frames = 0;
    while (frames++ < 200 && bunker.loadedUnits.size() < 4) game.advanceFrame();
    ASSERT_EQ(bunker.loadedUnits.size(), 4u);
    EXPECT_FALSE(t.view(*marines[4])->load(t.view(bunker)));
    EXPECT_EQ(game.lastError(0), BWAPI::Errors::Insufficient_Space);

    // 150 pixels from the Bunker's edge: beyond a Marine's 128, within the Bunker's 128 + 32. All four
    // fire at once for 6 each.
    HostUnit &zergling = game.createUnit(1, UT::Zerg_Zergling,
                                         {bunker.position.x + UT::Terran_Bunker.dimensionRight() + 1 + 150 + UT::Zerg_Zergling.dimensionLeft(), bunker.position.y});
    ASSERT_GT(t.game.unit(zergling.id).hitPoints, 0);
    // One counter serves the three waiting loops below, so their limits of 10, 100 and 200 are
    // running totals and not fresh allowances.
    int waited = 0;
    while (waited++ < 10 && zergling.hitPoints == 35) game.advanceFrame();
    // The loop stops at the first frame that changes the hit points. One Marine firing alone would
    // leave 35 - 6 = 29; 11 means that all four shots landed in the same frame.
    EXPECT_EQ(zergling.hitPoints, 35 - 24);
    while (waited++ < 100 && zergling.alive) game.advanceFrame();
    EXPECT_FALSE(zergling.alive);
    // The Zergling died before it could bite the Bunker.
    EXPECT_EQ(bunker.hitPoints, UT::Terran_Bunker.maxHitPoints());

    // Out again; a Bunker cannot move, so they come out where it stands.
    ASSERT_TRUE(t.view(bunker)->unloadAll());
    while (waited++ < 200 && !bunker.loadedUnits.empty()) game.advanceFrame();
    EXPECT_TRUE(bunker.loadedUnits.empty());
    EXPECT_FALSE(marines[0]->isLoaded());
}
