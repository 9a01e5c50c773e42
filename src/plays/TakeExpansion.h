#pragma once

#include "plays/PlayItem.h"

#include <BWAPI/Position.h>

#include <deque>
#include <memory>
#include <vector>

class AttackBaseSquad;
class Base;
class MyWorkerImpl;

// Takes one expansion base: chooses a builder, clears the site of enemy units with its own squad
// when it must, secures a site that an unseen unit may block with a Pylon and a Photon Cannon, and
// asks the builder for the Nexus. The engine creates and cancels it.
class TakeExpansion : public PlayItem
{
public:
    TakeExpansion(Base *base, int enemyValue);

    std::shared_ptr<UnitSquad> getSquad() const override;
    void update() override;
    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override;
    // Cancels what the play asked the builder for and gives a waiting builder back.
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;
    // Whether the engine may still give the expansion up: not once the builder is nearly there.
    virtual bool isCancellable() const;

    Base *const base;
    // The threatening enemy at the base, recomputed by every update; the engine cancels on it.
    int enemyValue;
    const BWAPI::TilePosition depotTile;

protected:
    std::shared_ptr<MyWorkerImpl> builder;
    // An unseen unit may stand on the site: a Pylon and a cannon first, the Nexus once they see it.
    bool secureSiteFirst = false;
    std::shared_ptr<AttackBaseSquad> clearingSquad;

private:
    void updateClearingSquad(bool invisibleEnemies);
    void releaseBuilder();
};

// Takes a base ground units cannot reach: a Shuttle carries the builder there, then ferries mining
// workers over from one of our bases.
class TakeIslandExpansion : public TakeExpansion
{
public:
    TakeIslandExpansion(Base *base, bool cancellable, bool transferWorkers);

    std::shared_ptr<UnitSquad> getSquad() const override { return nullptr; }
    // Keeps a Shuttle as the play's shuttle; nothing else is wanted.
    void addUnit(const std::shared_ptr<MyUnitImpl> &unit) override;
    void removeUnit(const std::shared_ptr<MyUnitImpl> &unit) override;
    void update() override;
    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override;
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;
    bool isCancellable() const override;

    const bool cancellable;
    std::shared_ptr<MyUnitImpl> shuttle;
    // 0 gathering workers to ferry, 1 ferrying them, 2 done (or no transfer wanted).
    int transferState;
    std::vector<std::shared_ptr<MyWorkerImpl>> transferWorkers;

private:
    bool shuttleLost = false;
    void dropArrivedTransferWorkers();
    void transferWorkersStep(const std::shared_ptr<MyUnitImpl> &depot);
    // Flies the shuttle to the walkable tile nearest the position and unloads everyone there.
    void deliverByShuttle(BWAPI::Position position);
};
