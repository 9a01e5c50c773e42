#pragma once

#include "plays/PlayItem.h"

#include <BWAPI/Position.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

class MyWorkerImpl;
class UnitImpl;

// Guards our main against a cannon rush with workers of our own: one patrols the parts of the main
// seen least recently, one or two chase a lone enemy worker, up to four attack each enemy cannon that
// is still far from done, and Zealots are ordered while enemy cannons stand. The frame of the first
// enemy Pylon in our main goes into the opponent record, so later games know when to look.
class AntiCannonRush : public PlayItem
{
public:
    using WorkerSet = std::set<std::shared_ptr<MyWorkerImpl>>;

    AntiCannonRush();
    ~AntiCannonRush() override = default;

    void update() override;
    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override;
    // Every worker goes back to the economy; the play holds no squad units.
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;

    // Set by the engine once it no longer expects a cannon rush.
    bool noRushExpected = false;
    std::shared_ptr<MyWorkerImpl> patrolWorker;
    // Walkable tiles of our main at the height of its depot, in row order.
    std::vector<BWAPI::TilePosition> mainTiles;
    bool enemyBuildingSeen = false;
    WorkerSet workerChasers;
    std::map<std::shared_ptr<UnitImpl>, WorkerSet> cannonAttackers;

private:
    // What the survey of our main found this frame.
    struct Survey
    {
        std::vector<std::shared_ptr<UnitImpl>> workers;
        int pylons = 0;
    };
    using Pairs = std::vector<std::pair<std::shared_ptr<MyWorkerImpl>, std::shared_ptr<UnitImpl>>>;

    void dropLostUnits();
    Survey survey();
    void noteFirstBuilding(int pylonStartFrame);
    bool isOver(const Survey &seen) const;
    bool pastGamesSayWait() const;
    void chaseLoneWorker(const Survey &seen, Pairs &pairs);
    void attackCannons(Pairs &pairs);
    void patrol();
};
