#pragma once

#include "combat/UnitSquad.h"
#include "placement/WallLayout.h"

#include <memory>
#include <set>

struct PlayerBases;

// Defends the wall at our natural: attacks threats at the wall's gap, in our main and in our
// natural, but lets enemies three or more steps outside the wall be.
class DefendWallSquad : public UnitSquad
{
public:
    DefendWallSquad();
    virtual ~DefendWallSquad() = default;

    void execute(UnitCluster &cluster) override;

    WallLayout wall;

private:
    BWAPI::Position attackAim(const std::set<std::shared_ptr<UnitImpl>> &enemies, const PlayerBases &ours) const;
};
