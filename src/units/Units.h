#pragma once

#include <BWAPI/Forward.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class UnitImpl;
class MyUnitImpl;

// The registry of every unit and resource the module has seen.
namespace Units
{
    // Every own unit, in creation order.
    extern std::vector<std::shared_ptr<MyUnitImpl>> myUnits;
    // Every enemy unit still believed to exist.
    extern std::unordered_set<std::shared_ptr<UnitImpl>> enemyUnits;
    extern std::unordered_map<int, std::shared_ptr<MyUnitImpl>> unitIdToMyUnit;
    extern std::unordered_map<int, std::shared_ptr<UnitImpl>> unitIdToEnemyUnit;

    // Start of a game.
    void initialize();
    // Every pass, right after the bullets: registers, refreshes and removes units.
    void update();
    // A unit-destroyed event of the frame, after the map model has handled it.
    void onUnitDestroy(BWAPI::Unit unit);
    // Carries out every own unit's pending move request, in own-unit list order.
    void issueOrders();

    // The record with the unit's id, own first; null for a null or unknown unit.
    std::shared_ptr<UnitImpl> get(BWAPI::Unit unit);
}
