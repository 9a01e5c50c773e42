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

    // The model is never active yet, and does nothing while inactive.
    void observeUnit(int, int, BWAPI::UnitType, bool) {}
    void onUnitDestroyed(int, BWAPI::UnitType) {}
}
