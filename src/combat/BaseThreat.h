#pragma once

#include <memory>

class UnitImpl;

// An enemy worth defending a base against: a building, or a unit seen in the last 48 frames that
// fights (a non-combat unit only when it attacked in the last 120 frames) with a ground weapon,
// carries others, or is a Science Vessel, Carrier, Reaver or Bunker.
bool isBaseThreat(const std::shared_ptr<UnitImpl> &unit);
