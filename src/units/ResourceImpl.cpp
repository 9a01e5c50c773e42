/*
 * Estimates, frame by frame, how likely a mineral field is to be taken, and finds the distances to
 * a resource and the game unit that stands for it. The combined table multiplies the tables of the
 * live neighbours; each of those starts from the worker mining the field and lays the nearest
 * other worker's gather plan over it. Both tables are built on the first request in a frame and
 * then reused, so worker and plan data must be current before that request. The object must
 * already be owned by a shared_ptr, because its workers are looked up through shared_from_this().
 */
#include "units/ResourceImpl.h"

#include "economy/WorkerMiningOptimization.h"
#include "economy/Workers.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "units/MyWorkerImpl.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <algorithm>
#include <climits>

using namespace BWAPI;

namespace
{
    constexpr int last = ResourceImpl::tableSize - 1;

    // C++ gives a negative remainder for a negative number, so it is shifted back into 0 to 149:
    // -8 becomes 142.
    int mod150(int x) { return ((x % 150) + 150) % 150; }

    void fillFrom(ResourceImpl::Table &table, int from, double value)
    {
        // A start before the table is pulled up to entry 0; one past its end writes nothing.
        for (int i = std::max(0, from); i <= last; ++i) table[size_t(i)] = value;
    }

    void fillFirst(ResourceImpl::Table &table, int count, double value)
    {
        for (int i = 0; i < std::min(ResourceImpl::tableSize, count); ++i) table[size_t(i)] = value;
    }

    // Falling from 1 to 0 over n entries, starting at `from`.
    void ramp(ResourceImpl::Table &table, int count, int from)
    {
        // Entries before the table are skipped but still counted, so a ramp that began earlier
        // enters part way down. A count of 4 gives 0.75, 0.5, 0.25, 0.
        for (int i = 0; i < count && from + i <= last; ++i)
            if (from + i >= 0) table[size_t(from + i)] = 1.0 - double(i + 1) / count;
    }

    // The arrival of the next worker at frame `arrival`, scaled by `weight`, added into `table`.
    void addArrival(ResourceImpl::Table &table, const MyWorkerImpl &worker,
                    const WorkerMiningOptimization::WorkerGatherTracking &plan, int arrival, double weight)
    {
        // A weightless arrival adds nothing, and the reset smearing below divides by the weight.
        if (weight <= 0.0) return;

        const int now = currentFrame;
        const int g = BroodwarPtr->getFrameCount();
        const bool waiting = worker.gameUnit && worker.gameUnit->getOrder() == Orders::WaitForMinerals;

        // The order clock restarts when a gather lands: a planned re-send still to be sent takes
        // effect at its planned frame, else the earliest re-send sent takes effect a latency later.
        const int latency = BroodwarPtr->getLatencyFrames();
        int start = now;
        int timer = worker.orderTimerEstimate;
        // The command must leave a latency ahead: with latency 6, a re-send planned for now + 6
        // can still go out this frame, one for now + 5 cannot.
        if (plan.plannedResendFrame != -1 && plan.plannedResendFrame - latency >= now)
        {
            start = plan.plannedResendFrame;
            timer = 10;
        }
        else if (!plan.resendFrames.empty())
        {
            start = *plan.resendFrames.begin() + latency;
            timer = 10;
        }

        const int r = UnitUtil::orderTimerDelay(start, timer, arrival - start - 1);
        if (r == -1)
        {
            // Without a known delay the chance rises evenly over nine entries: an arrival at now +
            // 5 fills entries 5 to 13 with 1/9 up to 1, and the rest stay full.
            int b = arrival + 1;
            int n = 9;
            if (b <= now)
            {
                // An arrival already past keeps only the frames left of its nine: three frames ago
                // leaves six, rising from 1/6 in entry 0.
                b = now + 1;
                n = arrival - now + 9;
                if (n < 0) return;
            }
            // A worker not yet waiting cannot take the field in the very next frame, so the rise
            // starts one entry later and still ends at the same entry.
            if (arrival <= now && !waiting)
            {
                n -= 1;
                b += 1;
            }
            for (int i = 0; i < n; ++i)
            {
                const int index = b - now - 1 + i;
                if (index > last) break;
                if (index >= 0) table[size_t(index)] = double(i + 1) / n * weight;
            }
            fillFrom(table, b + n - now - 1, weight);
        }
        else if (arrival + r + 1 > now)
        {
            fillFrom(table, arrival + r - now, weight);
        }

        // Order timers are reset at unknown values: spread the start over the frames after a reset.
        const int c = arrival + mod150(150 - mod150(g - now - 8 + arrival)) - now;
        if (c > last) return;
        // p is the share already reached just before entry c, q the part that entry c adds; both
        // are divided by the weight to run from 0 to 1. Once p is practically 1, a reset changes
        // nothing.
        const double p = c >= 1 ? table[size_t(c - 1)] / weight : 0.0;
        if (p > 0.999999) return;
        double q = c >= 0 ? table[size_t(c)] / weight - p : 0.0;
        if (c <= 0 && waiting) q = 1.0;
        const int k = c < 0 ? c + 8 : 8;
        const int j = std::max(c, 0);
        for (int i = 0; i < k && j + i <= last; ++i)
        {
            // Climbs evenly from p to 1 over k entries: p = 0.2 and k = 8 give 0.6 at i = 3,
            // before the weight.
            const double x = ((1.0 - p) * (i + 1) / k + p) * weight;
            table[size_t(j + i)] = x * q + (i > 0 ? table[size_t(j + i)] : 0.0);
            if (j + i + 1 <= last) table[size_t(j + i + 1)] = (1.0 - q) * x;
        }
    }
}

