/*
 * Runs a worker's resource trip as a small state machine driven by its order: walk to the field or
 * refinery, wait while it is busy, work, carry the cargo to a depot, go back. startGather and
 * startReturn set a trip going and stepMining moves it on. The worker remembers its resource in
 * its UnitState, and the resource names its present worker in `occupant`, so the two must be kept
 * in step. Walking is left to walkToUnit; as a walk can also end short of its target, the steps
 * here test the edge distance before they act.
 */
#include "World.h"

#include <limits>

namespace host::dynamics
{
    using namespace BWAPI;

    namespace
    {
        constexpr int miningFrames = 75;     // a worker's time at a mineral field
        constexpr int harvestGasFrames = 37; // a worker's time inside a refinery
        constexpr int cargo = 8;             // per trip, minerals or gas
        constexpr int depletedGasCargo = 2;  // from a refinery whose geyser is empty

        bool workingOn(const HostUnit &worker, const HostUnit &resource, World &world)
        {
            // The order is tested as well as the resource: a worker that was sent elsewhere in
            // mid-work fails here even while the resource still names it as occupant.
            return worker.alive && world.state(worker).resource == &resource &&
                   (worker.order == Orders::MiningMinerals || worker.order == Orders::HarvestGas);
        }

        // Whether someone else is working the resource now; frees it from a worker that was interrupted.
        bool occupied(World &world, HostUnit &resource, const HostUnit &worker)
        {
            UnitState &rs = world.state(resource);
            // The asking worker never blocks itself. Clearing a stale occupant here is what lets
            // the next worker in when the last one died or was given another order before
            // finishWork ran.
            if (rs.occupant && (rs.occupant == &worker || !workingOn(*rs.occupant, resource, world))) rs.occupant = nullptr;
            resource.beingGathered = rs.occupant != nullptr;
            return rs.occupant != nullptr;
        }

        HostUnit *nearestDepot(World &world, const HostUnit &worker)
        {
            HostUnit *best = nullptr;
            int bestDistance = std::numeric_limits<int>::max();
            for (const HostUnit &d : world.game.units())
            {
                if (!d.alive || d.owner != worker.owner || !d.completed || d.lifted || !d.type.isResourceDepot()) continue;
                const int distance = edgeDistance(worker, d);
                // Strictly less, so of two depots at equal distance the first in unit order wins.
                // With no usable depot the answer stays null, which startReturn handles.
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = &world.game.unit(d.id);
                }
            }
            return best;
        }

        HostUnit *nearbyField(World &world, const HostUnit &worker)
        {
            HostUnit *best = nullptr;
            // Doubles as the search limit: a field must be nearer than 320 pixels, ten tiles, to
            // be taken at all.
            int bestDistance = 320;
            for (const HostUnit &f : world.game.units())
            {
                if (!f.alive || !f.type.isMineralField()) continue;
                const int distance = edgeDistance(worker, f);
                if (distance < bestDistance)
                {
                    bestDistance = distance;
                    best = &world.game.unit(f.id);
                }
            }
            return best;
        }

        void goToResource(World &world, HostUnit &worker, HostUnit &resource)
        {
            const bool gas = resource.type.isRefinery();
            setOrder(worker, gas ? Orders::MoveToGas : Orders::MoveToMinerals, &resource);
            worker.gatheringMinerals = !gas;
            worker.gatheringGas = gas;
            // Reach 0 makes the walk end when the two boxes touch, the same condition stepMining
            // tests before work may start.
            walkToUnit(world, worker, resource, 0);
        }

        // Expects a worker that touches the resource and a resource that `occupied` has just
        // reported free; neither is tested again here.
        void startWork(World &world, HostUnit &worker, HostUnit &resource)
        {
            const bool gas = resource.type.isRefinery();
            halt(world, worker);
            world.state(resource).occupant = &worker;
            resource.beingGathered = true;
            setOrder(worker, gas ? Orders::HarvestGas : Orders::MiningMinerals, &resource);
            worker.orderTimer = gas ? harvestGasFrames : miningFrames;
        }

        void finishWork(World &world, HostUnit &worker, HostUnit &resource)
        {
            // The resource is released before the worker leaves, so another one can start while
            // this one carries its cargo home.
            world.state(resource).occupant = nullptr;
            resource.beingGathered = false;
            if (resource.type.isRefinery())
            {
                resource.resources = std::max(0, resource.resources - cargo);
                worker.carryingGas = true;
            }
            else
            {
                resource.resources -= cargo;
                worker.carryingMinerals = true;
                // A field holding 16 is left with 8 after one trip and removed after the next.
                // removeUnit undoes its links to other units before killUnit takes it out of the
                // game.
                if (resource.resources <= 0)
                {
                    resource.resources = 0;
                    removeUnit(world, resource);
                    world.game.killUnit(resource);
                }
            }
            startReturn(world, worker);
        }

