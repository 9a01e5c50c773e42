/*
 * Passes questions on to the strategy engine held by Director, fetching it anew on each call so
 * that no answer is kept here.
 */
#include "plays/EngineQueries.h"

#include "plays/Director.h"
#include "strategy/StrategyEngine.h"

namespace EngineQueries
{
    bool isEnemyRushing()
    {
        const StrategyEngine *engine = Director::strategyEngine();
        return engine && engine->isEnemyRushing();
    }

    bool isEnemyProxy()
    {
        const StrategyEngine *engine = Director::strategyEngine();
        return engine && engine->isEnemyProxy();
    }

    bool engineIs(const char *matchup)
    {
        const StrategyEngine *engine = Director::strategyEngine();
        return engine && engine->matchup() == matchup;
    }

    bool enemyStrategyIs(const char *matchup, const char *name)
    {
        // engineIs has already ruled out a null engine, so it must stay on the left. A matching
        // name under another matchup gives false.
        return engineIs(matchup) && Director::strategyEngine()->enemyStrategyName() == name;
    }

    bool ourStrategyIs(const char *matchup, const char *name)
    {
        return engineIs(matchup) && Director::strategyEngine()->ourStrategyName() == name;
    }
}
