// Strategy names are written to disk and matched by later games: every table must stay as it is.
#include "strategy/StrategyNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    // Flattens a table into its names and checks on the way that the values run 0, 1, 2 and so on,
    // so a name's place in the result equals its value.
    std::vector<std::string> names(const StrategyNames::Table &table)
    {
        std::vector<std::string> result;
        int expected = 0;
        for (const auto &[value, name] : table)
        {
            // The counter moves on even after a mismatch. Values 0, 2, 3 would thus fail at 2 and
            // again at 3, so the first failure marks the gap.
            EXPECT_EQ(value, expected++);  // no gaps
            result.push_back(name);
        }
        return result;
    }
}

TEST(StrategyNames, EveryTableInValueOrder)
{
    using V = std::vector<std::string>;
    // Whole lists are compared, so a renamed, moved, inserted or removed entry fails, and so does
    // one added at the end.
    EXPECT_EQ(names(StrategyNames::pvpEnemy),
              (V{"Unknown", "WorkerRush", "ProxyRush", "ZealotRush", "EarlyForge", "TwoGate", "NoZealotCore",
                 "OneZealotCore", "FastExpansion", "BlockScouting", "ZealotAllIn", "DragoonAllIn", "EarlyRobo", "Turtle",
                 "DarkTemplarRush", "MidGame"}));
    EXPECT_EQ(names(StrategyNames::pvpOur),
              (V{"ForgeExpandDT", "TwoGateDT", "EarlyGameDefense", "AntiZealotRush", "AntiDarkTemplarRush",
                 "FastExpansion", "Defensive", "Normal", "OneGateCoreNoZealot", "3GateRobo", "DTExpand", "MidGame"}));
    EXPECT_EQ(names(StrategyNames::pvtEnemy),
              (V{"Unknown", "WorkerRush", "ProxyRush", "MarineRush", "WallIn", "BlockScouting", "FastExpansion",
                 "TwoFactory", "Normal", "MidGameMech", "MidGameBio"}));
    EXPECT_EQ(names(StrategyNames::pvtOur), (V{"ForgeExpandGoons", "EarlyGameDefense", "AntiMarineRush", "FastExpansion",
                                              "Defensive", "Normal", "MidGame"}));
    EXPECT_EQ(names(StrategyNames::pvzEnemy),
              (V{"Unknown", "WorkerRush", "SunkenContain", "ZerglingRush", "PoolBeforeHatchery", "HatcheryBeforePool",
                 "ZerglingAllIn", "HydraBust", "Turtle", "Lair", "MutaRush"}));
    EXPECT_EQ(names(StrategyNames::pvzOur), (V{"EarlyGameDefense", "AntiAllIn", "AntiSunkenContain", "SairSpeedlot",
                                              "FFEDragoons", "FastExpansion", "Defensive", "Normal", "MidGame"}));
    EXPECT_EQ(names(StrategyNames::pvuOur), (V{"TwoGateZealots", "ForgeFastExpand"}));
    EXPECT_EQ(names(StrategyNames::plasmaEnemy), (V{"Unknown", "ProxyRush", "Normal"}));
    // Looks a name up by value: 2 is the third entry of the table.
    EXPECT_EQ(StrategyNames::name(StrategyNames::pvpOur, 2), "EarlyGameDefense");
}

TEST(StrategyNames, RushAndProxyTests)
{
    // Each number is both the strategy value under test and the index of its expected answer in
    // the lists below.
    const std::vector<int> values = {0, 1, 2, 3, 4};
    const std::vector<bool> rushOneToThree = {false, true, true, true, false};  // PvT 3 MarineRush, 4 WallIn
    // Value 2 is ProxyRush in the PvP and PvT enemy tables but SunkenContain in the PvZ one, so
    // this test does not carry over to Zerg.
    const std::vector<bool> proxy = {false, false, true, false, false};
    // In the PvZ table the rushes are 1 WorkerRush and 3 ZerglingRush. SunkenContain lies between
    // them, so a plain range from one to three would be wrong here.
    const std::vector<bool> pvzRush = {false, true, false, true, false};  // 2 SunkenContain
    for (int v : values)
    {
        EXPECT_EQ(StrategyNames::isRushOneToThree(v), rushOneToThree[v]) << v;
        EXPECT_EQ(StrategyNames::isProxyTwo(v), proxy[v]) << v;
        EXPECT_EQ(StrategyNames::isPvzRush(v), pvzRush[v]) << v;
    }
}
