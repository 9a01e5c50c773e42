// One tracking record per worker on its way to a mineral field or back: the worker's state in every
// frame of the trip, and what a finished approach teaches about the field.
#include "economy/WorkerMiningOptimization.h"

#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitType.h>

#include <iterator>
#include <vector>

// Positions are narrowed to 16 bits, and speed and heading are taken as bytes, so that a state can
// be compared exactly and used as a table key.
std::shared_ptr<PositionAndVelocity> PositionAndVelocity::fromWorker(const MyWorkerImpl &worker)
{
    return std::make_shared<PositionAndVelocity>(std::int16_t(worker.position.x), std::int16_t(worker.position.y), worker.velocityXByte,
                                                 worker.velocityYByte, worker.angleByte);
}

namespace WorkerMiningOptimization
{
    // Key and record both hold the worker by shared pointer, so an entry keeps it alive until
    // flushObservations erases it.
    std::map<std::shared_ptr<MyWorkerImpl>, WorkerGatherTracking> gatherTracking;
    std::map<std::shared_ptr<MyWorkerImpl>, WorkerReturnTracking> returnTracking;

    namespace
    {
        // In pixels. A field farther from the depot than this does not count as one end of a
        // depot-to-field trip.
        constexpr int nearDepot = 256;
        int latency() { return BWAPI::BroodwarPtr->getLatencyFrames(); }

        // The worker has left its first recorded spot: 2 px or more away, and the new state moved.
        bool movedSinceStart(const std::list<std::shared_ptr<PositionAndVelocity>> &path, const PositionAndVelocity &next)
        {
            // The path must not be empty. The distance is taken up to the last stored state, not
            // to the new one, so the flag comes one state after the 2 px are reached: x of 100,
            // 101, 102 and then 104 sets it at 104.
            const PositionAndVelocity &first = *path.front(), &last = *path.back();
            return Geo::approxDistance(last.x - first.x, last.y - first.y) >= 2 && (next.x != last.x || next.y != last.y);
        }

        // Finds or creates the record and restarts it after any gap. The frame mark is advanced by
        // addCurrentPosition, not here, so fetch the record once per frame and before adding the
        // state: a second fetch after it would see the current frame instead of the previous one
        // and wipe the path.
        template <class Record>
        Record &trackingOf(std::map<std::shared_ptr<MyWorkerImpl>, Record> &table, const std::shared_ptr<MyWorkerImpl> &worker,
                           const std::shared_ptr<MyUnitImpl> &depot, const std::shared_ptr<ResourceImpl> &patch)
        {
            auto [entry, inserted] = table.try_emplace(worker);
            Record &record = entry->second;
            if (inserted) record.worker = worker;
            if (inserted || record.depot != depot || record.patch != patch || record.lastUpdateFrame != currentFrame - 1)
            {
                record.reset();
                record.depot = depot;
                record.patch = patch;
            }
            return record;
        }

        // Works on a recorded state rather than the live worker, measuring between the outlines of
        // a Probe and a mineral field. Zero means they touch.
        int distanceToField(const PositionAndVelocity &state, const ResourceImpl &field)
        {
            return Geo::edgeToEdgeDistance(BWAPI::UnitTypes::Protoss_Probe, state.x, state.y, BWAPI::UnitTypes::Resource_Mineral_Field,
                                           field.position.x, field.position.y);
        }
    }

    WorkerGatherTracking &getGatherTracking(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<MyUnitImpl> &depot,
                                            const std::shared_ptr<ResourceImpl> &patch)
    {
        return trackingOf(gatherTracking, worker, depot, patch);
    }

    WorkerReturnTracking &getReturnTracking(const std::shared_ptr<MyWorkerImpl> &worker, const std::shared_ptr<MyUnitImpl> &depot,
                                            const std::shared_ptr<ResourceImpl> &patch)
    {
        return trackingOf(returnTracking, worker, depot, patch);
    }

