#pragma once

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "units/MyUnitImpl.h"

class Base;
class MyWorkerImpl;
class UnitImpl;

// The Probes of one of our bases pulled against enemies that attack them: each fights only an
// enemy whose weapon reaches it, or an enemy worker hitting one of our buildings, steps back to a mineral patch to cool down or when about to die,
// and goes back to mining once nothing threatens it. Pulled Probes are lent out by the economy.
class WorkerDefense
{
public:
    using WorkerPair = std::pair<std::shared_ptr<MyWorkerImpl>, std::shared_ptr<UnitImpl>>;

    explicit WorkerDefense(Base *base) : base(base) {}

    // Keeps the pulled workers that still have a target, pulls more of the base's workers, and
    // pairs each with its target.
    std::vector<WorkerPair> selectWorkers(const std::set<std::shared_ptr<UnitImpl>> &enemies);
    // Orders for the pairs of this frame, beside the army's own units and targets.
    void issueOrders(const std::vector<WorkerPair> &pairs, const UnitsAndTargets &unitsAndTargets);
    // Every pulled worker back to the economy.
    void releaseWorkers();

    Base *base;
    std::vector<std::shared_ptr<MyWorkerImpl>> workers;

private:
    std::shared_ptr<UnitImpl> findTarget(const std::shared_ptr<MyWorkerImpl> &worker,
                                         const std::set<std::shared_ptr<UnitImpl>> &enemies, bool cannonReady) const;
    bool cannonReady() const;
};
