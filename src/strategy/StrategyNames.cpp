/*
 * Maps each engine's numeric strategy values to names, one table per matchup and side. The lookup
 * uses at(), so a value without an entry throws std::out_of_range: a new strategy value needs its
 * row here. The numbers matter too, because the rush and proxy helpers in the header test them
 * directly.
 */
#include "strategy/StrategyNames.h"

namespace StrategyNames
{
    // Values 1 to 3 must stay the rushes and 2 the proxy, as isRushOneToThree and isProxyTwo rely
    // on it.
    const Table pvpEnemy = {{0, "Unknown"},        {1, "WorkerRush"},    {2, "ProxyRush"},     {3, "ZealotRush"},
                            {4, "EarlyForge"},     {5, "TwoGate"},       {6, "NoZealotCore"},  {7, "OneZealotCore"},
                            {8, "FastExpansion"},  {9, "BlockScouting"}, {10, "ZealotAllIn"},  {11, "DragoonAllIn"},
                            {12, "EarlyRobo"},     {13, "Turtle"},       {14, "DarkTemplarRush"}, {15, "MidGame"}};

    const Table pvpOur = {{0, "ForgeExpandDT"},   {1, "TwoGateDT"},        {2, "EarlyGameDefense"},
                          {3, "AntiZealotRush"},  {4, "AntiDarkTemplarRush"}, {5, "FastExpansion"},
                          {6, "Defensive"},       {7, "Normal"},           {8, "OneGateCoreNoZealot"},
                          {9, "3GateRobo"},       {10, "DTExpand"},        {11, "MidGame"}};

    // Bound by the same numbering of 1 to 3 as the PvP enemy table.
    const Table pvtEnemy = {{0, "Unknown"},    {1, "WorkerRush"},    {2, "ProxyRush"},  {3, "MarineRush"},
                            {4, "WallIn"},     {5, "BlockScouting"}, {6, "FastExpansion"}, {7, "TwoFactory"},
                            {8, "Normal"},     {9, "MidGameMech"},   {10, "MidGameBio"}};

    const Table pvtOur = {{0, "ForgeExpandGoons"}, {1, "EarlyGameDefense"}, {2, "AntiMarineRush"}, {3, "FastExpansion"},
                          {4, "Defensive"},        {5, "Normal"},           {6, "MidGame"}};

    // Here the rushes are 1 and 3; the contain at 2 is not one, hence the separate isPvzRush.
    const Table pvzEnemy = {{0, "Unknown"},           {1, "WorkerRush"},         {2, "SunkenContain"},
                            {3, "ZerglingRush"},      {4, "PoolBeforeHatchery"}, {5, "HatcheryBeforePool"},
                            {6, "ZerglingAllIn"},     {7, "HydraBust"},          {8, "Turtle"},
                            {9, "Lair"},              {10, "MutaRush"}};

    // Equal names do not share numbers: "MidGame" is 8 here, 6 in pvtOur and 11 in pvpOur.
    const Table pvzOur = {{0, "EarlyGameDefense"}, {1, "AntiAllIn"},     {2, "AntiSunkenContain"},
                          {3, "SairSpeedlot"},     {4, "FFEDragoons"},   {5, "FastExpansion"},
                          {6, "Defensive"},        {7, "Normal"},        {8, "MidGame"}};

    const Table pvuOur = {{0, "TwoGateZealots"}, {1, "ForgeFastExpand"}};

    // The proxy rush is 1 in this table, so isProxyTwo does not apply to it.
    const Table plasmaEnemy = {{0, "Unknown"}, {1, "ProxyRush"}, {2, "Normal"}};
}
