/*
 * Compares what the game answers inside a HostGame::PlayerCall, where answers are kept for reuse,
 * with what it answers outside one. answers() writes a game's state out as text lines,
 * answersInCall() does the same from kept data, and PlayerCallGame sets up the scene. A PlayerCall
 * works by scope: its construction opens the call and its destruction closes it. The tests change
 * the game between calls or inside one and check that no old answer survives.
 */
#include "TestMaps.h"

#include "host/HostGame.h"
#include "host/MapBuilder.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace host;
namespace UT = BWAPI::UnitTypes;

namespace
{
    // None is included so that the supply lookup is also asked beyond the three playable races.
    const BWAPI::Race races[] = {BWAPI::Races::Zerg, BWAPI::Races::Terran, BWAPI::Races::Protoss, BWAPI::Races::None};

    // Everything the game answers from what it keeps through a player's call, as one text, so that
    // answers inside and outside a call compare in one expectation that names the first difference.
    std::vector<std::string> answers(HostGame &game)
    {
        std::vector<std::string> out;
        for (int v = 0; v < game.playerCount(); ++v)
        {
            for (BWAPI::Player p : game.view(v)->getPlayers())
            {
                std::string units = "units of " + std::to_string(p->getID()) + " seen by " + std::to_string(v) + ":";
                // The ids are written in the order the set gives them, so a change of order shows
                // as a difference too.
                for (BWAPI::Unit u : p->getUnits()) units += " " + std::to_string(u->getID());
                out.push_back(units);
            }
        }
        // The upper bound is inclusive, which takes in the neutral player.
        for (int p = 0; p <= game.neutralPlayer(); ++p)
        {
            for (BWAPI::Race r : races)
            {
                out.push_back("supply of " + std::to_string(p) + " " + r.getName() + ": " + std::to_string(game.supplyUsed(p, r)) + "/" +
                              std::to_string(game.supplyTotal(p, r)));
            }
        }
        // Viewers run from one below the first player to one past the last. unitView() is asked
        // only within the range of real players.
        for (int v = -1; v <= game.playerCount(); ++v)
        {
            for (const HostUnit &u : game.units())
            {
                out.push_back("viewer " + std::to_string(v) + " unit " + std::to_string(u.id) + ": access " + std::to_string(game.canAccess(v, u)) +
                              " data " + std::to_string(game.canReadData(v, u)) + " visible " + std::to_string(game.isUnitVisible(v, u)) +
                              " powered " + std::to_string(game.isPowered(u)) +
                              (v >= 0 && v < game.playerCount() ? " reads type " + std::to_string(game.unitView(v, u)->getType().getID()) : ""));
            }
            // Positions are pixels, 32 to a tile, and start 16 outside the map. The step of 24
            // moves through the tile: -16, 8, 32 and 56 fall at offsets 16, 8, 0 and 24, so edges
            // and inner points are both sampled.
            for (int y = -16; y < game.map().height * 32 + 16; y += 24)
            {
                std::string row = "power of " + std::to_string(v) + " row " + std::to_string(y) + ": ";
                for (int x = -16; x < game.map().width * 32 + 16; x += 24) row += game.hasPower(v, x, y, UT::Protoss_Gateway) ? '1' : '0';
                out.push_back(row);
            }
        }
        return out;
    }

    std::vector<std::string> answersInCall(HostGame &game)
    {
        // Closes on return, after the result has been built, so each use of this function is one
        // complete call.
        HostGame::PlayerCall call(game);
        answers(game); // the first asks fill what the call keeps; the second read it back
        return answers(game);
    }

