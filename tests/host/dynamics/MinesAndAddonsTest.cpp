/*
 * Covers Terran rules for Spider Mines, add-ons and lifting buildings. The tests share a fixture
 * that owns the game, gives commands through a player's view of a unit, and steps frames until a
 * condition holds. Commands take effect only after the game's latency, so the tests wait that long
 * before they look at the result. They then read the host's own unit data, which shows more than a
 * player's view does, such as a buried mine.
 */
#include "Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace TT = BWAPI::TechTypes;

namespace
{
    // Us as Terran against Zerg, with a building each so that neither side has lost from the
    // start. The dynamics go in last, once both bases stand.
    struct TerranField
    {
        TerranField() : game(openMap(), {PlayerSetup{"Us", BWAPI::Races::Terran, 0}, PlayerSetup{"Them", BWAPI::Races::Zerg, 1}})
        {
            game.createBuilding(0, UT::Terran_Command_Center, {2, 2});
            game.createBuilding(1, UT::Zerg_Hatchery, {56, 56});
            game.revealAll(0);
            game.revealAll(1);
            installDynamics(game);
        }
        // The unit as its owner sees it. To ask what the enemy sees, call game.unitView with the
        // other player.
        BWAPI::Unit view(const HostUnit &u) { return game.unitView(u.owner, u); }
        // Returns the number of frames played when the condition first holds, or -1 at the limit,
        // so callers test for more than 0. The condition is checked after each frame, so one that
        // already holds still costs a frame and gives 1.
        template <class Done> int framesUntil(Done done, int limit)
        {
            for (int i = 1; i <= limit; ++i)
            {
                game.advanceFrame();
                if (done()) return i;
            }
            return -1;
        }
        // Searches from the back of the unit list and skips the dead, so a mine just laid is found
        // before older ones. Null when no living unit of the type exists.
        HostUnit *findLast(BWAPI::UnitType type)
        {
            for (auto it = game.units().rbegin(); it != game.units().rend(); ++it)
                if (it->alive && it->type == type) return &game.unit(it->id);
            return nullptr;
        }
        // A Vulture of ours lays one of its three mines at (1000, 1200); the mine, or null when none
        // was laid within 200 frames.
        HostUnit *layMine(HostUnit &vulture)
        {
            // Grants the tech directly, with no Machine Shop, cost or research time; the mines
            // must then be given by hand as well.
            game.player(0).researched[BWAPI::TechTypes::Spider_Mines] = true;
            vulture.spiderMineCount = 3;
            if (!view(vulture)->useTech(BWAPI::TechTypes::Spider_Mines, BWAPI::Position(1000, 1200))) return nullptr;
            // The count falls from 3 to 2 when the mine is laid, which is the sign that it can be
            // looked up.
            if (framesUntil([&] { return vulture.spiderMineCount == 2; }, 200) < 0) return nullptr;
            return findLast(BWAPI::UnitTypes::Terran_Vulture_Spider_Mine);
        }
        HostGame game;
    };
}

TEST(SpiderMines, ResearchArmsEveryVultureWithThree)
{
    TerranField t;
    t.game.player(0).minerals = t.game.player(0).gas = 500;
    HostUnit &shop = t.game.createBuilding(0, UT::Terran_Machine_Shop, {20, 20});
    HostUnit &vulture = t.game.createUnit(0, UT::Terran_Vulture, {1000, 1000});
    // Refused before the research, so the three mines found at the end come from the research
    // itself.
    EXPECT_FALSE(t.view(vulture)->useTech(TT::Spider_Mines, BWAPI::Position(1000, 1100)));
    ASSERT_TRUE(t.view(shop)->research(TT::Spider_Mines));
    t.game.advanceFrames(t.game.latencyFrames() + TT::Spider_Mines.researchTime() + 1);
    EXPECT_EQ(vulture.spiderMineCount, 3);
}

