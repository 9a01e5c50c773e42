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

    void update() {}

    StrategyEngine *strategyEngine() { return nullptr; }
}
