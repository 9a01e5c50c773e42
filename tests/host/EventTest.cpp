/*
 * Checks which events and which state each player's view of the game receives. The tests change
 * the game directly, by creating, moving or killing units or adding events, and then read the
 * event lists through BWAPI. An event list lasts one frame, so each check depends on the frames
 * advanced before it. Units and players are compared as the viewer's own objects, because the two
 * views hand out different pointers for the same thing.
 */
#include "TestMaps.h"

#include "host/HostGame.h"

#include <BWAPI/Bullet.h>
#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

using namespace host;
namespace UT = BWAPI::UnitTypes;
using BWAPI::EventType::Enum;

namespace
{
    // The viewer's events about players' units (the map's neutral units left out).
    std::vector<std::pair<Enum, BWAPI::Unit>> unitEvents(const HostGame &game, BWAPI::Game *view)
    {
        std::vector<std::pair<Enum, BWAPI::Unit>> result;
        for (const BWAPI::Event &e : view->getEvents())
        {
            // The owner is taken from the host's unit and not from the view, because the view of a
            // unit that was just hidden no longer tells what it was.
            if (game.hostUnit(e.getUnit())->owner != game.neutralPlayer()) result.emplace_back(e.getType(), e.getUnit());
        }
        return result;
    }
}

TEST(Events, DiscoveryHidingAndDeathReachEachViewerInItsOwnTerms)
{
    HostGame game(hosttest::twoBaseMap(), {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", BWAPI::Races::Zerg, 1}});
    // The two units start some 1,800 pixels apart, far beyond either one's sight, so neither
    // player knows of the other's unit yet.
    HostUnit &zealot = game.createUnit(0, UT::Protoss_Zealot, {200, 1000});
    HostUnit &ling = game.createUnit(1, UT::Zerg_Zergling, {1800, 1800});
    BWAPI::Game *ours = game.view(0);
    BWAPI::Game *theirs = game.view(1);
    // A viewer's handle for a unit stays the same object, so these pointers can be taken now and
    // compared with events of later frames.
    BWAPI::Unit zealotOurs = game.unitView(0, zealot), zealotTheirs = game.unitView(1, zealot), lingOurs = game.unitView(0, ling);
    using List = std::vector<std::pair<Enum, BWAPI::Unit>>;

    game.refresh();
    EXPECT_EQ(unitEvents(game, ours), (List{{Enum::UnitDiscover, zealotOurs}, {Enum::UnitShow, zealotOurs}}));
    game.advanceFrame();
    EXPECT_TRUE(unitEvents(game, ours).empty()) << "events last one frame";

    // Revealing the map leads to events with the next frame, in the fixed order discover, then
    // show. Taking the sight away gives hide, then evade.
    game.revealAll(0);
    game.advanceFrame();
    EXPECT_EQ(unitEvents(game, ours), (List{{Enum::UnitDiscover, lingOurs}, {Enum::UnitShow, lingOurs}}));
    game.unrevealAll(0);
    game.advanceFrame();
    EXPECT_EQ(unitEvents(game, ours), (List{{Enum::UnitHide, lingOurs}, {Enum::UnitEvade, lingOurs}}));

    // Once the Zergling has seen the Zealot, both players hear of its death.
    ling.position = {260, 1000};
    // At 60 pixels the Zergling sees the Zealot. The first frame brings the discovery events and
    // the second clears them, so only the deaths are listed below.
    game.advanceFrames(2);
    // The destroy events are added at once to the current frame's lists, without advancing.
    game.killUnit(zealot);
    EXPECT_EQ(unitEvents(game, ours), (List{{Enum::UnitDestroy, zealotOurs}}));
    EXPECT_EQ(unitEvents(game, theirs), (List{{Enum::UnitDestroy, zealotTheirs}}));
    game.killUnit(zealot);
    EXPECT_EQ(ours->getEvents().size(), 1u) << "a unit dies once";

    // In the frame of its death the unit no longer exists, but what it was stays readable
    // to those who heard of it, so the destroy handlers can tell a mineral field or a building.
    for (BWAPI::Unit view : {zealotOurs, zealotTheirs})
    {
        EXPECT_FALSE(view->exists());
        EXPECT_EQ(view->getType(), UT::Protoss_Zealot);
        // Each viewer has its own object for player 0, so the expected pointer depends on whose
        // handle is looked at.
        EXPECT_EQ(view->getPlayer(), game.playerView(view == zealotOurs ? 0 : 1, 0));
        EXPECT_EQ(view->getPosition(), BWAPI::Position(200, 1000));
    }
    EXPECT_TRUE(ours->self()->getUnits().empty()) << "a dead unit is in no unit list";
    game.advanceFrame();
    EXPECT_EQ(zealotOurs->getType(), UT::Unknown) << "after its frame a dead unit is unknown";
}

TEST(Events, ScenarioEventsAndFrameFlags)
{
    HostGame game(hosttest::twoBaseMap(), {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", BWAPI::Races::Terran, 1}});
    game.placeStartingUnits();
    game.refresh();
    // Past the first frame, whose neutral units all count as seen, and the frame they drop out of sight.
    game.advanceFrames(2);
    BWAPI::Game *ours = game.view(0);

    // The event goes to the other player's view, naming the leaver as that view's enemy. The one
    // who left gets none.
    game.addPlayerLeft(1);
    ASSERT_EQ(ours->getEvents().size(), 1u);
    EXPECT_EQ(ours->getEvents().front().getType(), Enum::PlayerLeft);
    EXPECT_EQ(ours->getEvents().front().getPlayer(), ours->enemy());
    EXPECT_TRUE(ours->enemy()->leftGame());
    EXPECT_TRUE(game.view(1)->getEvents().empty());

    // Units are stored in the order they were placed: Nexus and 4 Probes, then Command Center and
    // 4 SCVs. Ten from the end is thus the Nexus, and the assertion below guards that count.
    HostUnit &nexus = game.unit(int(game.units().size()) - 10);
    ASSERT_EQ(nexus.type, UT::Protoss_Nexus);
    game.addUnitEvent(Enum::UnitComplete, nexus);
    EXPECT_EQ(ours->getEvents().back().getUnit(), game.unitView(0, nexus));
    EXPECT_EQ(game.view(1)->getEvents().size(), 0u) << "they cannot see our Nexus";
    // Unlike addUnitEvent, which goes by who can see the unit, addEvent names the one viewer that
    // gets the event.
    game.addEvent(1, BWAPI::Event::NukeDetect({100, 100}));
    EXPECT_EQ(game.view(1)->getEvents().back().getPosition(), BWAPI::Position(100, 100));

    // Frame count, the frame step hook, and the flags.
    std::vector<int> stepped;
    // Two frames have passed, so the next three are 3, 4 and 5. The hook runs after the count has
    // gone up, which is why it records 3 first.
    game.setFrameStep([&](HostGame &g) { stepped.push_back(g.frame()); });
    game.advanceFrames(3);
    EXPECT_EQ(ours->getFrameCount(), 5);
    EXPECT_EQ(stepped, (std::vector<int>{3, 4, 5}));
    EXPECT_FALSE(ours->isPaused());
    EXPECT_FALSE(ours->isReplay());
    EXPECT_EQ(ours->getLatencyFrames(), 2);
    EXPECT_EQ(ours->getRemainingLatencyFrames(), 2);
    // The views read these settings from the game directly, so they change without a new frame.
    game.setPaused(true);
    game.setReplay(true);
    game.setLatencyFrames(5);
    game.setRemainingLatencyFrames(3);
    EXPECT_TRUE(ours->isPaused());
    EXPECT_TRUE(ours->isReplay());
    EXPECT_EQ(ours->getLatencyFrames(), 5);
    EXPECT_EQ(ours->getRemainingLatencyFrames(), 3);

    // Bullets and nuke dots.
    HostBullet &shot = game.createBullet(1, BWAPI::BulletTypes::Gauss_Rifle_Hit, {330, 320});
    // The last unit placed belongs to the enemy's base. The bullet is over our Nexus and visible,
    // but its source is not, so the view gives null for it.
    shot.source = &game.unit(int(game.units().size()) - 1);
    EXPECT_EQ(ours->getBullets().size(), 1u) << "in our sight";
    EXPECT_EQ(ours->getBullets()[0]->getType(), BWAPI::BulletTypes::Gauss_Rifle_Hit);
    EXPECT_EQ(ours->getBullets()[0]->getPlayer(), ours->enemy());
    EXPECT_EQ(ours->getBullets()[0]->getSource(), nullptr) << "the shooter is out of our sight";
    // Over the enemy's base: the bullet exists in the game, yet our list stays at one.
    HostBullet &far = game.createBullet(1, BWAPI::BulletTypes::Gauss_Rifle_Hit, {1700, 1700});
    EXPECT_EQ(ours->getBullets().size(), 1u);
    EXPECT_FALSE(game.bulletView(0, far)->exists());
    // The reference is still used after the removal: the view of a removed bullet can be asked for
    // and says it does not exist.
    game.removeBullet(shot);
    EXPECT_TRUE(ours->getBullets().empty());
    EXPECT_FALSE(game.bulletView(0, shot)->exists());
    game.nukeDots().push_back({500, 500});
    EXPECT_EQ(ours->getNukeDots(), std::vector<BWAPI::Position>{BWAPI::Position(500, 500)});
}
