/*
 * Passes units on to whatever squad getSquad returns; plays without one ignore these calls.
 * Disbanding hands over the squad's units first and unregisters the squad last.
 */
#include "plays/PlayItem.h"

#include "combat/General.h"
#include "combat/UnitSquad.h"
#include "units/MyUnitImpl.h"

#include <BWAPI/UnitType.h>

void PlayItem::addUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    if (const auto squad = getSquad()) squad->addUnit(unit);
}

void PlayItem::removeUnit(const std::shared_ptr<MyUnitImpl> &unit)
{
    if (const auto squad = getSquad()) squad->removeUnit(unit);
}

void PlayItem::disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback)
{
    // Holding the pointer locally keeps the squad alive until it has been removed, whatever the
    // callbacks do.
    const auto squad = getSquad();
    if (!squad) return;
    // Cannons stay where they stand: they are handed back and regrouped with the squads near them.
    for (const auto &unit : squad->getUnits())
    {
        if (unit->type == BWAPI::UnitTypes::Protoss_Photon_Cannon)
            releaseCallback(unit);
        else
            moveCallback(unit);
    }
    General::removeSquad(squad);
}

std::string tileLabel(BWAPI::TilePosition tile) { return "(" + std::to_string(tile.x) + "," + std::to_string(tile.y) + ")"; }
