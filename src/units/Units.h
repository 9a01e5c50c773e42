#pragma once

#include <BWAPI/Forward.h>
#include <BWAPI/Position.h>
#include <BWAPI/TechType.h>
#include <BWAPI/UnitType.h>
#include <BWAPI/UpgradeType.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace BWEM
{
    class Area;
}
class Base;
class UnitImpl;
class MyUnitImpl;
class ResourceImpl;

// When an enemy unit was estimated to have been started, and when it was first registered.
struct EnemyUnitTiming
{
    int startFrame;
    int seenFrame;
};

// The registry of every unit and resource the module has seen. Other subsystems read the
// containers directly; only the registry changes them.
namespace Units
{
    using UnitSet = std::unordered_set<std::shared_ptr<UnitImpl>>;
    using MyUnitSet = std::unordered_set<std::shared_ptr<MyUnitImpl>>;
    using UnitFilter = std::function<bool(const std::shared_ptr<UnitImpl> &)>;

    // Every own unit, in creation order.
    extern std::vector<std::shared_ptr<MyUnitImpl>> myUnits;
    // Every enemy unit still believed to exist.
    extern UnitSet enemyUnits;
    extern std::unordered_map<int, std::shared_ptr<MyUnitImpl>> unitIdToMyUnit;
    extern std::unordered_map<int, std::shared_ptr<UnitImpl>> unitIdToEnemyUnit;
    extern std::map<BWAPI::UnitType, MyUnitSet> myCompletedUnitsByType;
    extern std::map<BWAPI::UnitType, MyUnitSet> myIncompleteUnitsByType;
    extern std::map<BWAPI::UnitType, UnitSet> enemyUnitsByType;
    // One entry per enemy unit of the type when first registered, in registration order.
    extern std::map<BWAPI::UnitType, std::vector<EnemyUnitTiming>> enemyUnitTimings;
    // Every mineral field and geyser by its top-left tile.
    extern std::map<BWAPI::TilePosition, std::shared_ptr<ResourceImpl>> resourcesByTile;
    extern std::unordered_map<std::shared_ptr<UnitImpl>, Base *> enemyUnitsToBase;
    extern std::unordered_map<Base *, UnitSet> basesAndEnemyUnits;
    // What our buildings research this frame.
    extern std::set<BWAPI::UpgradeType> upgradesInProgress;
    extern std::set<BWAPI::TechType> researchInProgress;

    // Start of a game.
    void initialize();
    // Every pass, right after the bullets: registers, refreshes and removes units.
    void update();
    // A unit-destroyed event of the frame, after the map model has handled it.
    void onUnitDestroy(BWAPI::Unit unit);
    // Carries out every own unit's pending move request, in own-unit list order.
    void issueOrders();
    // A bullet seen for the first time.
    void onBulletCreated(BWAPI::Bullet bullet);

    void onUnitAdded(const std::shared_ptr<UnitImpl> &unit);
    void unitRemoved(const std::shared_ptr<UnitImpl> &unit);
    void onMyUnitDestroyed(const std::shared_ptr<MyUnitImpl> &unit);
    void onEnemyUnitDestroyed(const std::shared_ptr<UnitImpl> &unit);
    // Links the resource under the game unit's tile with its refinery (null: none) and refreshes its amount.
    void setRefinery(BWAPI::Unit unit, const std::shared_ptr<UnitImpl> &refinery);
    // A mined-out field: depleted, its workers taken off it, and dropped.
    void removeResource(BWAPI::TilePosition tile);

    // Conclusions about the enemy drawn while units are registered.
    void observeEnemyTechs(BWAPI::Unit unit);
    void recordEnemyTiming(const std::shared_ptr<UnitImpl> &unit, bool isNew);
    int estimateTravelFrames(const std::shared_ptr<UnitImpl> &unit);
    std::shared_ptr<UnitImpl> closestProducer(const std::shared_ptr<UnitImpl> &unit);
    void assignEnemyUnitsToBases();
    Base *baseOfEnemyUnit(const std::shared_ptr<UnitImpl> &unit);

    // The record with the unit's id, own first; null for a null or unknown unit.
    std::shared_ptr<UnitImpl> get(BWAPI::Unit unit);
    // The first own building standing at that tile.
    std::shared_ptr<MyUnitImpl> myBuildingAt(int tileX, int tileY);
    void enemyUnitsInRadius(UnitSet &units, int radius, int x, int y, const UnitFilter &filter = {});
    void enemyUnitsInArea(UnitSet &units, const BWEM::Area *area, const UnitFilter &filter = {});
    int countAll(BWAPI::UnitType type);
    int countCompleted(BWAPI::UnitType type);
    int enemyUnitCountOfType(BWAPI::UnitType type);
    // The enemy units assigned to the base (an empty set for a base without any).
    UnitSet &enemyUnitsAtBase(Base *base);
    bool hasSeenEnemyType(BWAPI::UnitType type);
    std::shared_ptr<ResourceImpl> resourceAt(BWAPI::TilePosition tile);
    // Geysers whose refinery is ours and completed.
    std::vector<std::shared_ptr<ResourceImpl>> myRefineryGeysers();
}
