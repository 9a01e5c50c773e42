// SaturateBases: Probes for the mining and gas places still free at our bases, less one the depot
// is already training, none at the cap or once the window push has fired.
#include "../economy/EconomyGame.h"

#include "economy/Producer.h"
#include "economy/Workers.h"
#include "map/Base.h"
#include "map/Map.h"
#include "plays/SaturateBases.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>

#include <gtest/gtest.h>

using namespace BWAPI;

namespace
{
    // Counts the Probes SaturateBases asks for, by calling it directly in a small economy game and
    // reading the production goals it adds. asked() totals those goals per base, and freePlaces()
    // works out the expected number from the places Workers still has free. The play reads shared
    // state, the unit registry and the window push flag, so whatever a test changes there has to
    // be put back.
    class Saturate : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            g.run(2);
            main = Map::getMyMain();
            ASSERT_NE(main, nullptr);
        }
        void TearDown() override { windowPushFired = false; }

        // The Probes asked for at each base.
        std::map<Base *, int> asked()
        {
            PrioritizedProductionGoals goals;
            play.addPrioritizedProductionGoals(goals);
            std::map<Base *, int> out;
            for (const auto &[key, list] : goals)
                for (const auto &goal : list)
                {
                    const auto &probes = std::get<UnitProductionGoal>(goal);
                    EXPECT_EQ(key, 20);
                    EXPECT_EQ(probes.type, UnitTypes::Protoss_Probe);
                    EXPECT_EQ(probes.producerLimit, 1);
                    out[std::get<Base *>(probes.location)] += probes.count;
                }
            return out;
        }
        int freePlaces() { return Workers::availableMineralAssignments(main, 2) + Workers::availableGasAssignments(main); }

        // Members are built in declaration order, so this one is in place before the game is
        // constructed and outlives it.
        NoStrategyEngine noEngine;  // the test's play is the only one
        EconomyGame g{economyMap()};
        SaturateBases play;
        Base *main = nullptr;
    };
}

TEST_F(Saturate, FreePlacesLessTheProbeTheNexusIsTraining)
{
    const int free = freePlaces();
    // With at least two places free, one less still leaves a Probe to ask for, so the entry for
    // the main remains.
    ASSERT_GT(free, 1);
    EXPECT_EQ(asked(), (std::map<Base *, int>{{main, free}}));

    auto nexus = std::static_pointer_cast<MyUnitImpl>(main->depot);
    g.game.player(0).minerals = 50;
    ASSERT_TRUE(nexus->train(UnitTypes::Protoss_Probe));
    EXPECT_EQ(asked(), (std::map<Base *, int>{{main, free - 1}})) << "ordered this frame";
    // Now the game itself reports the training, instead of a fresh order. The places are counted
    // again because workers may have been assigned in these frames.
    g.run(3);
    ASSERT_TRUE(nexus->gameUnit->isTraining());
    EXPECT_EQ(asked(), (std::map<Base *, int>{{main, freePlaces() - 1}}));
}

TEST_F(Saturate, NoProbesOnceTheWindowPushHasFired)
{
    windowPushFired = true;
    EXPECT_TRUE(asked().empty());
}

TEST_F(Saturate, NoProbesAtSeventyFive)
{
    // Probes in production count toward the cap.
    auto &incomplete = Units::myIncompleteUnitsByType[UnitTypes::Protoss_Probe];
    const int have = Units::countAll(UnitTypes::Protoss_Probe);
    std::vector<std::shared_ptr<MyUnitImpl>> extra;
    // Fills up to 74: with 4 Probes at hand the loop adds 70 records. They all wrap the depot's
    // unit, since only their number in the Probe set matters.
    for (int i = have; i < 74; ++i) extra.push_back(std::make_shared<MyUnitImpl>(main->depot->gameUnit));
    incomplete.insert(extra.begin(), extra.end());
    EXPECT_FALSE(asked().empty()) << "74";
    extra.push_back(std::make_shared<MyUnitImpl>(main->depot->gameUnit));
    incomplete.insert(extra.back());
    EXPECT_TRUE(asked().empty()) << "75";
    for (const auto &unit : extra) incomplete.erase(unit);
}
