#include "strategy/OpponentEconomicModel.h"

namespace OpponentEconomicModel
{
    void initialize() {}
}