bool isMineralFieldType(UnitType type)
{
    return type == UnitTypes::Resource_Mineral_Field || type == UnitTypes::Resource_Mineral_Field_Type_2 ||
           type == UnitTypes::Resource_Mineral_Field_Type_3;
}

TilePosition resourceTopLeft(Unit unit)
{
    const Position p = unit->getPosition();
    const UnitType type = unit->getType();
    // The position is the centre, and 16 pixels per tile is half the size: a 2x1 field centred at
    // (352, 176) gives tile (10, 5).
    return TilePosition(std::abs(p.x - type.tileWidth() * 16) / 32, std::abs(p.y - type.tileHeight() * 16) / 32);
}

// amount copies initialAmount, which relies on initialAmount being declared first in the class.
ResourceImpl::ResourceImpl(Unit unit_)
    : id(unit_->getID()), isMinerals(isMineralFieldType(unit_->getType())), tile(unit_->getTilePosition()),
      position(unit_->getPosition()), initialAmount(unit_->getResources()), amount(initialAmount), unit(unit_)
{
}

UnitType ResourceImpl::footprintType() const
{
    // One type stands for all mineral variants, and a geyser keeps its own type under a refinery,
    // so distances do not change with what is built or seen.
    return isMinerals ? UnitTypes::Resource_Mineral_Field : UnitTypes::Resource_Vespene_Geyser;
}

Unit ResourceImpl::getBwapiUnit()
{
    if (refinery && refinery->gameUnit && refinery->gameUnit->isVisible()) return refinery->gameUnit;
    if (unit && unit->exists() && unit->isVisible()) return unit;
    // Cleared before the search, so that a failed search leaves null and the next call looks
    // again.
    unit = nullptr;
    for (Unit u : BroodwarPtr->getNeutralUnits())
    {
        const UnitType t = u->getType();
        const bool rightKind = isMinerals ? isMineralFieldType(t) : t == UnitTypes::Resource_Vespene_Geyser;
        if (rightKind && u->isVisible() && resourceTopLeft(u) == tile)
        {
            unit = u;
            return u;
        }
    }
    return nullptr;
}

int ResourceImpl::getDistance(Unit other) const
{
    const Position p = other->getPosition();
    return Geo::edgeToEdgeDistance(footprintType(), position.x, position.y, other->getType(), p.x, p.y);
}

int ResourceImpl::getDistance(const std::shared_ptr<UnitImpl> &other) const
{
    // Uses the position kept in the record, not one asked of the game unit.
    return Geo::edgeToEdgeDistance(footprintType(), position.x, position.y, other->type, other->position.x,
                                   other->position.y);
}

int ResourceImpl::getDistanceToPosition(int x, int y) const
{
    return Geo::edgeToPointDistance(footprintType(), position.x, position.y, x, y);
}

int ResourceImpl::getDistanceToResource(const ResourceImpl &other) const
{
    return Geo::edgeToEdgeDistance(footprintType(), position.x, position.y, other.footprintType(), other.position.x,
                                   other.position.y);
}

int ResourceImpl::getDistanceToType(UnitType type, int x, int y) const
{
    return Geo::edgeToEdgeDistance(footprintType(), position.x, position.y, type, x, y);
}

const ResourceImpl::Table &ResourceImpl::workerOccupancy()
{
    if (workerOccupancyFrame != currentFrame)
    {
        computeWorkerOccupancy();
        workerOccupancyFrame = currentFrame;
    }
    return workerOccupancyTable;
}

