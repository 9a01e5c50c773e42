#pragma once

// What plays ask of the game's strategy engine; every answer is "no" while there is no engine.
namespace EngineQueries
{
    bool isEnemyRushing();
    bool isEnemyProxy();
    bool engineIs(const char *matchup);
    // The engine of the matchup has recognized this enemy strategy.
    bool enemyStrategyIs(const char *matchup, const char *name);
    // The engine of the matchup plays this strategy of ours.
    bool ourStrategyIs(const char *matchup, const char *name);
}