TEST(SpiderMines, MineDigsInUnseenAndGoesOffUnderAnEnemy)
{
    // Spider Mines: 125 explosive, radial splash 50 / 75 / 100 pixels. A Zergling is small (half):
    // the one it hits dies; one whose edge is 80 to 100 pixels away takes 125 x 25% x 50% = 15.6.
    TerranField t;
    HostGame &game = t.game;
    HostUnit &vulture = game.createUnit(0, UT::Terran_Vulture, {1000, 1000});
    HostUnit *mine = t.layMine(vulture);
    ASSERT_NE(mine, nullptr);
    EXPECT_LE(mine->position.getApproxDistance({1000, 1200}), 32);
    ASSERT_GT(t.framesUntil([&] { return mine->burrowed; }, 60), 0);
    vulture.position = BWAPI::Position(600, 600); // out of the way
    game.advanceFrame();
    EXPECT_FALSE(game.unitView(1, *mine)->exists()) << "a buried mine is not seen without detection";

    // 30 pixels away, far closer than the Zergling that sets the mine off later, so distance
    // cannot be why it stays quiet.
    HostUnit &overlord = game.createUnit(1, UT::Zerg_Overlord, {mine->position.x + 30, mine->position.y});
    game.advanceFrames(40);
    EXPECT_TRUE(mine->alive) << "flyers do not set it off";
    EXPECT_EQ(overlord.hitPoints, UT::Zerg_Overlord.maxHitPoints());

    HostUnit &prey = game.createUnit(1, UT::Zerg_Zergling, {mine->position.x + 80, mine->position.y});
    HostUnit &bystander = game.createUnit(1, UT::Zerg_Zergling, {mine->position.x + 80, mine->position.y + 100});
    for (HostUnit *z : {&prey, &bystander}) z->orderTimer = 100; // they stand still
    ASSERT_GT(t.framesUntil([&] { return !mine->alive; }, 60), 0);
    EXPECT_FALSE(prey.alive);
    // The distance runs from the prey, where the mine goes off, to the top edge of the bystander:
    // 100 - 4 = 96 pixels, in the outer ring of 75 to 100.
    const int edge = bystander.position.y - UT::Zerg_Zergling.dimensionUp() - prey.position.y;
    ASSERT_GT(edge, 75);
    ASSERT_LE(edge, 100);
    // 35 - 15.6 leaves 19.4, shown rounded up as 20.
    EXPECT_EQ(bystander.hitPoints, 35 - 15);
}

TEST(SpiderMines, LaidMineTakesNoOrders)
{
    // Its owner cannot send a mine anywhere: it would walk off and fight like a unit that never
    // goes off.
    TerranField t;
    HostGame &game = t.game;
    HostUnit &vulture = game.createUnit(0, UT::Terran_Vulture, {1000, 1000});
    HostUnit *mine = t.layMine(vulture);
    ASSERT_NE(mine, nullptr);
    ASSERT_GT(t.framesUntil([&] { return mine->burrowed; }, 60), 0);
    // Taken once the mine is buried, since it may still move before that.
    const BWAPI::Position laid = mine->position;
    const BWAPI::Position away(1600, 1600);

    const BWAPI::Unit view = t.view(*mine);
    struct Case
    {
        const char *name;
        // Returns whether the game accepted the order. The lambdas hold references to the test's
        // locals, so they must be called before it returns.
        std::function<bool()> order;
    };
    const Case cases[] = {
        {"attack-move", [&] { return view->attack(away); }},
        {"attack the Vulture", [&] { return view->attack(t.view(vulture)); }},
        {"move", [&] { return view->move(away); }},
        {"right-click", [&] { return view->rightClick(away); }},
        {"patrol", [&] { return view->issueCommand(BWAPI::UnitCommand(view, BWAPI::UnitCommandTypes::Patrol, nullptr, away.x, away.y, 0)); }},
        {"hold position", [&] { return view->issueCommand(BWAPI::UnitCommand(view, BWAPI::UnitCommandTypes::Hold_Position, nullptr, 0, 0, 0)); }},
        {"stop", [&] { return view->stop(); }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.order());
        // The latency and 30 frames more, so that an order which took effect despite the refusal
        // would have time to show as movement or a changed order.
        game.advanceFrames(game.latencyFrames() + 30);
        EXPECT_EQ(mine->order, BWAPI::Orders::VultureMine);
        EXPECT_EQ(mine->position, laid);
    }
    EXPECT_TRUE(mine->alive);
    EXPECT_TRUE(mine->burrowed);
    EXPECT_EQ(mine->position, laid);
}

