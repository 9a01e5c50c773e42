#pragma once

#include "plays/Director.h"
#include "plays/PlayItem.h"

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <climits>
#include <map>
#include <set>

namespace BWEM
{
    class Area;
}
class Base;
class MyWorkerImpl;

// Sends one worker, sometimes two, to find the enemy's main base, then walks it through the enemy
// main and natural to look at the buildings there, and may park it outside the enemy's main choke.
// It takes its workers from the economy itself and reports its progress as the director's worker
// scout status.
class EarlyGameWorkerScout : public PlayItem
{
public:
    struct ScoutSlot
    {
        std::shared_ptr<MyWorkerImpl> worker;
        bool reserved = false;  // this play lent the worker from the economy
        Base *target = nullptr;
        int closestCost = INT_MAX;
        int lastCost = INT_MAX;
        int lastProgressFrame = 0;
    };

    EarlyGameWorkerScout() : PlayItem("EarlyGameWorkerScout") {}

    void update() override;
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;

    void updateChokeMonitorPosition() { watchTile = enemyChokeMonitorPosition(); }
    // A walkable tile near the enemy's main choke, on its natural's level, nearest to our way in;
    // (1000, 1000) when there is none.
    BWAPI::TilePosition enemyChokeMonitorPosition() const;

    bool keepScouting = false;
    ScoutSlot first;
    ScoutSlot second;
    std::map<int, std::set<BWAPI::TilePosition>> scoutTiles; // by weight: seen long ago or never first
    std::set<const BWEM::Area *> scoutAreas;
    BWAPI::TilePosition watchTile{1000, 1000};

    static constexpr BWAPI::TilePosition noTile{1000, 1000};

private:
    struct ScoutTilesKey
    {
        const Base *main = nullptr;
        const Base *natural = nullptr;
        int mainWeight = 0;
        int naturalWeight = 0;
        bool operator==(const ScoutTilesKey &) const = default;
    };
    ScoutTilesKey scoutTilesKey;
    const Base *mainAreaTilesFor = nullptr;
    std::set<BWAPI::TilePosition> mainAreaTiles;

    void setStatus(Director::WorkerScoutStatus status);
    std::shared_ptr<MyWorkerImpl> scoutCandidate(int count, BWAPI::UnitType type, const std::shared_ptr<MyWorkerImpl> &exclude) const;
    void chooseFirstScout();
    void chooseSecondScout();
    void updateScoutSlot(ScoutSlot &slot, const ScoutSlot &other);
    bool isScoutBlocked(ScoutSlot &slot) const;
    void lookForEnemyBase();

    void buildScoutTiles();
    BWAPI::TilePosition nextScoutTile();
    void scoutEnemyBase();
    void moveScout(const std::shared_ptr<MyWorkerImpl> &scout, BWAPI::TilePosition target, bool threatened, bool rangedThreat,
                   int pushX, int pushY);
};