    // Assigns a default-built record over this one, so a member added later is reset without a
    // change here. The object stays in place, and references to it remain valid.
    void WorkerGatherTracking::reset()
    {
        WorkerGatherTracking fresh;
        fresh.worker = std::move(worker);
        fresh.depot = std::move(depot);
        fresh.patch = std::move(patch);
        *this = std::move(fresh);
    }

    void WorkerReturnTracking::reset()
    {
        // The raw node pointers go together with decodedRoot, which may own the nodes they point
        // to.
        WorkerReturnTracking fresh;
        fresh.worker = std::move(worker);
        fresh.depot = std::move(depot);
        fresh.patch = std::move(patch);
        *this = std::move(fresh);
    }

    std::shared_ptr<PositionAndVelocity> WorkerGatherTracking::addCurrentPosition()
    {
        lastUpdateFrame = currentFrame;
        auto key = PositionAndVelocity::fromWorker(*worker);
        // Decided once, on the first state, so depot and patch must be set by then, and spawnWait
        // too if it is to count.
        if (path.empty())
            startsAtDepot = patch->getDistance(depot) < nearDepot && (depot->getDistance(worker) == 0 || spawnWait);
        else if (!hasMoved)
            hasMoved = movedSinceStart(path, *key);
        // Appended last, because movedSinceStart compares the new state with the one before it.
        path.push_back(key);
        return key;
    }

    std::shared_ptr<PositionAndVelocity> WorkerReturnTracking::addCurrentPosition()
    {
        lastUpdateFrame = currentFrame;
        auto key = PositionAndVelocity::fromWorker(*worker);
        // Unlike the gather version, this one accepts a missing patch or depot and then records
        // that the trip did not start at the field.
        if (path.empty())
            startsAtPatch = patch && patch->getDistance(worker) == 0 && depot && patch->getDistance(depot) < nearDepot;
        else if (!hasMoved)
            hasMoved = movedSinceStart(path, *key);
        path.push_back(key);
        return key;
    }

    // The key should be the state just added to the path: locate later looks for each re-send
    // among the path's states. A refused command leaves no trace in the record.
    bool WorkerGatherTracking::resendGather(BWAPI::Unit fieldUnit, const std::shared_ptr<PositionAndVelocity> &key)
    {
        if (!worker->gather(fieldUnit)) return false;
        resendPositions.push_back(key);
        resendFrames.insert(currentFrame);
        return true;
    }

    // One pass over the path finds all three results. An index equal to the path's length means
    // not found.
    WorkerGatherTracking::ApproachAnalysis WorkerGatherTracking::locate() const
    {
        const std::vector<std::shared_ptr<PositionAndVelocity>> states(path.begin(), path.end());
        // Signed, since stepping back by the latency can go below zero.
        const long end = long(states.size());
        const long notFound = end;
        const int l = latency();
        ApproachAnalysis result{std::size_t(end), std::size_t(end), {}, {}};
        long arrival = notFound;
        // Before the start of the path counts as set, so a later state does not take its place.
        long tenDistance = notFound;
        bool tenDistanceSet = false;
        auto resend = resendPositions.begin();

        for (long i = 0; i < end; ++i)
        {
            const PositionAndVelocity &q = *states[std::size_t(i)];
            // Re-sends are matched in order. One whose state is not in the path blocks those after
            // it, which leaves the count short and makes analyseApproach give up.
            if (resend != resendPositions.end() && **resend == q)
            {
                result.matchedResends.push_back(std::size_t(i));
                ++resend;
            }
            const int d = distanceToField(q, *patch);
            // Compared with the worker's live position, so the analysis has to run before the
            // worker moves on from the field.
            if (arrival == notFound && d == 0 && q.x == std::int16_t(worker->position.x) && q.y == std::int16_t(worker->position.y))
            {
                // Counts turns after this state. Two or more mean the worker had not settled yet,
                // and a later state is tried.
                int angleChanges = 0;
                for (long j = i + 1; j < end; ++j)
                    if (states[std::size_t(j)]->angle != states[std::size_t(j - 1)]->angle) ++angleChanges;
                if (i == end - 1 || angleChanges <= 1) arrival = i;
            }
            if (!tenDistanceSet && d <= 10)
            {
                tenDistanceSet = true;
                // Steps back to the state in which a command had to be given to act at this
                // distance. With latency 3, state 40 gives 36; state 2 gives -2, which is reported
                // as not found.
                tenDistance = i - l - 1;
            }
        }
        result.arrival = std::size_t(arrival);
        result.tenDistance = tenDistance < 0 ? std::size_t(end) : std::size_t(tenDistance);
        return result;
    }

