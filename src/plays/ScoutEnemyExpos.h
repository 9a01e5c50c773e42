#pragma once

// Minimal form of the scouting of enemy expansions as the engines' play management sees it: one
// such play from a given frame on. The play itself comes with its own change.
#include "plays/PlayItem.h"

class ScoutEnemyExpos : public PlayItem
{
public:
    ScoutEnemyExpos() : PlayItem("ScoutEnemyExpos") {}
};
