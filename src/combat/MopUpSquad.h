#pragma once

#include "combat/UnitSquad.h"

// Finishes the enemy: attacks anything near its clusters, otherwise hunts the nearest known enemy
// building, then unscouted start locations, expansion sites not seen for long, and at last the
// reachable tile seen least recently.
class MopUpSquad : public UnitSquad
{
public:
    MopUpSquad();
    virtual ~MopUpSquad() = default;

    void execute(UnitCluster &cluster) override;

private:
    // The next place to search from the cluster's leading unit; Invalid when there is none.
    BWAPI::Position nextGoal(BWAPI::Position from) const;
};
