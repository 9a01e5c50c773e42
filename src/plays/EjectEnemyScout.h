#pragma once

#include "plays/PlayItem.h"

#include <memory>

class UnitImpl;

// Chases an enemy scout (a worker or an Overlord) out of our main with one Dragoon, one scout after
// another, and lets the Dragoon go as soon as a real fight starts in the main or no scout is left.
class EjectEnemyScout : public PlayItem
{
public:
    EjectEnemyScout();
    ~EjectEnemyScout() override = default;

    // The unit becomes the chaser, replacing any held one.
    void addUnit(const std::shared_ptr<MyUnitImpl> &unit) override;
    // Forgets the chaser, whichever unit is named.
    void removeUnit(const std::shared_ptr<MyUnitImpl> &unit) override;
    void update() override;
    // A held chaser moves on; nothing is released.
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;

    static bool isInMyMain(const std::shared_ptr<UnitImpl> &unit);
    // No scout is chased now, and one has been chased or the early game is over.
    bool isFinished() const;

    std::shared_ptr<UnitImpl> target;
    std::shared_ptr<MyUnitImpl> chaser;
    bool hadScout = false;
};
