#pragma once

// Minimal form of the elevator drop as the engines' play management sees it: only its place in the
// plays (island expansions go right after it). The play itself comes with its own change.
#include "plays/PlayItem.h"

#include <BWAPI/UnitType.h>

class Elevator : public PlayItem
{
public:
    Elevator(bool fromMyMain, BWAPI::UnitType unitType) : PlayItem("Elevator"), fromMyMain(fromMyMain), unitType(unitType) {}

    const bool fromMyMain;
    const BWAPI::UnitType unitType;
};