void ResourceImpl::computeWorkerOccupancy()
{
    Table &table = workerOccupancyTable;
    const int now = currentFrame;
    const int g = BroodwarPtr->getFrameCount();

    std::shared_ptr<MyWorkerImpl> miner;
    std::vector<std::shared_ptr<MyWorkerImpl>> others;
    for (const auto &worker : Workers::mineralPatchWorkers[shared_from_this()])
    {
        if (!worker->gameUnit || worker->carrying) continue;
        if (worker->gameUnit->getOrder() == Orders::MiningMinerals)
        {
            // Should two workers be mining, the later one in the list counts as the miner and the
            // earlier joins the candidates for next.
            if (miner) others.push_back(miner);
            miner = worker;
        }
        else
            others.push_back(worker);
    }
    std::shared_ptr<MyWorkerImpl> next;
    int nextDistance = INT_MAX;
    for (const auto &worker : others)
        if (const int d = getDistance(worker); d < nextDistance)
        {
            next = worker;
            nextDistance = d;
        }

    if (next && next->waitStartFrame == now && !UnitUtil::isOrderTimerResetFrame())
    {
        table.fill(1.0);
        return;
    }
    table.fill(0.0);

    if (miner)
    {
        const int t = miner->miningTimerFrame;
        // A timer frame older than the mining start says nothing about this load, so the field
        // counts as taken throughout.
        if (t < miner->miningStartFrame)
        {
            table.fill(1.0);
            return;
        }
        // e is the last frame up to t + 80 whose game frame leaves 8 modulo 150; g - now converts
        // to game frames. If e lies before t, no reset touched this load and its end at t + 80 is
        // exact.
        const int e = t + 80 - mod150(g + (t + 80) - now - 8);
        if (e < t)
            fillFirst(table, t + 80 - now, 1.0);
        else
        {
            // With t = 990, e = 1058 and now = 1030, s is 1065 and n is 9: frames up to 1064 are
            // certain, then the chance falls from 8/9 at 1065 to 0 at 1073.
            const int s = e <= t + 75 ? t + 75 : e + 1;
            const int n = e <= t + 75 ? 9 : 8;
            if (now < s)
            {
                fillFirst(table, s - now - 1, 1.0);
                ramp(table, n, s - now - 1);
            }
            else
                ramp(table, n + (s - now) - 1, 0);
        }
    }

    if (!next) return;
    const auto found = WorkerMiningOptimization::gatherTracking.find(next);
    if (found == WorkerMiningOptimization::gatherTracking.end()) return;
    const WorkerMiningOptimization::WorkerGatherTracking &plan = found->second;
    // A stale plan, or one for another field, is ignored and the table keeps only the miner's
    // part.
    if (plan.lastUpdateFrame < now - 1 || !plan.worker || !plan.worker->gameUnit || !plan.depot || !plan.depot->gameUnit ||
        plan.patch.get() != this || depleted)
        return;

    if (plan.predictedFreeFrame == -1)
    {
        const double e0 = table[0];
        if (plan.expectedArrivals.size() == 1)
            addArrival(table, *next, plan, plan.expectedArrivals.front().first, 1.0);
        else if (plan.expectedArrivals.size() > 1)
        {
            for (const auto &[frame, weight] : plan.expectedArrivals)
            {
                // addArrival overwrites entries and reads them back, so each weighted arrival
                // needs its own zeroed table before the sum.
                Table scratch{};
                addArrival(scratch, *next, plan, frame, weight / 255.0);
                for (int i = 0; i <= last; ++i) table[size_t(i)] += scratch[size_t(i)];
            }
            for (double &v : table) v = std::min(v, 1.0);
        }
        if (next->gameUnit->getOrder() != Orders::WaitForMinerals) table[0] = e0;
        return;
    }

    const int k = plan.waitStartFrame != -1 ? plan.waitStartFrame : plan.expectedMiningStartFrame;
    if (k == -1)
    {
        // Without a start estimate the field is taken from the planned re-send on.
        const int f = plan.plannedResendFrame;
        if (f != -1 && now < f) fillFrom(table, f - now - 1, 1.0);
        return;
    }
    const int d = std::max(0, k - now);
    // Entry d describes frame k + 1, so k = now + 3 fills from entry 3.
    fillFrom(table, d, 1.0);
    // When the miner is free before the next worker, frame k repeats the value of the frame before
    // it, so the handover shows no dip there.
    if (d > 0 && d <= tableSize && miner && miner->availableFrom < next->availableFrom)
        table[size_t(d - 1)] = d == 1 ? 1.0 : table[size_t(d - 2)];
}

const ResourceImpl::Table &ResourceImpl::combinedOccupancy()
{
    if (combinedOccupancyFrame == currentFrame) return combinedOccupancyTable;
    Table &table = combinedOccupancyTable;
    // Starting at 1.0 makes the product work, and also means that a field without live neighbours
    // gets a table full of 1.0.
    table.fill(1.0);
    for (const auto &neighbour : neighbours)
    {
        if (neighbour->depleted) continue;
        const Table &other = neighbour->workerOccupancy();
        for (int i = 0; i <= last; ++i) table[size_t(i)] *= other[size_t(i)];
    }
    // Running product, in place and in ascending order: 0.5, 0.5, 1 becomes 0.5, 0.25, 0.25, so
    // the values never rise.
    for (int i = 1; i <= last; ++i) table[size_t(i)] *= table[size_t(i - 1)];
    combinedOccupancyFrame = currentFrame;
    return table;
}
