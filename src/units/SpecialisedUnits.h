#pragma once

#include <BWAPI/Forward.h>

#include <memory>

class MyUnitImpl;

// The record of an own unit whose type has its own micro (Dragoon, Corsair, Carrier, Photon
// Cannon); null for every other type.
std::shared_ptr<MyUnitImpl> makeSpecialisedUnit(BWAPI::Unit unit);
