#pragma once

// Minimal form of the army cull as the engines' goal operations see it: the supply the engine wants
// culled. The play's own update comes with the play itself.
#include "plays/PlayItem.h"

class CullArmy : public PlayItem
{
public:
    explicit CullArmy(int supplyToCull) : PlayItem("CullArmy"), supplyToCull(supplyToCull) {}

    int supplyToCull;  // half-supply units
};
