#pragma once

#include "plays/PlayItem.h"

// Keeps every base of ours supplied with Probes: orders them at the depots of the bases that lack
// workers, up to a cap. A saturated base's depot helps train for a hungry neighbour.
class SaturateBases : public PlayItem
{
public:
    SaturateBases() : PlayItem("SaturateBases") {}

    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override;

    int maxWorkers = 75;
    int workersPerPatch = 2;
};