    // Two Protoss and Zerg bases with a bit of everything the answers depend on.
    struct PlayerCallGame
    {
        HostGame game{hosttest::twoBaseMap(), {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", BWAPI::Races::Zerg, 1}}};
        // These point at units inside the game and are used after more units have been created, so
        // the scene relies on the game keeping its units in place.
        HostUnit *pylon = nullptr, *gateway = nullptr, *egg = nullptr, *shuttle = nullptr, *lurker = nullptr, *zealot = nullptr;

        PlayerCallGame()
        {
            game.placeStartingUnits();
            pylon = &game.createBuilding(0, UT::Protoss_Pylon, {14, 8});
            gateway = &game.createBuilding(0, UT::Protoss_Gateway, {16, 8});
            // Only the Zealot at the front is in training and takes supply; the Dragoon waits
            // behind it.
            gateway->trainingQueue = {UT::Protoss_Zealot, UT::Protoss_Dragoon};
            // Has to stay the second unit created after the powering Pylon: the case "a Pylon
            // finishes" finds it by that Pylon's id + 2.
            game.createBuilding(0, UT::Protoss_Pylon, {40, 40}).completed = false;
            egg = &game.createUnit(1, UT::Zerg_Egg, {1500, 1500});
            egg->buildType = UT::Zerg_Zergling;
            shuttle = &game.createUnit(0, UT::Protoss_Shuttle, {1400, 1400});
            zealot = &game.createUnit(0, UT::Protoss_Zealot, {1400, 1400});
            // Loading is recorded on both units, so the passenger's transport and the Shuttle's
            // list have to be set together.
            zealot->transport = shuttle;
            shuttle->loadedUnits = {zealot};
            lurker = &game.createUnit(1, UT::Zerg_Lurker, {1450, 1450});
            lurker->burrowed = true;
            game.createBuilding(1, UT::Zerg_Spawning_Pool, {45, 40});
            game.killUnit(game.createUnit(1, UT::Zerg_Zergling, {1420, 1420})); // destroyed in sight of us this frame
            // Comes after the fields written by hand, so each test starts from a refreshed game.
            game.refresh();
        }
    };
}

// What a module asks for during its call is answered from kept state: the answers must be the ones
// the game gives outside a call, for every player, race, unit and viewer.
TEST(PlayerCall, AnswersMatchTheGameOutsideACall)
{
    PlayerCallGame g;
    EXPECT_EQ(answersInCall(g.game), answers(g.game));
    // Revealing the map changes what player 0 may see, so the comparison is made a second time
    // under those answers.
    g.game.revealAll(0);
    EXPECT_EQ(answersInCall(g.game), answers(g.game)) << "with the whole map revealed";
}

// Between two calls the game moves on by any means (the frame step writes units' fields): what one
// call kept must not leak into the next.
TEST(PlayerCall, ChangesBetweenCallsShowInTheNextCall)
{
    struct Case
    {
        const char *change;
        std::function<void(PlayerCallGame &)> apply;
    };
    // Many of these write a unit's fields directly, without a HostGame method that could take note
    // of it. They work only because the next call starts with nothing kept.
    const Case cases[] = {
        {"the powering Pylon dies", [](PlayerCallGame &g) { g.game.killUnit(*g.pylon); }},
        {"a Pylon loses its completion", [](PlayerCallGame &g) { g.pylon->completed = false; }},
        {"a Pylon finishes", [](PlayerCallGame &g) { g.game.unit(g.pylon->id + 2).completed = true; }},
        {"a Pylon is mind-controlled", [](PlayerCallGame &g) { g.pylon->owner = 1; }},
        {"the Gateway's training is cancelled", [](PlayerCallGame &g) { g.gateway->trainingQueue.clear(); }},
        {"the egg hatches", [](PlayerCallGame &g) {
             // An egg of Zerglings yields two: the egg itself turns into one and the second is
             // created beside it.
             g.egg->type = UT::Zerg_Zergling;
             g.egg->buildType = UT::None;
             g.game.createUnit(1, UT::Zerg_Zergling, g.egg->position);
         }},
        {"the egg turns out a Mutalisk", [](PlayerCallGame &g) { g.egg->buildType = UT::Zerg_Mutalisk; }},
        {"a Zealot is unloaded", [](PlayerCallGame &g) {
             g.zealot->transport = nullptr;
             g.shuttle->loadedUnits.clear();
         }},
        {"the Lurker is detected", [](PlayerCallGame &g) { g.lurker->detected = true; }},
        {"a frame passes", [](PlayerCallGame &g) { g.game.advanceFrame(); }},
        {"the Shuttle flies home", [](PlayerCallGame &g) {
             // The loaded Zealot is moved along with its Shuttle, as it is still on board.
             g.shuttle->position = g.zealot->position = {300, 300};
             g.game.refresh();
         }},
    };
    for (const Case &c : cases)
    {
        PlayerCallGame g;
        // Taken in a call, so there are kept answers that could leak when the change is made.
        const std::vector<std::string> before = answersInCall(g.game);
        c.apply(g);
        const std::vector<std::string> after = answers(g.game);
        // Guards the case itself: with a change that alters no answer, the next expectation would
        // pass even on old data.
        EXPECT_NE(after, before) << c.change << ": the case should change an answer";
        EXPECT_EQ(answersInCall(g.game), after) << c.change;
    }
}

TEST(PlayerCall, KeptSupplyAndPowerFollowTheirUnits)
{
    PlayerCallGame g;
    BWAPI::Player us = g.game.view(0)->self();
    BWAPI::Player them = g.game.view(1)->self();
    BWAPI::Game *ours = g.game.view(0);
    // A copy of the position, so both blocks ask about the same point.
    const BWAPI::Position gatewayCentre = g.gateway->position;
    {
        HostGame::PlayerCall call(g.game);
        // Supply is counted in halves, so four Probes make 8 and a Zealot 4: 20 in all. The queued
        // Dragoon adds nothing.
        EXPECT_EQ(us->supplyUsed(), 8 + 4 + 4 + 4) << "Probes, the Zealot in training, the loaded Zealot, the Shuttle";
        EXPECT_EQ(us->supplyTotal(), 18 + 16) << "the unfinished Pylon gives none";
        // The Zergling killed during setup no longer counts, so the sum is 14.
        EXPECT_EQ(them->supplyUsed(), 8 + 2 + 4) << "Drones, the egg's two Zerglings, the Lurker";
        EXPECT_TRUE(ours->hasPowerPrecise(gatewayCentre.x, gatewayCentre.y, UT::Protoss_Gateway));
        EXPECT_TRUE(g.game.unitView(0, *g.gateway)->isPowered());
    }
    // All three changes are made with no call open; the next block's call has to see them.
    g.game.killUnit(*g.pylon);
    g.game.killUnit(*g.zealot);
    g.egg->type = UT::Zerg_Zergling;
    g.egg->buildType = UT::None;
    {
        HostGame::PlayerCall call(g.game);
        // The loaded Zealot's 4 are gone. The one in training still counts, though its Gateway has
        // lost power.
        EXPECT_EQ(us->supplyUsed(), 8 + 4 + 4);
        EXPECT_EQ(us->supplyTotal(), 18);
        // Only the egg's own unit has been turned into a Zergling; the second was not created, so
        // the pair's 2 drops to 1.
        EXPECT_EQ(them->supplyUsed(), 8 + 1 + 4) << "one of the two Zerglings so far";
        EXPECT_FALSE(ours->hasPowerPrecise(gatewayCentre.x, gatewayCentre.y, UT::Protoss_Gateway));
        EXPECT_FALSE(g.game.unitView(0, *g.gateway)->isPowered());
    }
}

// The scenario calls that make, kill or reveal drop what the call kept, so a test may use them
// inside a call.
TEST(PlayerCall, ScenarioCallsInsideACallDropTheKeptAnswers)
{
    // Each change goes through a HostGame method, unlike the direct field writes above, which are
    // made between calls.
    const std::vector<std::pair<const char *, std::function<void(PlayerCallGame &)>>> cases = {
        {"kill", [](PlayerCallGame &g) { g.game.killUnit(*g.pylon); }},
        {"create", [](PlayerCallGame &g) { g.game.createBuilding(0, UT::Protoss_Pylon, {20, 20}); }},
        {"reveal", [](PlayerCallGame &g) { g.game.revealAll(0); }},
        {"unreveal", [](PlayerCallGame &g) {
             g.game.unrevealAll(1);
             g.game.revealTile(1, {8, 8});
         }},
    };
    for (const auto &[name, apply] : cases)
    {
        PlayerCallGame g;
        // Stays open to the end of the iteration, so both rounds of answers fall within the same
        // call.
        HostGame::PlayerCall call(g.game);
        ASSERT_TRUE(g.game.inPlayerCall());
        const std::vector<std::string> before = answers(g.game);
        apply(g);
        const std::vector<std::string> after = answers(g.game);
        // If the kept answers were not dropped, the second round would repeat the first.
        EXPECT_NE(after, before) << name;
        {
            HostGame::PlayerCall nested(g.game);
            EXPECT_EQ(answers(g.game), after) << name << ": a nested call keeps the outer call's answers";
        }
        // The end of the nested call must not close the outer one.
        EXPECT_TRUE(g.game.inPlayerCall()) << name << ": the outer call is still open";
    }
}

// A view keeps nothing before the game's first player call, even on a map without neutral units.
TEST(PlayerCall, ViewsReadTheUnitBeforeAnyCall)
{
    // No mineral or geyser is placed, so the zealot created next does not follow any neutral unit.
    HostGame game(MapBuilder(16, 16).name("Bare").room(0, 0, 16, 16).startLocation({2, 2}).build(), {PlayerSetup{"Us", BWAPI::Races::Protoss}});
    HostUnit &zealot = game.createUnit(0, UT::Protoss_Zealot, {100, 100});
    EXPECT_EQ(game.unitView(0, zealot)->getType(), UT::Protoss_Zealot);
    {
        HostGame::PlayerCall call(game);
        EXPECT_EQ(game.unitView(0, zealot)->getType(), UT::Protoss_Zealot);
    }
    game.killUnit(zealot);
    game.advanceFrame();
    // The reference is used after the kill and a frame step, so the test relies on the game
    // keeping the dead unit's record. The view then reads Unknown, not the type last seen in the
    // call.
    EXPECT_EQ(game.unitView(0, zealot)->getType(), UT::Unknown) << "gone after the call";
}
