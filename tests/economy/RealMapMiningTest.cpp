// Mining on every real map: the starting Probes are split and mining within 120 frames, and they
// gather what the host's mining rules give four workers on the main's four nearest mineral fields.
#include "EconomyGame.h"

#include "economy/Workers.h"
#include "host/MapLoader.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <regex>
#include <sstream>

namespace
{
    // Each name does double duty: it is the folder looked up below the shared maps and the
    // parameter a test instance receives through GetParam().
    const char *const realMaps[] = {"CircuitBreaker", "Destination", "ElectricCircuit", "EmpireoftheSun", "FightingSpirit",
                                    "HeartbreakRidge", "Icarus", "LaMancha11", "NeoMoonGlaive", "Roadrunner"};
    // Shared by the module's run and the reference run, so both totals cover the same stretch of
    // play and can be compared directly.
    constexpr int gameFrames = 6000;

    std::filesystem::path mapFolder(const char *name) { return std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / name; }

    // Distance between the two units' bounding boxes, not their centres. On each axis at most one
    // of the two differences is positive, and overlap counts as 0. With a at x 100 reaching 11 to
    // the right and b at x 200 reaching 32 to the left, dx is 168 - 112 = 56.
    int edgeGap(const host::HostUnit &a, const host::HostUnit &b)
    {
        // The right and lower extents name the last pixel inside the box, so the extra 1 makes
        // boxes that just touch come out at 0.
        const int dx = std::max({0, (b.position.x - b.type.dimensionLeft()) - (a.position.x + a.type.dimensionRight() + 1),
                                 (a.position.x - a.type.dimensionLeft()) - (b.position.x + b.type.dimensionRight() + 1)});
        const int dy = std::max({0, (b.position.y - b.type.dimensionUp()) - (a.position.y + a.type.dimensionDown() + 1),
                                 (a.position.y - a.type.dimensionUp()) - (b.position.y + b.type.dimensionDown() + 1)});
        return int(BWAPI::approxDistance(dx, dy));
    }

    // The host alone, as the command line sets a game up: the four Probes sent once each to the
    // four mineral fields nearest the Nexus, closest pair first, and left to the host's mining.
    int referenceIncome(const std::filesystem::path &folder)
    {
        host::HostGame game(host::loadMapFolder(folder), {{"Kestrimbard", BWAPI::Races::Protoss, -1}}, 0);
        game.placeStartingUnits();
        host::installDynamics(game, gameFrames);
        game.refresh();
        const host::HostUnit *nexus = nullptr;
        std::vector<host::HostUnit *> probes, fields;
        // The loop only reads; game.unit(u.id) supplies the mutable pointers that unitView is
        // given later.
        for (const host::HostUnit &u : game.units())
        {
            if (u.type == BWAPI::UnitTypes::Protoss_Nexus) nexus = &u;
            if (u.type == BWAPI::UnitTypes::Protoss_Probe) probes.push_back(&game.unit(u.id));
            if (u.type.isMineralField()) fields.push_back(&game.unit(u.id));
        }
        // Reads through nexus, so a Nexus must have been placed. Being stable, the sort leaves
        // equally near fields in the host's unit order, which settles who makes the first four.
        std::stable_sort(fields.begin(), fields.end(), [&](auto *a, auto *b) { return edgeGap(*a, *nexus) < edgeGap(*b, *nexus); });
        // Counts on at least four fields, since resize would pad a shorter list with null
        // pointers.
        fields.resize(4);
        // Greedy pairing: with four Probes it weighs 16 pairs, then 9, 4 and 1. The strict
        // comparison keeps the first pair found among equals.
        while (!probes.empty())
        {
            std::size_t bestProbe = 0, bestField = 0;
            int best = INT_MAX;
            for (std::size_t p = 0; p < probes.size(); ++p)
                for (std::size_t f = 0; f < fields.size(); ++f)
                    if (const int d = edgeGap(*probes[p], *fields[f]); d < best)
                    {
                        best = d;
                        bestProbe = p;
                        bestField = f;
                    }
            const BWAPI::Unit probe = game.unitView(0, *probes[bestProbe]);
            probe->issueCommand(BWAPI::UnitCommand::gather(probe, game.unitView(0, *fields[bestField])));
            // Both halves of the pair leave their lists, so no Probe is ordered twice and no field
            // is handed out twice.
            probes.erase(probes.begin() + std::ptrdiff_t(bestProbe));
            fields.erase(fields.begin() + std::ptrdiff_t(bestField));
        }
        while (game.frame() < gameFrames) game.advanceFrame();
        return game.player(0).gatheredMinerals;
    }

    class RealMapMining : public testing::TestWithParam<const char *>
    {
    protected:
        void SetUp() override
        {
            // A skip raised in SetUp keeps the test body from running, so a machine without the
            // map folder reports skipped tests instead of failures.
            if (!std::filesystem::exists(mapFolder(GetParam()))) GTEST_SKIP() << "real maps not available";
        }
    };
}

TEST_P(RealMapMining, EveryStartingProbeMinesItsOwnFieldWithin120Frames)
{
    EconomyGame g(host::loadMapFolder(mapFolder(GetParam())));
    // Holds the frame in which each worker was first seen mining; its size is the number of
    // workers that have got there.
    std::map<std::shared_ptr<MyWorkerImpl>, int> miningFrom;
    g.runUntil(
        [&] {
            for (const auto &worker : g.workers())
            {
                // The host's view and the module's bookkeeping must agree: a Probe mining some
                // field other than its assigned patch is not counted.
                const host::HostUnit &u = g.hostOf(worker);
                const auto patch = Workers::patchOf(worker);
                if (!miningFrom.contains(worker) && u.order == BWAPI::Orders::MiningMinerals && patch && u.orderTarget &&
                    u.orderTarget->id == patch->id)
                    miningFrom[worker] = g.game.frame();
            }
            return miningFrom.size() == 4;
        },
        120);
    EXPECT_EQ(miningFrom.size(), 4u);
    // Workers sharing a field collapse into one entry of the set, so a doubled field shows as a
    // smaller size.
    std::set<std::shared_ptr<ResourceImpl>> patches;
    for (const auto &worker : g.workers()) patches.insert(Workers::patchOf(worker));
    EXPECT_EQ(patches.size(), 4u) << "one Probe a field";
}

TEST_P(RealMapMining, TheStartingFourWorkersMineWhatTheHostRulesGiveThemOnTheNearestFields)
{
    // The module's economy alone: no engine trains more workers or builds.
    NoStrategyEngine noEngine;
    EconomyGame g(host::loadMapFolder(mapFolder(GetParam())));
    g.run(gameFrames);
    const int gathered = g.game.player(0).gatheredMinerals;
    const int expected = referenceIncome(mapFolder(GetParam()));
    RecordProperty("gathered", gathered);
    RecordProperty("reference", expected);
    // Without this, a reference run that earned nothing would let a module that earned nothing
    // pass, 0 being within 0 of 0.
    EXPECT_GT(expected, 0);
    // The tolerance is a tenth of the reference either way: for 1000 minerals, 900 to 1100 passes.
    // Too much income fails as well as too little.
    EXPECT_NEAR(gathered, expected, expected / 10.0) << "module " << gathered << ", host rules " << expected;
}

// Two tests over ten maps give 20 instances, numbered in the order of realMaps.
INSTANTIATE_TEST_SUITE_P(Maps, RealMapMining, testing::ValuesIn(realMaps));
