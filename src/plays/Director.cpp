#include "plays/Director.h"

#include "strategy/OpponentEconomicModel.h"

namespace Director
{
    void initialize()
    {
        OpponentEconomicModel::initialize();
        initializeStrategyEngine(false);
    }

    void initializeStrategyEngine(bool) {}

    // The opponent economic model first, so that everything after it this frame reads it current.
    void update() { OpponentEconomicModel::update(); }

    StrategyEngine *strategyEngine() { return nullptr; }
}
