/*
 * Gives orders through the BWAPI unit interface to a small two-player game and checks how the host
 * answers and records them. The fixture builds the game and finds a few starting units, and the
 * tests then order them as player 0. An order's outcome shows in the call's return value, in the
 * player's last error and in the game's command record, which also keeps refused orders.
 * Resources, energy and building states are set directly on the host's objects, so a rule can be
 * tested without playing up to it. Frames pass only where a test advances them.
 */
#include "TestMaps.h"

#include "host/HostGame.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

#include <functional>

using namespace host;
namespace UT = BWAPI::UnitTypes;
namespace E = BWAPI::Errors;

namespace
{
    // Protoss at (8, 8) against Terran at (48, 48), each with its depot and four workers.
    class Commands : public ::testing::Test
    {
    protected:
        // Units must be placed before the loop can find them. Player 0 sees the whole map, so
        // tests can name the enemy's SCV as a target from the first frame.
        Commands() : game(hosttest::twoBaseMap(), {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", BWAPI::Races::Terran, 1}})
        {
            game.placeStartingUnits();
            game.revealAll(0);
            game.refresh();
            // Most pointers keep the first match. The Nexus needs no such check because only one
            // player is Protoss. The loop reads the units as const, so the id is used to fetch one
            // that tests may change.
            for (const HostUnit &u : game.units())
            {
                if (u.type == UT::Protoss_Nexus) nexus = &game.unit(u.id);
                if (u.type == UT::Protoss_Probe && !probe) probe = &game.unit(u.id);
                if (u.type == UT::Terran_SCV && !scv) scv = &game.unit(u.id);
                if (u.type.isMineralField() && !mineral) mineral = &game.unit(u.id);
                if (u.type == UT::Resource_Vespene_Geyser && !geyser) geyser = &game.unit(u.id);
            }
        }

        // The unit as player 0 sees it. Orders given through this view are player 0's, even when
        // the unit belongs to someone else.
        BWAPI::Unit ours(HostUnit *u) { return game.unitView(0, *u); }
        PlayerState &us() { return game.player(0); }
        // The building comes out finished, so a test that needs one under construction clears its
        // completed flag.
        HostUnit &build(BWAPI::UnitType type, BWAPI::TilePosition tile) { return game.createBuilding(0, type, tile); }

        HostGame game;
        // The game owns these units. Tests go on using the pointers after creating more units, so
        // a unit's address has to stay the same as the game grows.
        HostUnit *nexus = nullptr;
        HostUnit *probe = nullptr;
        HostUnit *scv = nullptr;
        HostUnit *mineral = nullptr;
        HostUnit *geyser = nullptr;
    };
}

TEST_F(Commands, RecordedWithFrameResultAndLastError)
{
    // Moves off frame 0, so that the command frame of 5 checked below cannot be confused with the
    // 0 of a unit that has had no order.
    game.advanceFrames(5);
    BWAPI::Unit n = ours(nexus);
    EXPECT_TRUE(n->train(UT::Protoss_Probe));
    EXPECT_EQ(game.view(0)->getLastError(), E::None);
    EXPECT_EQ(n->getLastCommand().getType(), BWAPI::UnitCommandTypes::Train);
    EXPECT_EQ(n->getLastCommand().getUnitType(), UT::Protoss_Probe);
    EXPECT_EQ(n->getLastCommand().getUnit(), n);
    EXPECT_EQ(n->getLastCommandFrame(), 5);
    EXPECT_EQ(game.unitView(1, *nexus)->getLastCommandFrame(), 0) << "another player's orders are hidden";

    game.advanceFrame();
    // A Probe costs 50 minerals, so 40 is just too little and the order is refused on frame 6.
    us().minerals = 40;
    EXPECT_FALSE(n->train(UT::Protoss_Probe));
    EXPECT_EQ(game.view(0)->getLastError(), E::Insufficient_Minerals);
    // The number behind the error is checked as well as its name, so a shift in the numbering
    // would show.
    EXPECT_EQ(int(game.view(0)->getLastError()), 11);
    EXPECT_EQ(n->getLastCommandFrame(), 5) << "a refused command changes nothing";

    BWAPI::Unit p = ours(probe);
    EXPECT_TRUE(p->gather(game.unitView(0, *mineral)));
    EXPECT_EQ(p->getLastCommand().getTarget(), game.unitView(0, *mineral));
    EXPECT_TRUE(n->setRallyPoint(BWAPI::Position(400, 500)));
    EXPECT_EQ(n->getRallyPosition(), BWAPI::Position(400, 500));

    const auto &log = game.commands();
    // Four orders were given: a Probe, a refused Probe, a gather and a rally point. The refused
    // one takes its place in the record with its error.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].frame, 5);
    EXPECT_TRUE(log[0].accepted);
    EXPECT_EQ(log[1].frame, 6);
    EXPECT_FALSE(log[1].accepted);
    EXPECT_EQ(log[1].error, E::Insufficient_Minerals);
    // The record points at the host's own units, not at a player's view of them.
    EXPECT_EQ(log[1].unit, nexus);
    EXPECT_EQ(log[2].command.target, mineral);
    EXPECT_EQ(log[3].command.type, BWAPI::UnitCommandTypes::Set_Rally_Position);
}

TEST_F(Commands, AnsweredByTheGameRules)
{
    us().minerals = 10000;
    us().gas = 10000;
    // The Pylon powers the Gateway and the Forge, and cases below switch it off and on through its
    // completed flag.
    HostUnit &pylon = build(UT::Protoss_Pylon, {20, 20});
    HostUnit &gateway = build(UT::Protoss_Gateway, {22, 18});
    HostUnit &forge = build(UT::Protoss_Forge, {18, 22});
    HostUnit &templar = game.createUnit(0, UT::Protoss_High_Templar, {700, 700});
    HostUnit &unfinished = build(UT::Protoss_Photon_Cannon, {20, 24});
    unfinished.completed = false;
    HostUnit &dead = game.createUnit(0, UT::Protoss_Zealot, {600, 600});
    game.killUnit(dead);

    // One order with the error it must give. The optional before step changes the game first, and
    // most cases leave it out.
    struct Case
    {
        const char *name;
        std::function<bool()> issue;
        BWAPI::Error expected;
        std::function<void()> before = nullptr;
    };
    const BWAPI::Position somewhere(900, 900);
    // The cases run in order on one game, and what a before step changes stays changed. Gas drops
    // to 10 for the Dragoon, which costs 50, and returns to 10000 only at the first upgrade.
    // Supply is 9 from the Nexus and 8 from the Pylon, 17 in all; four Probes, a High Templar and
    // six added Zealots use 4 + 2 + 12 = 18. The Zealots are still there in the unpowered case, so
    // its error shows that power is checked before supply. A case that is moved or removed can
    // change the answers after it.
    const std::vector<Case> cases = {
        {"train a worker", [&] { return ours(nexus)->train(UT::Protoss_Probe); }, E::None},
        {"train what another building makes", [&] { return ours(nexus)->train(UT::Protoss_Zealot); }, E::Incompatible_UnitType},
        {"train without the requirement", [&] { return ours(&gateway)->train(UT::Protoss_Dragoon); }, E::Insufficient_Tech},
        {"train without gas", [&] { return ours(&gateway)->train(UT::Protoss_Dragoon); }, E::Insufficient_Gas,
         [&] { build(UT::Protoss_Cybernetics_Core, {26, 22}); us().gas = 10; }},
        {"train beyond supply", [&] { return ours(&gateway)->train(UT::Protoss_Zealot); }, E::Insufficient_Supply,
         [&] { for (int i = 0; i < 6; ++i) game.createUnit(0, UT::Protoss_Zealot, {700, 600}); }},
        {"train unpowered", [&] { return ours(&gateway)->train(UT::Protoss_Zealot); }, E::Incompatible_State,
         [&] { pylon.completed = false; }},
        {"a dead unit", [&] { return ours(&dead)->move(somewhere); }, E::Unit_Does_Not_Exist, [&] { pylon.completed = true; }},
        {"an enemy unit", [&] { return game.unitView(0, *scv)->move(somewhere); }, E::Unit_Not_Owned},
        {"a building moves", [&] { return ours(nexus)->move(somewhere); }, E::Incompatible_UnitType},
        {"a worker moves", [&] { return ours(probe)->move(somewhere); }, E::None},
        {"return nothing", [&] { return ours(probe)->returnCargo(); }, E::Incompatible_State},
        {"return a load", [&] { return ours(probe)->returnCargo(); }, E::None, [&] { probe->carryingMinerals = true; }},
        {"gather from a bare geyser", [&] { return ours(probe)->gather(game.unitView(0, *geyser)); }, E::Incompatible_UnitType},
        {"attack a visible enemy", [&] { return ours(&templar)->attack(game.unitView(0, *scv)); }, E::Incompatible_UnitType},
        {"cancel a finished building", [&] { return ours(&gateway)->cancelConstruction(); }, E::Incompatible_State},
        {"cancel an unfinished building", [&] { return ours(&unfinished)->cancelConstruction(); }, E::None},
        {"an unfinished building takes orders", [&] { return ours(&unfinished)->stop(); }, E::Incompatible_State},
        {"upgrade", [&] { return ours(&forge)->upgrade(BWAPI::UpgradeTypes::Protoss_Ground_Weapons); }, E::None, [&] { us().gas = 10000; }},
        {"upgrade twice at once", [&] { return ours(&forge)->upgrade(BWAPI::UpgradeTypes::Protoss_Ground_Armor); }, E::Unit_Busy,
         [&] { forge.upgrade = BWAPI::UpgradeTypes::Protoss_Ground_Weapons; }},
        {"upgrade fully upgraded", [&] { return ours(&forge)->upgrade(BWAPI::UpgradeTypes::Protoss_Plasma_Shields); }, E::Fully_Upgraded,
         [&] { forge.upgrade = BWAPI::UpgradeTypes::None; us().upgradeLevels[BWAPI::UpgradeTypes::Protoss_Plasma_Shields] = 3; }},
        {"research at the wrong building", [&] { return ours(nexus)->research(BWAPI::TechTypes::Psionic_Storm); }, E::Incompatible_UnitType},
        {"cast unresearched", [&] { return ours(&templar)->useTech(BWAPI::TechTypes::Psionic_Storm, somewhere); }, E::Insufficient_Tech},
        {"cast without energy", [&] { return ours(&templar)->useTech(BWAPI::TechTypes::Psionic_Storm, somewhere); }, E::Insufficient_Energy,
         [&] { us().researched[BWAPI::TechTypes::Psionic_Storm] = true; }},
        {"cast", [&] { return ours(&templar)->useTech(BWAPI::TechTypes::Psionic_Storm, somewhere); }, E::None, [&] { templar.energy = 75; }},
        {"cast a unit spell at a position", [&] { return ours(&templar)->useTech(BWAPI::TechTypes::Hallucination, somewhere); },
         E::Incompatible_TechType},
        {"cast at a unit", [&] { return ours(&templar)->useTech(BWAPI::TechTypes::Psionic_Storm, game.unitView(0, *scv)); }, E::None,
         [&] { templar.energy = 75; }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.before) c.before();
        // The return value and the last error must agree: true goes with None and false with
        // anything else. The error is read straight after the order, before another can replace
        // it.
        EXPECT_EQ(c.issue(), c.expected == E::None);
        EXPECT_EQ(game.view(0)->getLastError(), c.expected);
    }
}

TEST_F(Commands, BuildingPlacementFollowsTheGameRules)
{
    us().minerals = 10000;
    BWAPI::Unit p = ours(probe);
    // Gives a build order and returns the error it left, where None means accepted. No frame
    // passes, so an accepted order puts nothing on the map and the same tiles can be tried again.
    auto refusal = [&](BWAPI::UnitType type, BWAPI::TilePosition tile) {
        p->build(type, tile);
        return game.view(0)->getLastError();
    };
    EXPECT_EQ(refusal(UT::Protoss_Pylon, {20, 20}), E::None);
    // A Pylon is 2 tiles wide. At column 63 it would also need column 64, and the map ends at 63.
    EXPECT_EQ(refusal(UT::Protoss_Pylon, {63, 20}), E::Invalid_Tile_Position) << "sticks out of the map";
    // The Pylon ordered above was accepted but does not stand yet, so there is no power here.
    EXPECT_EQ(refusal(UT::Protoss_Gateway, {20, 20}), E::Unbuildable_Location) << "no power";
    EXPECT_EQ(refusal(UT::Protoss_Nexus, {8, 8}), E::Unbuildable_Location) << "our Nexus stands there";
    EXPECT_EQ(refusal(UT::Protoss_Nexus, {6, 15}), E::Unbuildable_Location) << "too close to the minerals";
    EXPECT_EQ(refusal(UT::Protoss_Nexus, {9, 22}), E::None);
    EXPECT_EQ(refusal(UT::Protoss_Assimilator, {20, 20}), E::Unbuildable_Location) << "not on a geyser";
    EXPECT_EQ(refusal(UT::Protoss_Assimilator, geyser->tilePosition()), E::None);
    EXPECT_EQ(refusal(UT::Terran_Barracks, {20, 20}), E::Incompatible_UnitType) << "a Probe builds no Terran building";

    // Both places were accepted above, so the money is now the only thing wrong: 50 is below the
    // 100 of a Pylon and the 400 of a Nexus.
    us().minerals = 50;
    EXPECT_EQ(refusal(UT::Protoss_Pylon, {20, 20}), E::Insufficient_Minerals);
    EXPECT_EQ(refusal(UT::Protoss_Nexus, {9, 22}), E::Insufficient_Minerals);

    // Puts a real Pylon on the map to give the Gateways below their power. It covers columns 20
    // and 21 and rows 20 and 21.
    game.createBuilding(0, UT::Protoss_Pylon, {20, 20});
    us().minerals = 10000;
    EXPECT_EQ(refusal(UT::Protoss_Gateway, {22, 19}), E::None);
    // A Gateway is 4 x 3 tiles, so from (20, 21) it would cover the Pylon's lower row.
    EXPECT_EQ(refusal(UT::Protoss_Gateway, {20, 21}), E::Unbuildable_Location) << "overlaps the Pylon";
    // The Marine stands in the middle of tile (24, 19). The Gateway at (22, 19) covers columns 22
    // to 25 and rows 19 to 21, so the place accepted above is now blocked.
    game.createUnit(1, UT::Terran_Marine, {24 * 32 + 16, 19 * 32 + 16});
    EXPECT_EQ(refusal(UT::Protoss_Gateway, {22, 19}), E::Unbuildable_Location) << "a unit in the way";
    // Creep on one tile is enough: a Pylon at (30, 29) covers rows 29 and 30 and so touches it
    // with its lower row.
    game.setCreep({30, 30}, true);
    EXPECT_EQ(refusal(UT::Protoss_Pylon, {30, 29}), E::Unbuildable_Location) << "on creep";
}

// The record of every command grows between frames: however long the game, a frame's commands
// (here 1000 a frame, well past any first allocation) never move it inside a player's call.
TEST_F(Commands, TheRecordGrowsBetweenFramesOnly)
{
    for (int frame = 0; frame < 40; ++frame)
    {
        // A vector that grows past its capacity moves to new memory, so an unchanged address after
        // the orders shows that it did not grow among them. A reference to a record would
        // otherwise be left dangling.
        const CommandRecord *before = game.commands().data();
        for (int i = 0; i < 1000; ++i) ours(probe)->stop();
        EXPECT_EQ(game.commands().data(), before) << "frame " << frame;
        game.advanceFrame();
    }
    EXPECT_EQ(game.commands().size(), 40000u);
}

// Without the history the hook still sees every command, the record holds only the current
// frame's, and a long game does not grow it.
TEST_F(Commands, WithoutTheHistoryEachFrameKeepsOnlyItsOwnCommands)
{
    // Must come before the first order, so that the record follows the short rule from frame 0.
    game.keepCommandHistory(false);
    int hooked = 0;
    game.setCommandHook([&](const CommandRecord &) { ++hooked; });
    std::size_t capacity = 0;
    for (int frame = 0; frame < 40; ++frame)
    {
        const CommandRecord *before = game.commands().data();
        for (int i = 0; i < 1000; ++i) ours(probe)->stop();
        EXPECT_EQ(game.commands().data(), before) << "frame " << frame;
        // Stops the test on a wrong count, because front and back below need a record that is not
        // empty.
        ASSERT_EQ(game.commands().size(), 1000u) << "frame " << frame;
        EXPECT_EQ(game.commands().front().frame, game.frame());
        EXPECT_EQ(game.commands().back().frame, game.frame());
        // Measured once, after the first frame's 1000 orders. Later frames give just as many, so
        // the capacity has no reason to change.
        if (frame == 0) capacity = game.commands().capacity();
        EXPECT_EQ(game.commands().capacity(), capacity) << "frame " << frame;
        game.advanceFrame();
        // The old orders are dropped while the frame advances, not when the next order arrives.
        EXPECT_TRUE(game.commands().empty());
    }
    // 40 frames x 1000 orders. The hook's total matches the full history of the test above,
    // although the record held 1000 at most.
    EXPECT_EQ(hooked, 40000);
}
