#pragma once

// Stored per-map observations of worker mining, the per-worker tracking of each trip to a mineral
// field and back, and the timing of gather and return orders built on them.
#include "economy/MiningKeys.h"
#include "economy/ObservationRecords.h"

#include <BWAPI/Forward.h>

#include <deque>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class MyUnitImpl;
class MyWorkerImpl;
class ResourceImpl;

namespace WorkerMiningOptimization
{
    template <class Value> using ByState = std::unordered_map<PositionAndVelocity, Value, PositionAndVelocityHash>;

    // The observation tables of the loaded map, kept for the whole process (later games on the same
    // map reuse them, with the ten-distance states learned meanwhile). A compact table holds each
    // root node still encoded; it is consulted only while its full table is empty.
    extern std::map<TilePosition, ByState<GatherPositionObservations>> gatherObservations;
    extern std::map<TilePosition, ByState<std::string>> compactGatherObservations;
    extern std::map<TilePosition, ByState<ReturnPositionObservations>> returnObservations;
    extern std::map<TilePosition, ByState<std::string>> compactReturnObservations;
    extern std::map<TilePosition, std::unordered_set<PositionAndVelocity, PositionAndVelocityHash>> tenDistancePositions;
    extern std::map<TilePosition, ResourceObservations> resourceObservations;
    extern std::string loadedMapHash;

    TilePosition tileOf(const ResourceImpl &field);

    // The root node of the field's gather trie in state `key`, or null. From a compact table the node
    // is decoded into `decodedRoot`, replacing what it held (a miss leaves it alone).
    const GatherPositionObservations *getGatherPositionObservations(const ResourceImpl &field, const PositionAndVelocity &key,
                                                                   std::shared_ptr<GatherPositionObservations> &decodedRoot);
    const ReturnPositionObservations *getReturnPositionObservations(const ResourceImpl &field, const PositionAndVelocity &key,
                                                                   std::shared_ptr<ReturnPositionObservations> &decodedRoot);
    std::unordered_set<PositionAndVelocity, PositionAndVelocityHash> &getTenDistancePositions(const ResourceImpl &field);
    ResourceObservations &getResourceObservations(const ResourceImpl &field);

    // The tracking and gather-timing state of one worker's approach to its mineral field.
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
        std::optional<GatherObservationCursor> firstResendPoint;
        std::optional<GatherObservationCursor> secondResendPoint;
        std::deque<GatherObservationCursor> expectedPath;
        std::shared_ptr<GatherPositionObservations> decodedRoot;
        std::optional<GatherObservationCursor> cursor;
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

        // Everything but the worker, depot and field back to the start of an approach.
        void reset();
        // Appends the worker's present state to the path and returns it.
        std::shared_ptr<PositionAndVelocity> addCurrentPosition();
        // Gathers on the field's unit again; true (and the state and frame kept) when it was sent.
        bool resendGather(BWAPI::Unit fieldUnit, const std::shared_ptr<PositionAndVelocity> &key);

        using PathIndex = std::size_t; // positions in `path`; path.size() stands for its end
        struct ApproachAnalysis
        {
            PathIndex arrival;
            PathIndex tenDistance;
            std::vector<PathIndex> matchedResends;
            std::vector<PathIndex> resendsBeforeArrival;
        };
        // Where the approach reached the field, 10 px from it, and its re-sends; trims the path to the
        // states before arrival that matter. Nothing when the approach cannot be analysed.
        std::optional<ApproachAnalysis> analyseApproach();
        // Analyses the approach and keeps its ten-distance state for the field.
        void learnFromApproach();

    private:
        ApproachAnalysis locate() const;
        void learnTenDistancePosition(const ApproachAnalysis &analysis);
    };

    // The tracking of one worker's return with cargo, and the return timing's plan.
    struct WorkerReturnTracking
    {
        std::shared_ptr<MyWorkerImpl> worker;
        std::shared_ptr<MyUnitImpl> depot;
        std::shared_ptr<ResourceImpl> patch;
        int lastUpdateFrame = -2;
        std::list<std::shared_ptr<PositionAndVelocity>> path;
        bool startsAtPatch = false;
        bool hasMoved = false;
        bool planActive = false;
        const ReturnPositionObservations *plannedNode = nullptr;
        std::deque<const ReturnPositionObservations *> expectedPath;
        std::shared_ptr<ReturnPositionObservations> decodedRoot;
        const ReturnPositionObservations *currentNode = nullptr;
        bool sendAtPlannedNode = false;
        double planCost = 100.0;
        std::shared_ptr<PositionAndVelocity> lastSentKey;
        bool planAttempted = false;

        void reset();
        std::shared_ptr<PositionAndVelocity> addCurrentPosition();
    };

    // The record of each worker on an approach or a return; a worker without an entry has no plan.
    extern std::map<std::shared_ptr<MyWorkerImpl>, WorkerGatherTracking> gatherTracking;
    extern std::map<std::shared_ptr<MyWorkerImpl>, WorkerReturnTracking> returnTracking;

    // The worker's record, fresh when it is new, when its depot or field changed, or when it was not
    // updated in the previous frame.
    WorkerGatherTracking &getGatherTracking(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<MyUnitImpl> &depot,
                                            const std::shared_ptr<ResourceImpl> &patch);
    WorkerReturnTracking &getReturnTracking(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<MyUnitImpl> &depot,
                                            const std::shared_ptr<ResourceImpl> &patch);

    // Start of a game: clears the tracking, and loads the map's observation files once per map. A
    // damaged file leaves its table empty and the game goes on.
    void initialize();
    // End of every full pass's orders: retires the records of workers that mine, delivered or died.
    void flushObservations();

    // The timing of a mineral worker's re-sent gather order on its approach, and of its return order.
    void gatherTiming(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<MyUnitImpl> &depot,
                      const std::shared_ptr<ResourceImpl> &patch);
    void returnTiming(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<MyUnitImpl> &depot,
                      const std::shared_ptr<ResourceImpl> &patch);
}
