/*
 * Checks when orders act: commands wait out the configured latency, idle units' order timers
 * follow a fixed countdown with periodic resets, and a whole match is reproducible from its seed.
 * The first two tests build a small scenario on an open map and step it frame by frame, reading
 * unit state directly. The last one plays full matches through a helper that flattens the final
 * state into a string, so that two games can be compared with one equality check.
 */
#include "Scenario.h"

#include "host/Match.h"
#include "host/Opponents.h"
#include "host/ShippedMaps.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace O = BWAPI::Orders;

TEST(Orders, CommandsTakeEffectAfterTheLatencyFrames)
{
    for (int latency : {2, 5})
    {
        SCOPED_TRACE(latency);
        Scenario s(openMap());
        HostGame &game = s.game;
        game.setLatencyFrames(latency);
        game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
        game.createBuilding(1, UT::Zerg_Hatchery, {58, 58});
        HostUnit &zealot = game.createUnit(0, UT::Protoss_Zealot, {1000, 1000});
        game.advanceFrames(3);
        const int issued = game.frame();
        ASSERT_TRUE(s.view(zealot)->move({1500, 1000}));
        EXPECT_EQ(zealot.lastCommandFrame, issued) << "the last command is known at once";
        const int frames = s.framesUntil([&] { return zealot.order == O::Move; }, 20);
        EXPECT_EQ(frames, latency);
        EXPECT_EQ(zealot.orderTargetPosition, BWAPI::Position(1500, 1000));
        // The wait ends on the first frame that shows the Move order, so exactly one step of 4
        // pixels has been taken: 1000 becomes 1004.
        EXPECT_EQ(zealot.position.x, 1000 + 4) << "moving from that frame on at the Zealot's speed";
    }
}

TEST(Orders, OrderTimersCountDownFromEightAndResetEvery150Frames)
{
    Scenario s(openMap(), BWAPI::Races::Zerg, 7);
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
    game.createBuilding(1, UT::Zerg_Hatchery, {58, 58});
    std::vector<HostUnit *> units;
    for (int i = 0; i < 6; ++i) units.push_back(&game.createUnit(0, UT::Protoss_Dragoon, {800 + 40 * i, 1000}));
    std::vector<int> before(units.size());
    bool resetsVaried = false;
    for (int f = 0; f < 320; ++f)
    {
        // Copied before the frame advances, because the step overwrites the timers the countdown
        // is checked against.
        for (std::size_t i = 0; i < units.size(); ++i) before[i] = units[i]->orderTimer;
        game.advanceFrame();
        const int g = game.frame();
        // True on frames 8, 158, 308 and so on.
        const bool reset = g >= 8 && (g - 8) % 150 == 0;
        for (std::size_t i = 0; i < units.size(); ++i)
        {
            const int t = units[i]->orderTimer;
            ASSERT_GE(t, 0);
            ASSERT_LE(t, 8);
            // A timer at 0 wraps to 8, so a full cycle lasts nine frames. On a reset frame any
            // value from 0 to 8 passes, and one unit differing from the first is enough.
            if (!reset) { ASSERT_EQ(t, before[i] == 0 ? 8 : before[i] - 1) << "frame " << g; }
            else if (t != units[0]->orderTimer) resetsVaried = true;
        }
    }
    EXPECT_TRUE(resetsVaried) << "a reset frame gives the units their own timers";
}

namespace
{
    // Everything that tells one game from another at its end.
    std::string playAndDescribe(std::uint32_t seed)
    {
        HostGame game(*shippedMap("Crossroads"), {PlayerSetup{"Idle", BWAPI::Races::Protoss, -1}, PlayerSetup{"Rush", BWAPI::Races::Random, -1}}, seed);
        game.placeStartingUnits();
        installDynamics(game);
        std::vector<std::unique_ptr<BWAPI::AIModule>> opponents;
        // The race is read back from the game because the player was set up as Random; the script
        // has to match what was drawn.
        const std::string name = game.player(1).race.getName() == "Zerg" ? "zerg-rush" : game.player(1).race.getName() == "Terran" ? "terran-rush" : "protoss-rush";
        opponents.push_back(makeOpponent(name, *game.view(1)));
        const MatchResult r = playMatch(game, nullptr, opponents, 20000);
        std::ostringstream out;
        out << name << " " << r.winner << " " << r.frames << " " << game.player(1).gatheredMinerals;
        // Dead units are listed too, so differences in losses also show.
        for (const HostUnit &u : game.units()) out << " " << u.id << u.alive << u.type.getID() << "@" << u.position.x << "," << u.position.y << ":" << u.hitPoints;
        return out.str();
    }
}

TEST(Orders, TheSameSeedReplaysTheSameGame)
{
    const std::string first = playAndDescribe(11);
    EXPECT_EQ(first, playAndDescribe(11));
    // Guards against a seed that is ignored, which the equality above would not notice.
    EXPECT_NE(first, playAndDescribe(12));
}
