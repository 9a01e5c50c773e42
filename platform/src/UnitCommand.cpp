/*
 * Packs orders to a unit into one flat record and reads them back. The static factories choose the
 * command type and fill the unit, target, x, y and extra fields, and the getters interpret x, y
 * and extra according to that type. The meaning of those fields therefore rests on the type: x and
 * y are tiles for some commands and pixels for the rest, and extra may be a unit, tech or upgrade
 * id.
 */
#include "BWAPI/UnitCommand.h"

namespace BWAPI
{
    namespace
    {
        // Fills whatever a command does not need with a null target, Positions::None and 0. It
        // copies x and y unscaled from a pixel Position, so commands that store tiles do not go
        // through here.
        UnitCommand make(Unit unit, UnitCommandType type, Unit target = nullptr,
                         Position at = Positions::None, int extra = 0)
        {
            return UnitCommand(unit, type, target, at.x, at.y, extra);
        }
    }

    // Always answers in pixels. A tile pair of (3, 5) becomes (96, 160), the top left corner of
    // that tile.
    Position UnitCommand::getTargetPosition() const
    {
        if (type.positionInTiles()) return Position(x * 32, y * 32);
        return Position(x, y);
    }

    // The reverse of getTargetPosition: pixel (100, 70) lies in tile (3, 2), as the division drops
    // the remainder.
    TilePosition UnitCommand::getTargetTilePosition() const
    {
        if (type.positionInTiles()) return TilePosition(x, y);
        return TilePosition(x / 32, y / 32);
    }

    // Reads extra only for commands where it is a unit id. For others it may be a tech or upgrade
    // id, so they get a default UnitType.
    UnitType UnitCommand::getUnitType() const
    {
        switch (type)
        {
        case UnitCommandTypes::Enum::Build:
        case UnitCommandTypes::Enum::Build_Addon:
        case UnitCommandTypes::Enum::Train:
        case UnitCommandTypes::Enum::Morph:
            return UnitType(extra);
        default:
            return UnitType();
        }
    }

    TechType UnitCommand::getTechType() const
    {
        switch (type)
        {
        case UnitCommandTypes::Enum::Research:
        case UnitCommandTypes::Enum::Cancel_Research:
        case UnitCommandTypes::Enum::Use_Tech:
        case UnitCommandTypes::Enum::Use_Tech_Position:
        case UnitCommandTypes::Enum::Use_Tech_Unit:
            // The three Use_Tech forms differ in their target but keep the tech id in the same
            // field.
            return TechType(extra);
        default:
            return TechType();
        }
    }

    UpgradeType UnitCommand::getUpgradeType() const
    {
        if (type == UnitCommandTypes::Upgrade || type == UnitCommandTypes::Cancel_Upgrade) return UpgradeType(extra);
        return UpgradeType();
    }

    // The overload picks the command type: a position gives Attack_Move, a unit gives Attack_Unit.
    // The explicit nullptr is there to reach the position argument.
    UnitCommand UnitCommand::attack(Unit unit, Position target) { return make(unit, UnitCommandTypes::Attack_Move, nullptr, target); }
    UnitCommand UnitCommand::attack(Unit unit, Unit target) { return make(unit, UnitCommandTypes::Attack_Unit, target); }
    UnitCommand UnitCommand::build(Unit unit, TilePosition target, UnitType type)
    {
        // Stores tile coordinates directly, as positionInTiles expects for Build. Tile (10, 20) is
        // kept as 10 and 20, and getTargetPosition later returns (320, 640).
        return UnitCommand(unit, UnitCommandTypes::Build, nullptr, target.x, target.y, type.getID());
    }
    // Positions::None only fills the slot before extra, which carries the type that getUnitType
    // returns.
    UnitCommand UnitCommand::train(Unit unit, UnitType type) { return make(unit, UnitCommandTypes::Train, nullptr, Positions::None, type.getID()); }
    UnitCommand UnitCommand::research(Unit unit, TechType tech) { return make(unit, UnitCommandTypes::Research, nullptr, Positions::None, tech.getID()); }
    UnitCommand UnitCommand::upgrade(Unit unit, UpgradeType upgrade) { return make(unit, UnitCommandTypes::Upgrade, nullptr, Positions::None, upgrade.getID()); }
    UnitCommand UnitCommand::setRallyPoint(Unit unit, Position target) { return make(unit, UnitCommandTypes::Set_Rally_Position, nullptr, target); }
    UnitCommand UnitCommand::move(Unit unit, Position target) { return make(unit, UnitCommandTypes::Move, nullptr, target); }
    UnitCommand UnitCommand::stop(Unit unit) { return make(unit, UnitCommandTypes::Stop); }
    UnitCommand UnitCommand::gather(Unit unit, Unit target) { return make(unit, UnitCommandTypes::Gather, target); }
    UnitCommand UnitCommand::returnCargo(Unit unit) { return make(unit, UnitCommandTypes::Return_Cargo); }
    UnitCommand UnitCommand::rightClick(Unit unit, Position target) { return make(unit, UnitCommandTypes::Right_Click_Position, nullptr, target); }
    UnitCommand UnitCommand::rightClick(Unit unit, Unit target) { return make(unit, UnitCommandTypes::Right_Click_Unit, target); }
    UnitCommand UnitCommand::load(Unit unit, Unit target) { return make(unit, UnitCommandTypes::Load, target); }
    UnitCommand UnitCommand::unload(Unit unit, Unit target) { return make(unit, UnitCommandTypes::Unload, target); }
    UnitCommand UnitCommand::unloadAll(Unit unit) { return make(unit, UnitCommandTypes::Unload_All, nullptr, Positions::None); }
    // Unlike Land, this command keeps its position in pixels.
    UnitCommand UnitCommand::unloadAll(Unit unit, Position target) { return make(unit, UnitCommandTypes::Unload_All_Position, nullptr, target); }
    UnitCommand UnitCommand::land(Unit unit, TilePosition target)
    {
        // Stored in tiles like Build, but extra stays 0 because no unit type goes with the
        // command.
        return UnitCommand(unit, UnitCommandTypes::Land, nullptr, target.x, target.y, 0);
    }
    UnitCommand UnitCommand::cancelConstruction(Unit unit) { return make(unit, UnitCommandTypes::Cancel_Construction); }
    UnitCommand UnitCommand::cancelUpgrade(Unit unit) { return make(unit, UnitCommandTypes::Cancel_Upgrade); }
    UnitCommand UnitCommand::cancelResearch(Unit unit) { return make(unit, UnitCommandTypes::Cancel_Research); }
    // No queue slot is passed along; Cancel_Train_Slot is a separate command type.
    UnitCommand UnitCommand::cancelTrain(Unit unit) { return make(unit, UnitCommandTypes::Cancel_Train); }
    // Without a target, the command is the unit and the tech id. The two overloads below add a
    // position or a unit and switch the type to match.
    UnitCommand UnitCommand::useTech(Unit unit, TechType tech) { return make(unit, UnitCommandTypes::Use_Tech, nullptr, Positions::None, tech.getID()); }
    UnitCommand UnitCommand::useTech(Unit unit, TechType tech, Position target)
    {
        return make(unit, UnitCommandTypes::Use_Tech_Position, nullptr, target, tech.getID());
    }
    UnitCommand UnitCommand::useTech(Unit unit, TechType tech, Unit target)
    {
        return make(unit, UnitCommandTypes::Use_Tech_Unit, target, Positions::None, tech.getID());
    }
}
