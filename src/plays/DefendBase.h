#pragma once

#include "plays/PlayItem.h"

#include <BWAPI/Position.h>

#include <deque>
#include <memory>
#include <vector>

class Base;
class DefendBaseSquad;
class UnitImpl;

// Defends one of our bases: its squad fights the enemies at the base, the play asks for Zealots and
// Dragoons until the squad outweighs them, for an Observer while the enemy there can turn invisible,
// and keeps Photon Cannons with their Pylon on the base's static-defence spots in proportion to the
// air and drop threat. The engine keeps `enemyValue` current and ends the play once the base is safe.
class DefendBase : public PlayItem
{
public:
    DefendBase(Base *base, int enemyValue);
    ~DefendBase() override = default;

    std::shared_ptr<UnitSquad> getSquad() const override;
    void update() override;
    void addPrioritizedProductionGoals(PrioritizedProductionGoals &goals) override;

    // How many Photon Cannons the base should carry against the air and drop threat seen so far.
    static int wantedCannons(Base *base);

    Base *const base;
    int enemyValue;
    std::shared_ptr<DefendBaseSquad> squad;
    // (1000, 1000) when the base has no usable static-defence spots.
    BWAPI::TilePosition pylonTile = BWAPI::TilePositions::Invalid;
    // Cannon spots still without a cannon, in order of preference.
    std::deque<BWAPI::TilePosition> cannonTiles;
    std::shared_ptr<UnitImpl> pylon;
    std::vector<std::shared_ptr<UnitImpl>> cannons;

private:
    void trackStaticDefense();
    // Whether detection is missing; asks for an Observer or gives one back.
    bool updateDetection();
    void requireArmy();
    void addCannonGoals(PrioritizedProductionGoals &goals);
};