TEST(Addons, MachineShopBuildsBesideTheFactoryAndAllowsSiegeTanks)
{
    TerranField t;
    HostGame &game = t.game;
    game.player(0).minerals = game.player(0).gas = 1000;
    HostUnit &factory = game.createBuilding(0, UT::Terran_Factory, {20, 20});
    game.advanceFrame();
    EXPECT_FALSE(t.view(factory)->train(UT::Terran_Siege_Tank_Tank_Mode));
    EXPECT_EQ(game.lastError(0), BWAPI::Errors::Insufficient_Tech);
    // An add-on needs no target or position: the type to build goes in the last argument, and the
    // place follows from the Factory.
    ASSERT_TRUE(t.view(factory)->issueCommand(BWAPI::UnitCommand(t.view(factory), BWAPI::UnitCommandTypes::Build_Addon, nullptr, 0, 0, UT::Terran_Machine_Shop)));
    game.advanceFrames(game.latencyFrames() + 1);
    // The link is set when construction starts, so the Factory points to its add-on well before
    // the add-on is complete.
    ASSERT_NE(factory.addon, nullptr);
    HostUnit &shop = *factory.addon;
    // The Factory fills columns 20 to 23 and rows 20 to 22. The shop starts at the next column,
    // 24, and one row down, 21, so its 2 rows end level with the Factory.
    EXPECT_EQ(shop.tilePosition(), BWAPI::TilePosition(24, 21)) << "at the lower right of the 4 x 3 Factory";
    EXPECT_FALSE(shop.completed);
    EXPECT_EQ(game.player(0).minerals, 1000 - UT::Terran_Machine_Shop.mineralPrice());
    EXPECT_FALSE(t.view(factory)->train(UT::Terran_Vulture)) << "busy with its add-on";
    const int frames = t.framesUntil([&] { return shop.completed; }, 2000);
    // Construction had already begun when counting started, hence the tolerance of 2 frames.
    EXPECT_NEAR(frames, UT::Terran_Machine_Shop.buildTime(), 2);
    EXPECT_EQ(t.view(factory)->getAddon(), t.view(shop));
    game.advanceFrame();
    EXPECT_TRUE(t.view(factory)->train(UT::Terran_Siege_Tank_Tank_Mode));
}

TEST(Lifting, BarracksLiftsOffFliesAndLandsWhereTheGroundIsFree)
{
    TerranField t;
    HostGame &game = t.game;
    game.player(0).minerals = 500;
    HostUnit &barracks = game.createBuilding(0, UT::Terran_Barracks, {20, 20});
    game.createBuilding(0, UT::Terran_Supply_Depot, {30, 30});
    game.advanceFrame();
    ASSERT_TRUE(t.view(barracks)->issueCommand(BWAPI::UnitCommand(t.view(barracks), BWAPI::UnitCommandTypes::Lift, nullptr, 0, 0, 0)));
    const int frames = t.framesUntil([&] { return barracks.lifted; }, 100);
    // The command waits out the latency, then the lift-off itself takes 24 frames.
    EXPECT_EQ(frames, game.latencyFrames() + 24);
    EXPECT_FALSE(t.view(barracks)->train(UT::Terran_Marine)) << "no training in the air";
    // Returns whether the order was accepted, not whether the building has landed. The tile is the
    // top left corner of the landing place.
    auto land = [&](BWAPI::TilePosition tile) {
        return t.view(barracks)->issueCommand(BWAPI::UnitCommand(t.view(barracks), BWAPI::UnitCommandTypes::Land, nullptr, tile.x, tile.y, 0));
    };
    // From (29, 29) the 4 x 3 Barracks would cover columns 29 to 32 and rows 29 to 31, which takes
    // in the 3 x 2 depot at (30, 30).
    EXPECT_FALSE(land({29, 29})) << "the depot is in the way";
    EXPECT_EQ(game.lastError(0), BWAPI::Errors::Unbuildable_Location);
    ASSERT_TRUE(land({24, 26}));
    // The flight is part of this wait, so only an upper limit is set.
    ASSERT_GT(t.framesUntil([&] { return !barracks.lifted; }, 1000), 0);
    EXPECT_EQ(barracks.tilePosition(), BWAPI::TilePosition(24, 26));
    game.advanceFrame();
    // Training was refused in the air, so this shows that landing gives the Barracks its normal
    // work back.
    EXPECT_TRUE(t.view(barracks)->train(UT::Terran_Marine));
}
