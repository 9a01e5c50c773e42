#include "strategy/OpponentEconomicModel.h"

namespace OpponentEconomicModel
{
    std::vector<ResearchEvent> researchEvents;
    bool dirty = false;

    void initialize()
    {
        researchEvents.clear();
        dirty = false;
    }

    bool isActive() { return false; }
}