        void deliver(World &world, HostUnit &worker)
        {
            PlayerState &p = world.game.player(worker.owner);
            if (worker.carryingMinerals)
            {
                p.minerals += cargo;
                p.gatheredMinerals += cargo;
            }
            else if (worker.carryingGas)
            {
                HostUnit *refinery = world.state(worker).resource;
                // The refinery is read at delivery: one with gas left pays 8, an empty one 2. With
                // no refinery remembered the full 8 is paid.
                const int amount = refinery && refinery->resources <= 0 ? depletedGasCargo : cargo;
                p.gas += amount;
                p.gatheredGas += amount;
            }
            worker.carryingMinerals = worker.carryingGas = false;
            HostUnit *resource = world.state(worker).resource;
            // The remembered resource closes the loop: the worker sets out again without a new
            // command, unless the resource has gone in the meantime.
            if (resource && resource->alive) goToResource(world, worker, *resource);
            else becomeIdle(world, worker);
        }
    }

    void startGather(World &world, HostUnit &worker, HostUnit &resource)
    {
        // Gas can be taken only from a finished refinery of the worker's own player. The check
        // comes before the resource is stored, so a refused command leaves the remembered one
        // alone.
        if (resource.type.isRefinery() && (!resource.completed || resource.owner != worker.owner))
        {
            becomeIdle(world, worker);
            return;
        }
        // Stored before the cargo check: a loaded worker delivers first, and `deliver` then sends
        // it to this new resource.
        world.state(worker).resource = &resource;
        if (worker.carryingMinerals || worker.carryingGas) startReturn(world, worker);
        else goToResource(world, worker, resource);
    }

    void startReturn(World &world, HostUnit &worker)
    {
        HostUnit *depot = nearestDepot(world, worker);
        const Order order = worker.carryingGas ? Orders::ReturnGas : Orders::ReturnMinerals;
        // With no depot the order target is null, so stepMining comes back here on its next call
        // and searches again until one exists.
        setOrder(worker, order, depot);
        if (depot) walkToUnit(world, worker, *depot, 0);
        else halt(world, worker); // nowhere to take the cargo: it waits for a depot
    }

    void stepMining(World &world, HostUnit &worker)
    {
        UnitState &s = world.state(worker);
        HostUnit *resource = s.resource;
        const Order order = worker.order;
        // The game acts on a worker's order only when its order timer runs out: a worker that has
        // reached its field, refinery or depot waits there for that moment.
        const bool orderDue = worker.orderTimer == 0;

        if (order == Orders::ReturnMinerals || order == Orders::ReturnGas)
        {
            if (!worker.orderTarget || !worker.orderTarget->alive)
            {
                startReturn(world, worker);
                return;
            }
            // Touching the depot is not enough: the delivery also waits for the order timer. A
            // worker whose walk ended short of the depot is sent off again.
            if (edgeDistance(worker, *worker.orderTarget) <= 0)
            {
                if (orderDue) deliver(world, worker);
            }
            else if (arrived(world, worker)) walkToUnit(world, worker, *worker.orderTarget, 0);
            return;
        }

        if (!resource || !resource->alive)
        {
            // The field ran dry: carry on at the nearest one, as the game does.
            HostUnit *next = (order == Orders::MoveToGas || order == Orders::WaitForGas || order == Orders::HarvestGas) ? nullptr : nearbyField(world, worker);
            if (next) startGather(world, worker, *next);
            else
            {
                // Gas workers end up here at once, as no other refinery is looked for; mineral
                // workers do when no field is in range.
                s.resource = nullptr;
                worker.gatheringMinerals = worker.gatheringGas = false;
                becomeIdle(world, worker);
            }
            return;
        }

        if (order == Orders::MiningMinerals || order == Orders::HarvestGas)
        {
            // Takes one frame off per call, and the cargo is handed over in the same call that
            // brings the timer to zero.
            if (worker.orderTimer > 0) --worker.orderTimer;
            if (worker.orderTimer <= 0) finishWork(world, worker, *resource);
            return;
        }

        const bool touching = edgeDistance(worker, *resource) <= 0;
        if (order == Orders::MoveToMinerals || order == Orders::MoveToGas)
        {
            if (!touching)
            {
                if (arrived(world, worker)) walkToUnit(world, worker, *resource, 0);
                return;
            }
            if (!orderDue) return;
            if (occupied(world, *resource, worker))
            {
                // The worker stops beside the resource and keeps it as order target. From then on
                // the last line of this function tries again whenever the order timer is at zero.
                halt(world, worker);
                setOrder(worker, order == Orders::MoveToGas ? Orders::WaitForGas : Orders::WaitForMinerals, resource);
                return;
            }
            startWork(world, worker, *resource);
            return;
        }

        // Waiting beside a busy resource.
        if (orderDue && !occupied(world, *resource, worker)) startWork(world, worker, *resource);
    }
}
