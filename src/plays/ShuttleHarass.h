#pragma once

// Minimal form of the Shuttle harass as the engines' play management sees it: the play exists while
// we own Shuttles. The play itself comes with its own change.
#include "plays/PlayItem.h"

class ShuttleHarass : public PlayItem
{
public:
    ShuttleHarass() : PlayItem("ShuttleHarass") {}
};
