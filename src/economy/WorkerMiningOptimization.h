#pragma once

#include <deque>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <utility>

class MyUnitImpl;
class MyWorkerImpl;
class ResourceImpl;
struct PositionAndVelocity;
struct GatherPositionObservations;
struct GatherObservationCursor;

// Stored per-map observations of worker mining, used to time gather and return orders.
namespace WorkerMiningOptimization
{
    // The tracking and gather-timing state of one worker's approach to its mineral field. The
    // observation records it points to belong to the mining planner and are filled by it.
    struct WorkerGatherTracking
    {
        std::shared_ptr<MyWorkerImpl> worker;
        std::shared_ptr<MyUnitImpl> depot;
        std::shared_ptr<ResourceImpl> patch;
        int lastUpdateFrame = -2;
        std::list<std::shared_ptr<PositionAndVelocity>> path;
        bool startsAtDepot = false;
        bool spawnWait = false;
        int spawnWaitFrames = 0;
        bool hasMoved = false;
        bool plannedFromObservations = false;
        bool planResends = false;
        std::shared_ptr<GatherObservationCursor> firstResendPoint;
        std::shared_ptr<GatherObservationCursor> secondResendPoint;
        std::deque<std::shared_ptr<GatherObservationCursor>> expectedPath;
        std::shared_ptr<GatherPositionObservations> decodedRoot;
        std::shared_ptr<GatherObservationCursor> cursor;
        std::list<std::pair<int, int>> expectedArrivals; // (frame, weight 0..255)
        std::list<std::shared_ptr<PositionAndVelocity>> resendPositions;
        std::set<int> resendFrames;
        int timingState = 0;
        int predictedFreeFrame = -1;
        int referenceFrame = -1;
        bool referenceFromDistance = false;
        bool resetByOther = false;
        bool offRecord = false;
        bool planAttempted = false;
        int plannedResendFrame = -1;
        int waitStartFrame = -1;
        int expectedMiningStartFrame = -1;
    };

    // The record of each worker on an approach; a worker without an entry has no plan.
    extern std::map<std::shared_ptr<MyWorkerImpl>, WorkerGatherTracking> gatherTracking;

    // Start of a game: loads the map's observation files once per map.
    void initialize();
    // End of every full pass's orders.
    void flushObservations();

    // The timing of a mineral worker's re-sent gather order on its approach, and of its return
    // order; both leave the game's own order alone until the timing from the stored observations
    // is in place.
    void gatherTiming(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<MyUnitImpl> &depot,
                      const std::shared_ptr<ResourceImpl> &patch);
    void returnTiming(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<MyUnitImpl> &depot,
                      const std::shared_ptr<ResourceImpl> &patch);
}
