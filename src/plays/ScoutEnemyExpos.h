#pragma once

#include "plays/PlayItem.h"

class Base;

// Keeps looking at the bases where the enemy is most likely to expand next: with an Observer when
// it can get one, with a worker until then.
class ScoutEnemyExpos : public PlayItem
{
public:
    ScoutEnemyExpos() : PlayItem("ScoutEnemyExpos") {}

    void addUnit(const std::shared_ptr<MyUnitImpl> &unit) override;
    void removeUnit(const std::shared_ptr<MyUnitImpl> &unit) override;
    void update() override;
    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override;
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;

    // The candidate's claim to be looked at next: how long unseen, less for lower ranks and for
    // longer ways; none (below 0) when the scout cannot get there.
    double scoreBase(Base *base, int rank) const;

    std::shared_ptr<MyUnitImpl> scout;
    Base *targetBase = nullptr;
    bool usePath = true;   // a flying scout follows a tile path clear of anti-air
    bool workerLost = false;

private:
    void chooseTarget();
    void releaseScout();
    void moveFlyingScout();
};