    std::optional<WorkerGatherTracking::ApproachAnalysis> WorkerGatherTracking::analyseApproach()
    {
        const std::size_t l = std::size_t(latency());
        if (!hasMoved && startsAtDepot && !resetByOther) return std::nullopt;
        if (path.size() < l + 11) return std::nullopt;

        ApproachAnalysis analysis = locate();
        const std::size_t longest = spawnWait ? 125 : 100;
        // Keeps the last 100 states before arrival, or 125 after a spawn wait. With arrival at 130
        // the first 30 are erased and arrival becomes 100. Old indices no longer fit, hence the
        // second locate. The trimming stays even if the analysis then fails.
        if (analysis.arrival != path.size() && analysis.arrival > longest)
        {
            path.erase(path.begin(), std::next(path.begin(), long(analysis.arrival - longest)));
            analysis = locate();
        }
        if (analysis.arrival < l + 11) return std::nullopt;
        if (analysis.matchedResends.size() != resendPositions.size()) return std::nullopt;
        // Keeps re-sends that had time to act before arrival. With arrival at 50 and latency 3,
        // one at 46 counts and one at 47 does not. Matches are in ascending order, so the first
        // late one ends the loop.
        for (const std::size_t at : analysis.matchedResends)
        {
            if (analysis.arrival <= at || analysis.arrival - at <= l) break;
            analysis.resendsBeforeArrival.push_back(at);
        }
        return analysis;
    }

    void WorkerGatherTracking::learnTenDistancePosition(const ApproachAnalysis &analysis)
    {
        if (analysis.tenDistance >= path.size()) return;
        // A re-send at or before this state may have altered the way in, so the state is not
        // learned.
        if (!analysis.resendsBeforeArrival.empty() && analysis.resendsBeforeArrival.front() <= analysis.tenDistance) return;
        // Stores a copy, so it outlives the path; a state already known changes nothing.
        getTenDistancePositions(*patch).insert(**std::next(path.begin(), long(analysis.tenDistance)));
    }

    void WorkerGatherTracking::learnFromApproach()
    {
        if (const auto analysis = analyseApproach()) learnTenDistancePosition(*analysis);
    }

    void flushObservations()
    {
        for (auto it = gatherTracking.begin(); it != gatherTracking.end();)
        {
            const auto &worker = it->first;
            WorkerGatherTracking &record = it->second;
            // The trip ends when mining starts or the unit is gone. The worker reference points
            // into the entry, so it must not be used after the erase.
            if (!worker->gameUnit || worker->gameUnit->getOrder() == BWAPI::Orders::MiningMinerals)
            {
                it = gatherTracking.erase(it);
                continue;
            }
            // Reaching the field while another mines: the approach is over; only its trimming is kept.
            if (worker->waitStartFrame == currentFrame && record.startsAtDepot && record.patch && record.depot)
            {
                // Adds the present state first, because the arrival is looked for at the worker's
                // current position.
                record.addCurrentPosition();
                record.analyseApproach();
            }
            ++it;
        }
        for (auto it = returnTracking.begin(); it != returnTracking.end();)
        {
            if (!it->first->gameUnit || !it->first->carrying) it = returnTracking.erase(it);
            else ++it;
        }
    }
}
