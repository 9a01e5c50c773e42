#pragma once

#include "plays/PlayItem.h"

class CorsairSquad;

// Owns our Corsair flock: it takes every Corsair no earlier play claims and leaves the flying and
// fighting to its squad.
class Corsairs : public PlayItem
{
public:
    Corsairs();

    std::shared_ptr<UnitSquad> getSquad() const override;
    void update() override;

private:
    std::shared_ptr<CorsairSquad> squad;
};
