/*
 * Runs a table-driven state machine. Each step takes the first matching entry for the current
 * state, and a continuing entry restarts the scan at the top of the table with the new state.
 * Recognition only returns a state; the commit functions store it and report its name, and do
 * nothing when the value is unchanged, so the change frame keeps marking the last real change.
 */
#include "strategy/EnemyStrategyRecognizer.h"

#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"

namespace EnemyStrategyRecognizer
{
    namespace
    {
        // The first entry from `state` whose predicate holds; null when none does.
        const StrategyTransition *firstMatch(const StrategyTransitions &table, int state)
        {
            for (const StrategyTransition &entry : table)
                if (entry.from == state && entry.predicate()) return &entry;
            return nullptr;
        }
    }

    int recognizeEnemyStrategy(const StrategyTransitions &table, int state)
    {
        for (int steps = 0; steps < maxTransitionsPerFrame; ++steps)
        {
            const StrategyTransition *entry = firstMatch(table, state);
            if (!entry) return state;
            state = entry->to;
            if (!entry->continueEvaluating) return state;
        }
        // Reached only after ten continuing transitions; the state arrived at so far is the
        // answer.
        return state;
    }

    bool commitEnemyStrategy(int &enemyStrategy, int &enemyStrategyChangeFrame, int newEnemy,
                             const StrategyNames::Table &names)
    {
        if (newEnemy == enemyStrategy) return false;
        enemyStrategy = newEnemy;
        enemyStrategyChangeFrame = currentFrame;
        Opponent::setEnemyStrategy(StrategyNames::name(names, newEnemy));
        return true;
    }

    bool commitOurStrategy(int &ourStrategy, int newOur, const StrategyNames::Table &names)
    {
        if (newOur == ourStrategy) return false;
        ourStrategy = newOur;
        Opponent::setMyStrategy(StrategyNames::name(names, newOur));
        return true;
    }
}
