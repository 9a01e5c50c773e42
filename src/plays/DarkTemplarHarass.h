#pragma once

// Minimal form of the Dark Templar harass as the engines' play management sees it: the play exists
// while we own Dark Templar. The play itself comes with its own change.
#include "plays/PlayItem.h"

class DarkTemplarHarass : public PlayItem
{
public:
    DarkTemplarHarass() : PlayItem("DarkTemplarHarass") {}
};
