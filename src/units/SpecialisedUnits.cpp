/*
 * Builds the record matching a unit's type at the moment of the call; the exact type alone
 * decides.
 */
#include "units/SpecialisedUnits.h"

#include "units/MyCannon.h"
#include "units/MyCarrier.h"
#include "units/MyCorsair.h"
#include "units/MyDragoon.h"

#include <BWAPI/Unit.h>

std::shared_ptr<MyUnitImpl> makeSpecialisedUnit(BWAPI::Unit unit)
{
    // A null unit gives the same answer as an unlisted type.
    if (!unit) return nullptr;
    const BWAPI::UnitType type = unit->getType();
    if (type == BWAPI::UnitTypes::Protoss_Dragoon) return std::make_shared<MyDragoon>(unit);
    if (type == BWAPI::UnitTypes::Protoss_Corsair) return std::make_shared<MyCorsair>(unit);
    if (type == BWAPI::UnitTypes::Protoss_Carrier) return std::make_shared<MyCarrier>(unit);
    if (type == BWAPI::UnitTypes::Protoss_Photon_Cannon) return std::make_shared<MyCannon>(unit);
    return nullptr;
}
