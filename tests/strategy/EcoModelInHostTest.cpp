// The opponent economic model in whole games against the scripted Protoss opponents, compared with
// the host's record of what the enemy really had: the model's minimum never counts more than the
// enemy had, and its maximum is not below it.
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

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    constexpr int us = 0, enemy = 1;
    const int checkFrames[] = {3000, 6000, 9000};
    const BWAPI::UnitType armyTypes[] = {UT::Protoss_Zealot, UT::Protoss_Dragoon};

    int completedNexuses(const host::HostGame &game, int player)
    {
        int n = 0;
        for (const host::HostUnit &u : game.units())
            if (u.alive && u.owner == player && u.type == UT::Protoss_Nexus && u.completed) ++n;
        return n;
    }

    // The host's record, in the model's meaning of a count: the player's units of the type started
    // by now and still alive, complete or not. A unit in training exists from the start of its
    // training; one just ordered counts before that (the scripted opponents queue one unit at a time).
    int hadOfType(const host::HostGame &game, int player, BWAPI::UnitType type)
    {
        int n = 0;
        for (const host::HostUnit &u : game.units())
        {
            if (!u.alive || u.owner != player) continue;
            if (u.type == type) ++n;
            if (u.isTraining() && u.trainingQueue.front() == type && !u.trainee()) ++n;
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

    // The opponent, and whether our module runs its strategy engine (whose worker scout watches
    // the enemy's base) or only mines.
    using Setup = std::tuple<const char *, bool>;

    class EcoModelInHost : public testing::TestWithParam<Setup>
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
    const std::string opponentName = std::get<0>(GetParam());
    const bool withEngine = std::get<1>(GetParam());
    std::optional<NoStrategyEngine> noEngine;
    if (!withEngine) noEngine.emplace();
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

    // Our army may destroy a Nexus it has seen done: the most the enemy ever had counts.
    int mostNexusesDone = 0;
    for (const int frame : checkFrames)
    {
        while (!game.isOver() && currentFrame < frame)
        {
            module.onFrame();
            opponent->onFrame();
            game.advanceFrame();
            keepOurDepotStanding(game);
            mostNexusesDone = std::max(mostNexusesDone, completedNexuses(game, enemy));
        }
        ASSERT_FALSE(game.isOver()) << frame;
        // The module's pass at the check frame: the model has this frame's observations.
        module.onFrame();
        if (!OpponentEconomicModel::isActive())
        {
            // The model ends itself once the enemy has a second Nexus done: it knows only a one-base
            // economy. Our scout may see that Nexus; nothing else may switch it off.
            EXPECT_GE(mostNexusesDone, 2) << "off at " << frame;
            break;
        }
        for (const BWAPI::UnitType type : armyTypes)
        {
            const int had = hadOfType(game, enemy, type);
            const auto [least, most] = OpponentEconomicModel::unitCountRange(type);
            EXPECT_LE(least, had) << type << " at " << frame;
            EXPECT_GE(most, had) << type << " at " << frame;
        }
        opponent->onFrame();
        game.advanceFrame();
        keepOurDepotStanding(game);
    }
    module.onEnd(false);
}

INSTANTIATE_TEST_SUITE_P(Opponents, EcoModelInHost,
                         testing::Combine(testing::Values("protoss-rush", "protoss-waves", "protoss-expand"), testing::Bool()),
                         [](const auto &info) {
                             std::string name = std::get<0>(info.param);
                             for (char &ch : name)
                                 if (ch == '-') ch = '_';
                             return name + (std::get<1>(info.param) ? "_withEngine" : "_minerOnly");
                         });
