#include "units/Units.h"

#include "units/MyUnitImpl.h"

#include <BWAPI/Unit.h>

namespace Units
{
    std::vector<std::shared_ptr<MyUnitImpl>> myUnits;
    std::unordered_set<std::shared_ptr<UnitImpl>> enemyUnits;
    std::unordered_map<int, std::shared_ptr<MyUnitImpl>> unitIdToMyUnit;
    std::unordered_map<int, std::shared_ptr<UnitImpl>> unitIdToEnemyUnit;

    void initialize()
    {
        myUnits.clear();
        enemyUnits.clear();
        unitIdToMyUnit.clear();
        unitIdToEnemyUnit.clear();
    }

    void update() {}

    void onUnitDestroy(BWAPI::Unit) {}

    void issueOrders() {}

    std::shared_ptr<UnitImpl> get(BWAPI::Unit unit)
    {
        if (!unit) return nullptr;
        if (auto it = unitIdToMyUnit.find(unit->getID()); it != unitIdToMyUnit.end()) return it->second;
        if (auto it = unitIdToEnemyUnit.find(unit->getID()); it != unitIdToEnemyUnit.end()) return it->second;
        return nullptr;
    }
}
