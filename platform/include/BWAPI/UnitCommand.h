/*
 * Packs one order to a unit into a small value object that can be copied, compared and read back.
 * The static factories take typed arguments for each kind of order, while storage is shared: a
 * single coordinate pair and a single extra integer serve them all. The command type therefore
 * decides how those fields are read, and the getters turn them back into typed values.
 */
#pragma once

#include "Forward.h"
#include "Position.h"
#include "TechType.h"
#include "UnitCommandType.h"
#include "UnitType.h"
#include "UpgradeType.h"

namespace BWAPI
{
    // One order for one unit. x and y are pixels, or tiles for Build, Land and Place_COP.
    // extra holds the unit type (Train, Build), the tech (Research, Use_Tech*) or the upgrade (Upgrade).
    class UnitCommand
    {
    public:
        Unit unit = nullptr;
        UnitCommandType type{UnitCommandTypes::Enum::None};
        Unit target = nullptr;
        // Starts at Positions::None rather than 0, because (0, 0) is a real spot in the map's
        // top-left corner.
        int x = Positions::None.x;
        int y = Positions::None.y;
        // Zero does not mean "no value" here: it is also the id of Terran_Marine. Check the
        // command type before reading this field.
        int extra = 0;

        UnitCommand() = default;
        // Stores the arguments exactly as given. The caller must supply x and y in the unit,
        // pixels or tiles, that fits type_.
        UnitCommand(Unit unit_, UnitCommandType type_, Unit target_, int x_, int y_, int extra_)
            : unit(unit_), type(type_), target(target_), x(x_), y(y_), extra(extra_) {}

        UnitCommandType getType() const { return type; }
        Unit getUnit() const { return unit; }
        Unit getTarget() const { return target; }
        // The command's position in pixels (tile commands are converted).
        Position getTargetPosition() const;
        TilePosition getTargetTilePosition() const;
        UnitType getUnitType() const;
        TechType getTechType() const;
        UpgradeType getUpgradeType() const;

        // Compares the raw fields, so two default-constructed commands are equal, and a differing
        // extra alone makes two commands unequal.
        bool operator==(const UnitCommand &o) const
        {
            return unit == o.unit && type == o.type && target == o.target && x == o.x && y == o.y && extra == o.extra;
        }
        bool operator!=(const UnitCommand &o) const { return !(*this == o); }

        // The enum has separate ids for the two forms of attack, Attack_Move and Attack_Unit; the
        // type of the second argument selects the overload.
        static UnitCommand attack(Unit unit, Position target);
        static UnitCommand attack(Unit unit, Unit target);
        static UnitCommand build(Unit unit, TilePosition target, UnitType type);
        static UnitCommand train(Unit unit, UnitType type);
        static UnitCommand research(Unit unit, TechType tech);
        static UnitCommand upgrade(Unit unit, UpgradeType upgrade);
        static UnitCommand setRallyPoint(Unit unit, Position target);
        static UnitCommand move(Unit unit, Position target);
        static UnitCommand stop(Unit unit);
        static UnitCommand gather(Unit unit, Unit target);
        static UnitCommand returnCargo(Unit unit);
        static UnitCommand rightClick(Unit unit, Position target);
        static UnitCommand rightClick(Unit unit, Unit target);
        static UnitCommand load(Unit unit, Unit target);
        static UnitCommand unload(Unit unit, Unit target);
        static UnitCommand unloadAll(Unit unit);
        static UnitCommand unloadAll(Unit unit, Position target);
        static UnitCommand land(Unit unit, TilePosition target);
        static UnitCommand cancelConstruction(Unit unit);
        static UnitCommand cancelUpgrade(Unit unit);
        static UnitCommand cancelResearch(Unit unit);
        static UnitCommand cancelTrain(Unit unit);
        static UnitCommand useTech(Unit unit, TechType tech);
        static UnitCommand useTech(Unit unit, TechType tech, Position target);
        static UnitCommand useTech(Unit unit, TechType tech, Unit target);
    };
}
