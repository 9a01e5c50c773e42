#pragma once

#include "strategy/StrategyNames.h"

#include <functional>
#include <vector>

// One entry of a matchup's recognizer table: in state `from`, when `predicate` holds, the enemy's
// strategy becomes `to`. A continuing entry has the table scanned again from the new state in the
// same frame; a stopping one ends the frame's recognition. An entry back to its own state that
// stops is a guard: it ends the scan without a change.
struct StrategyTransition
{
    int from;
    bool continueEvaluating;
    int to;
    std::function<bool()> predicate;
};

using StrategyTransitions = std::vector<StrategyTransition>;

// The enemy-strategy state machine shared by the matchup engines.
namespace EnemyStrategyRecognizer
{
    // A frame never takes more transitions than this, even through a cycle of continuing entries.
    constexpr int maxTransitionsPerFrame = 10;

    // The state after this frame's scan from `state`: the first entry of the table (in table order)
    // whose `from` is the current state and whose predicate holds is taken; only those entries'
    // predicates are evaluated.
    int recognizeEnemyStrategy(const StrategyTransitions &table, int state);

    // Stores a changed enemy strategy with the frame of the change and reports its name to the
    // opponent record; true when it changed.
    bool commitEnemyStrategy(int &enemyStrategy, int &enemyStrategyChangeFrame, int newEnemy,
                             const StrategyNames::Table &names);
    // Stores a changed strategy of ours and reports its name to the opponent record; true when it changed.
    bool commitOurStrategy(int &ourStrategy, int newOur, const StrategyNames::Table &names);

    // Before windowFrame: more than minWorkers enemy workers in our main's areas, and no armed enemy
    // combat unit there.
    bool isEnemyWorkerRush(int windowFrame, int minWorkers);
}
