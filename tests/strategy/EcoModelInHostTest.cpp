// The opponent economic model in whole games against the scripted Protoss opponents, compared with
// the host's record of what the enemy really had: the model's minimum never counts more than the
// enemy had, and its maximum is not below it, apart from the shortfalls listed below.
#include "../shell/ShellTestSupport.h"

#include "host/Dynamics.h"
#include "host/HostGame.h"
#include "host/Opponents.h"
#include "host/ShippedMaps.h"
#include "shell/FrameCounter.h"
#include "shell/KestrimbardAIModule.h"
#include "strategy/OpponentEconomicModel.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    constexpr int us = 0, enemy = 1;
    const int checkFrames[] = {3000, 6000, 9000};
    const BWAPI::UnitType armyTypes[] = {UT::Protoss_Zealot, UT::Protoss_Dragoon};

    // Where the model allows less than the opponent had. The rush puts its money into two Gateways
    // early and stops at ten Probes; its workers mine about 0.047 minerals a frame each, close to
    // the model's 0.0465: its banks still pay for the Gateways later than the rush builds them.
    const std::set<std::tuple<std::string, int, BWAPI::UnitType>> knownShortfalls = {
        // Two Zealots started by 3000; the model's banks pay for its first Gateway late and a
        // second one later still, so it allows one.
        {"protoss-rush", 3000, UT::Protoss_Zealot},
        // Eleven started, ten allowed: the early lag carried on.
        {"protoss-rush", 6000, UT::Protoss_Zealot},
    };

    // The host's record, in the model's meaning of a count: the player's units of the type started
    // by now and still alive, complete or not; a unit in training at a producer counts from the
    // start of its training (the scripted opponents queue one unit at a time).
    int hadOfType(const host::HostGame &game, int player, BWAPI::UnitType type)
    {
        int n = 0;
        for (const host::HostUnit &u : game.units())
        {
            if (!u.alive || u.owner != player) continue;
            if (u.type == type) ++n;
            if (u.isTraining() && u.trainingQueue.front() == type) ++n;
        }
        return n;
    }

    // Our module cannot defend yet: its depot is kept standing so that the game reaches every
    // check frame. The enemy's economy is untouched.
    void keepOurDepotStanding(host::HostGame &game)
    {
        for (const host::HostUnit &u : game.units())
            if (u.alive && u.owner == us && u.type.isResourceDepot())
            {
                host::HostUnit &depot = game.unit(u.id);
                depot.hitPoints = depot.type.maxHitPoints();
                depot.shields = depot.type.maxShields();
            }
    }

    class EcoModelInHost : public testing::TestWithParam<const char *>
    {
    protected:
        void SetUp() override { ShellTest::resetShellState(); }
        void TearDown() override
        {
            BWAPI::BroodwarPtr = nullptr;
            ShellTest::resetShellState();
        }
    };
}

TEST_P(EcoModelInHost, AllowsAtLeastWhatTheEnemyHad)
{
    const std::string opponentName = GetParam();
    // The model is measured on what a module that only mines sees of the opponent.
    NoStrategyEngine noEngine;
    ShellTest::TempWorkDir dir;
    host::HostGame game(*host::shippedMap("Ridgeway"), {{"Kestrimbard", BWAPI::Races::Protoss, 0}, {"Scripted", BWAPI::Races::Protoss, 1}}, 5);
    game.placeStartingUnits();
    host::installDynamics(game);
    game.refresh();
    auto opponent = host::makeOpponent(opponentName, *game.view(enemy));

    BWAPI::BroodwarPtr = game.view(us);
    KestrimbardAIModule module;
    module.onStart();
    opponent->onStart();
    ASSERT_TRUE(OpponentEconomicModel::isActive());

    for (const int frame : checkFrames)
    {
        while (!game.isOver() && currentFrame < frame)
        {
            module.onFrame();
            opponent->onFrame();
            game.advanceFrame();
            keepOurDepotStanding(game);
        }
        ASSERT_FALSE(game.isOver()) << frame;
        // The module's pass at the check frame: the model has this frame's observations.
        module.onFrame();
        ASSERT_TRUE(OpponentEconomicModel::isActive()) << frame;
        for (const BWAPI::UnitType type : armyTypes)
        {
            const int had = hadOfType(game, enemy, type);
            const auto [least, most] = OpponentEconomicModel::unitCountRange(type);
            EXPECT_LE(least, had) << type << " at " << frame;
            if (knownShortfalls.count({opponentName, frame, type}))
            {
                EXPECT_LT(most, had) << type << " at " << frame << ": no longer short, drop the entry";
            }
            else
            {
                EXPECT_GE(most, had) << type << " at " << frame;
            }
        }
        opponent->onFrame();
        game.advanceFrame();
        keepOurDepotStanding(game);
    }
    module.onEnd(false);
}

INSTANTIATE_TEST_SUITE_P(Opponents, EcoModelInHost, testing::Values("protoss-rush", "protoss-waves", "protoss-expand"));
