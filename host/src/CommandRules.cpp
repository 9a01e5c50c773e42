/*
 * Decides whether a player may give a certain command to a certain unit right now, answering with
 * a BWAPI error code where Errors::None means allowed. checkCommand is the gate: it tests the
 * unit's general state first, then the commands for unfinished work, and then branches by command
 * type, handing the longer cases to helpers. The checks read the game through const references and
 * reserve nothing, so an answer holds just for the state it was computed from. The first failing
 * test supplies the error, so the order of tests decides what the caller is told. checkPlacement
 * serves building, add-ons and landing, while canCarry and hangarCapacity hold the space rules for
 * transports and for Interceptors and Scarabs.
 */
#include "CommandRules.h"

#include <BWAPI/UnitCommand.h>

#include <algorithm>

namespace host
{
    using namespace BWAPI;
    namespace C = UnitCommandTypes::Enum;

    namespace
    {
        // Half-open rectangle in tiles, so a width is right - left and the last covered column is
        // right - 1.
        struct Rect
        {
            int left, top, right, bottom; // tiles, right and bottom exclusive

            // Strict comparisons let rectangles share an edge: one ending at right = 7 and one
            // starting at left = 7 do not intersect.
            bool intersects(const Rect &o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
        };

        // The tiles a unit's type covers, counted from its top-left tile. A 4x3 building at (10,
        // 20) gives left 10, top 20, right 14, bottom 23.
        Rect footprint(const HostUnit &u)
        {
            const TilePosition t = u.tilePosition();
            return {t.x, t.y, t.x + u.type.tileWidth(), t.y + u.type.tileHeight()};
        }

        // Scans the unit list for a live, finished unit of this player. The match is on the exact
        // type apart from the morph chains below, which run one way: a Hive counts as a Lair, but
        // a Lair does not count as a Hive.
        bool ownsCompleted(const HostGame &game, int player, UnitType type)
        {
            for (const HostUnit &u : game.units())
            {
                if (!u.alive || u.owner != player || !u.completed) continue;
                if (u.type == type) return true;
                // A morphed depot or spire still serves what its earlier form was required for.
                if (type == UnitTypes::Zerg_Hatchery && (u.type == UnitTypes::Zerg_Lair || u.type == UnitTypes::Zerg_Hive)) return true;
                if (type == UnitTypes::Zerg_Lair && u.type == UnitTypes::Zerg_Hive) return true;
                if (type == UnitTypes::Zerg_Spire && u.type == UnitTypes::Zerg_Greater_Spire) return true;
            }
            return false;
        }

        // Every required unit type other than the producer itself.
        bool hasRequirements(const HostGame &game, int player, UnitType type, UnitType producer)
        {
            for (const auto &[required, count] : type.requiredUnits())
            {
                // The unit taking the command already proves that the producer exists. A larva is
                // not looked for here; checkTrain does that with the stricter rule that it must
                // belong to the commanded depot.
                if (required == producer || required == UnitTypes::Zerg_Larva) continue;
                if (!ownsCompleted(game, player, required)) return false;
            }
            const TechType tech = type.requiredTech();
            if (tech != TechTypes::None && tech.isValid())
            {
                // A tech with no entry counts as not researched. The lookup uses find because the
                // player state is const and must not gain entries.
                auto it = game.player(player).researched.find(tech);
                if (it == game.player(player).researched.end() || !it->second) return false;
            }
            return true;
        }

        // Having exactly the price is enough. When both resources are short, minerals are the one
        // reported.
        Error affordable(const PlayerState &p, int minerals, int gas)
        {
            if (p.minerals < minerals) return Errors::Insufficient_Minerals;
            if (p.gas < gas) return Errors::Insufficient_Gas;
            return Errors::None;
        }

        Error supplyFor(const HostGame &game, int player, UnitType type)
        {
            // BWAPI counts supply in halves of the displayed value. A Zergling needs 1 and hatches
            // in pairs, so the pair needs 2: with 17 of 18 used, 17 + 2 = 19 is over the total and
            // is refused.
            int needed = type.supplyRequired();
            // A type that needs no supply passes even when the player is already over the limit.
            if (needed <= 0) return Errors::None;
            if (type.isTwoUnitsInOneEgg()) needed *= 2;
            // Supply is kept per race, so the new unit is charged against the total of its own
            // race.
            const Race race = type.getRace();
            if (game.supplyUsed(player, race) + needed > game.supplyTotal(player, race)) return Errors::Insufficient_Supply;
            return Errors::None;
        }

        bool isDepotLevel(UnitType type)
        {
            return type == UnitTypes::Zerg_Hatchery || type == UnitTypes::Zerg_Lair || type == UnitTypes::Zerg_Hive;
        }

        // A building that can fly counts as mobile while it is lifted.
        bool canMoveNow(const HostUnit &u)
        {
            return u.type.canMove() || (u.type.isFlyingBuilding() && u.lifted);
        }

        bool researched(const HostGame &game, int player, TechType tech)
        {
            const auto &r = game.player(player).researched;
            auto it = r.find(tech);
            return it != r.end() && it->second;
        }

        bool usesTech(TechType tech, UnitType type)
        {
            const auto &users = tech.whatUses();
            return std::find(users.begin(), users.end(), type) != users.end();
        }

        // The target must be a unit of this game the player can see.
        Error targetCheck(const HostGame &game, int player, const HostUnit *target)
        {
            // The null test must come first. Callers read fields of the target as soon as this
            // returns None, so they rely on it to rule out null.
            if (!target || !target->alive) return Errors::Unit_Does_Not_Exist;
            if (!game.canAccess(player, *target)) return Errors::Unit_Not_Visible;
            return Errors::None;
        }

        // Checks in turn the producer's type, its state, free room, tech, money and supply. A full
        // queue is therefore reported before a missing requirement or a lack of minerals.
        Error checkTrain(const HostGame &game, int player, const HostUnit &u, UnitType type)
        {
            if (!type.isValid() || type == UnitTypes::None || type.isBuilding()) return Errors::Incompatible_UnitType;
            const UnitType builder = type.whatBuilds().first;
            // A Hatchery, Lair or Hive may take the train command on behalf of its larvae,
            // although the builder of the type is the larva. A larva commanded directly qualifies
            // too.
            const bool fromLarva = builder == UnitTypes::Zerg_Larva && (isDepotLevel(u.type) || u.type == UnitTypes::Zerg_Larva);
            if (builder != u.type && !fromLarva) return Errors::Incompatible_UnitType;
            if (u.lifted) return Errors::Incompatible_State;
            if (!game.isPowered(u)) return Errors::Incompatible_State;
            // The queue takes five entries; a sixth is refused whatever the player can afford.
            if (u.trainingQueue.size() >= 5) return Errors::Unit_Busy;
            if (u.order == Orders::BuildAddon) return Errors::Unit_Busy;
            if (type == UnitTypes::Protoss_Interceptor || type == UnitTypes::Protoss_Scarab)
            {
                const int held = type == UnitTypes::Protoss_Interceptor ? u.interceptorCount : u.scarabCount;
                // Queued units count as if already held, so the queue cannot overfill the hangar.
                // A Carrier without the upgrade has room for 4: with 3 held and 1 queued, another
                // Interceptor is refused.
                if (held + int(u.trainingQueue.size()) >= hangarCapacity(game, u)) return Errors::Insufficient_Space;
            }
            if (fromLarva && u.type != UnitTypes::Zerg_Larva)
            {
                // Larvae point back to their depot through buildUnit. The comparison is by
                // address, so u must be the object stored in the game and not a copy of it.
                const bool hasLarva = std::any_of(game.units().begin(), game.units().end(), [&](const HostUnit &l) {
                    return l.alive && l.owner == player && l.type == UnitTypes::Zerg_Larva && l.buildUnit == &u;
                });
                if (!hasLarva) return Errors::Unit_Busy;
            }
            if (!hasRequirements(game, player, type, u.type)) return Errors::Insufficient_Tech;
            if (Error e = affordable(game.player(player), type.mineralPrice(), type.gasPrice()); e != Errors::None) return e;
            return supplyFor(game, player, type);
        }

        Error checkBuild(const HostGame &game, int player, const HostUnit &u, const HostCommand &c)
        {
            // For this command extra carries the unit type id, and x and y are tile coordinates of
            // the building's top-left corner.
            const UnitType type(c.extra);
            // Add-ons are turned away here because they have their own command, which works out
            // the position from the parent.
            if (!type.isValid() || !type.isBuilding() || type.isAddon() || type.whatBuilds().first != u.type)
            {
                return Errors::Incompatible_UnitType;
            }
            if (!hasRequirements(game, player, type, u.type)) return Errors::Insufficient_Tech;
            if (Error e = affordable(game.player(player), type.mineralPrice(), type.gasPrice()); e != Errors::None) return e;
            // The worker is passed as the builder so that it does not block the spot it stands on.
            return checkPlacement(game, player, &u, type, TilePosition(c.x, c.y));
        }

        // The unit itself turns into the new type, so it must be exactly the type the new one is
        // made from, and it must not already be morphing or training.
        Error checkMorph(const HostGame &game, int player, const HostUnit &u, UnitType type)
        {
            if (!type.isValid() || type.whatBuilds().first != u.type) return Errors::Incompatible_UnitType;
            if (u.morphing || u.isTraining()) return Errors::Unit_Busy;
            if (!hasRequirements(game, player, type, u.type)) return Errors::Insufficient_Tech;
            if (Error e = affordable(game.player(player), type.mineralPrice(), type.gasPrice()); e != Errors::None) return e;
            // Building morphs skip the supply test and are done once the price is covered.
            if (type.isBuilding()) return Errors::None;
            // The morphing unit's own supply is given back, so only the difference is needed.
            const int needed = type.supplyRequired() * (type.isTwoUnitsInOneEgg() ? 2 : 1) - u.type.supplyRequired();
            const Race race = type.getRace();
            // A Hydralisk (2) becoming a Lurker (4) needs 2 more. A larva (0) becoming a pair of
            // Zerglings needs 1 * 2 - 0 = 2. The test for needed > 0 lets a morph that adds no
            // supply go ahead even when the player is over the limit.
            if (needed > 0 && game.supplyUsed(player, race) + needed > game.supplyTotal(player, race)) return Errors::Insufficient_Supply;
            return Errors::None;
        }

        // Work that occupies a building. Research, upgrades, add-ons and lifting off are refused
        // while any of these is under way.
        bool busy(const HostUnit &u) { return u.isResearching() || u.isUpgrading() || u.isTraining() || u.order == Orders::BuildAddon; }

        Error checkResearch(const HostGame &game, int player, const HostUnit &u, TechType tech)
        {
            if (!tech.isValid() || tech == TechTypes::None || tech.whatResearches() != u.type) return Errors::Incompatible_UnitType;
            if (researched(game, player, tech)) return Errors::Already_Researched;
            // This asks about the whole player, so a second building of the same type cannot start
            // a tech that is already being researched elsewhere. The busy test below concerns this
            // building alone.
            if (game.isResearching(player, tech)) return Errors::Currently_Researching;
            if (busy(u) || u.lifted) return Errors::Unit_Busy;
            if (!game.isPowered(u)) return Errors::Incompatible_State;
            const UnitType required = tech.requiredUnit();
            // Not every tech has a required unit; None means there is nothing to look for.
            if (required != UnitTypes::None && required.isValid() && !ownsCompleted(game, player, required)) return Errors::Insufficient_Tech;
            return affordable(game.player(player), tech.mineralPrice(), tech.gasPrice());
        }

        Error checkUpgrade(const HostGame &game, int player, const HostUnit &u, UpgradeType upgrade)
        {
            if (!upgrade.isValid() || upgrade == UpgradeTypes::None || upgrade.whatUpgrades() != u.type) return Errors::Incompatible_UnitType;
            const auto &levels = game.player(player).upgradeLevels;
            auto it = levels.find(upgrade);
            // An upgrade with no entry is at level 0.
            const int level = it == levels.end() ? 0 : it->second;
            if (level >= upgrade.maxRepeats()) return Errors::Fully_Upgraded;
            if (game.isUpgrading(player, upgrade)) return Errors::Currently_Upgrading;
            if (busy(u) || u.lifted) return Errors::Unit_Busy;
            if (!game.isPowered(u)) return Errors::Incompatible_State;
            // Requirement and price belong to the level about to be started. At level 1 of 3 the
            // limit test passes, and the building and cost asked for are those of level 2.
            const UnitType required = upgrade.whatsRequired(level + 1);
            if (required != UnitTypes::None && required.isValid() && !ownsCompleted(game, player, required)) return Errors::Insufficient_Tech;
            return affordable(game.player(player), upgrade.mineralPrice(level + 1), upgrade.gasPrice(level + 1));
        }

        // Mineral fields need no owner check. A refinery must be the player's own and finished,
        // and any other target, a bare geyser included, is refused.
        Error checkGather(const HostGame &game, int player, const HostUnit &u, const HostUnit *target)
        {
            if (!u.type.isWorker()) return Errors::Incompatible_UnitType;
            if (Error e = targetCheck(game, player, target); e != Errors::None) return e;
            if (target->type.isMineralField()) return Errors::None;
            if (target->type.isRefinery())
            {
                if (target->owner != player) return Errors::Unit_Not_Owned;
                if (!target->completed) return Errors::Incompatible_State;
                return Errors::None;
            }
            return Errors::Incompatible_UnitType;
        }

        Error checkUseTech(const HostGame &game, int player, const HostUnit &u, const HostCommand &c)
        {
            const TechType tech(c.extra);
            if (!tech.isValid() || tech == TechTypes::None || !usesTech(tech, u.type)) return Errors::Incompatible_UnitType;
            // The command form has to fit the tech: the plain form is for techs without a target,
            // the other two for techs that accept a position or a unit. A tech that accepts both
            // passes in either of those two forms.
            if (c.type == UnitCommandTypes::Use_Tech && (tech.targetsUnit() || tech.targetsPosition())) return Errors::Incompatible_TechType;
            if (c.type == UnitCommandTypes::Use_Tech_Position && !tech.targetsPosition()) return Errors::Incompatible_TechType;
            if (c.type == UnitCommandTypes::Use_Tech_Unit && !tech.targetsUnit()) return Errors::Incompatible_TechType;
            const UnitType researcher = tech.whatResearches();
            // A tech that no building researches is available from the start, so the research test
            // is skipped for it.
            if (researcher != UnitTypes::None && researcher.isValid() && !researched(game, player, tech)) return Errors::Insufficient_Tech;
            if (u.energy < tech.energyCost()) return Errors::Insufficient_Energy;
            // At 10 hit points the stim would leave none, so 11 is the lowest value that passes.
            if (tech == TechTypes::Stim_Packs && u.hitPoints <= 10) return Errors::Incompatible_State; // a stim costs 10 hit points
            if (tech == TechTypes::Spider_Mines && u.spiderMineCount <= 0) return Errors::Insufficient_Ammo;
            if (c.type == UnitCommandTypes::Use_Tech_Unit) return targetCheck(game, player, c.target);
            return Errors::None;
        }

        // Tells by type alone, so an Overlord counts even before its transport upgrade; canCarry
        // tests that upgrade. Bunkers count as well.
        bool isTransport(const HostUnit &u) { return u.type.spaceProvided() > 0; }
    }

    // Reads the upgrades of the unit's owner. The upgrade doubles the room: 4 becomes 8 for a
    // Carrier, 5 becomes 10 for a Reaver, and other types get 0.
    int hangarCapacity(const HostGame &game, const HostUnit &u)
    {
        constexpr int carrierHangar = 4; // Interceptors
        constexpr int reaverHangar = 5;  // Scarabs
        const auto &levels = game.player(u.owner).upgradeLevels;
        auto has = [&](UpgradeType upgrade) {
            auto it = levels.find(upgrade);
            return it != levels.end() && it->second > 0;
        };
        if (u.type == UnitTypes::Protoss_Carrier) return carrierHangar * (has(UpgradeTypes::Carrier_Capacity) ? 2 : 1);
        if (u.type == UnitTypes::Protoss_Reaver) return reaverHangar * (has(UpgradeTypes::Reaver_Capacity) ? 2 : 1);
        return 0;
    }

    // Answers yes or no without a reason and does not compare owners, so a caller that needs
    // either must test it separately.
    bool canCarry(const HostGame &game, const HostUnit &transport, const HostUnit &cargo)
    {
        const UnitType t = transport.type, c = cargo.type;
        if (!isTransport(transport) || !transport.completed || transport.lifted || &transport == &cargo) return false;
        if (!cargo.alive || !cargo.completed || cargo.isLoaded() || c.isBuilding() || c.isFlyer() || cargo.burrowed) return false;
        if (c.getRace() != t.getRace() || c.spaceRequired() <= 0 || c.spaceRequired() > t.spaceProvided()) return false;
        // Race is already matched above. A Bunker further limits its cargo to organic units that
        // take up one space.
        if (t == UnitTypes::Terran_Bunker && !(c.isOrganic() && c.spaceRequired() == 1)) return false;
        if (t == UnitTypes::Zerg_Overlord)
        {
            const auto &levels = game.player(transport.owner).upgradeLevels;
            auto it = levels.find(UpgradeTypes::Ventral_Sacs);
            if (it == levels.end() || it->second == 0) return false;
        }
        // Room is summed from the units inside on each call. A Dropship provides 8: with one Siege
        // Tank (4) aboard a second fits, as 4 + 4 = 8, but a Marine after that would make 9.
        int used = 0;
        for (const HostUnit *inside : transport.loadedUnits) used += inside->type.spaceRequired();
        return used + c.spaceRequired() <= t.spaceProvided();
    }

    // Tests run from map bounds through terrain and creep to units in the way and then power. The
    // tile is the top-left corner. The builder may be null, in which case no unit is exempt from
    // blocking.
    Error checkPlacement(const HostGame &game, int player, const HostUnit *builder, UnitType type, TilePosition tile,
                         bool ignoreMobileUnits)
    {
        const MapData &map = game.map();
        const Rect area{tile.x, tile.y, tile.x + type.tileWidth(), tile.y + type.tileHeight()};
        // The far corner is tested at right - 1 and bottom - 1 because those edges are exclusive.
        // On a map 128 tiles wide, a 4-wide building at x = 124 has right = 128 and is tested at
        // 127, which fits.
        if (!map.tileInside(area.left, area.top) || !map.tileInside(area.right - 1, area.bottom - 1)) return Errors::Invalid_Tile_Position;

        if (type.isRefinery())
        {
            // A refinery goes exactly on a free geyser.
            for (const HostUnit &u : game.units())
            {
                // The tile must equal the geyser's own, as an overlap is not enough. This returns
                // before the terrain and unit tests, in which the geyser itself would block the
                // spot.
                if (u.alive && u.type == UnitTypes::Resource_Vespene_Geyser && u.tilePosition() == tile) return Errors::None;
            }
            return Errors::Unbuildable_Location;
        }

        for (int y = area.top; y < area.bottom; ++y)
        {
            for (int x = area.left; x < area.right; ++x)
            {
                if (!map.isBuildable(x, y)) return Errors::Unbuildable_Location;
                const bool creep = game.hasCreep(x, y);
                if (type.requiresCreep() && !creep) return Errors::Unbuildable_Location;
                // Other races are kept off creep. A Zerg building that does not need creep, such
                // as a Hatchery, may stand on it or off it.
                if (!type.requiresCreep() && type.getRace() != Races::Zerg && creep) return Errors::Unbuildable_Location;
            }
        }

        for (const HostUnit &u : game.units())
        {
            // The builder never blocks its own site, and loaded units occupy no ground.
            if (!u.alive || &u == builder || u.isLoaded()) continue;
            if (u.type.isFlyer() || u.lifted) continue;
            // With this flag set, movable units are passed over, but buildings and units present
            // since the start still block.
            if (ignoreMobileUnits && !u.type.isBuilding() && !u.presentAtStart) continue;
            // Units present since the start are treated like buildings and block with their full
            // footprint.
            if (u.type.isBuilding() || u.presentAtStart)
            {
                if (footprint(u).intersects(area)) return Errors::Unbuildable_Location;
            }
            else
            {
                // A mobile unit blocks just the tile under its position, at 32 pixels a tile: x =
                // 100 falls in tile 3.
                const TilePosition t(u.position.x / 32, u.position.y / 32);
                if (t.x >= area.left && t.x < area.right && t.y >= area.top && t.y < area.bottom) return Errors::Unbuildable_Location;
            }
            // Resource depots keep three tiles away from every resource.
            if (type.isResourceDepot() && (u.type.isMineralField() || u.type == UnitTypes::Resource_Vespene_Geyser))
            {
                // A mineral field covering columns 20 and 21 grows to left 17 and right 25. In the
                // same rows, a 4-wide depot at x = 13 ends at 17 and is allowed, while one at x =
                // 14 overlaps and is refused.
                Rect keepOut = footprint(u);
                keepOut.left -= 3;
                keepOut.top -= 3;
                keepOut.right += 3;
                keepOut.bottom += 3;
                if (keepOut.intersects(area)) return Errors::Unbuildable_Location;
            }
        }

        if (type.requiresPsi())
        {
            // Power is tested at the building's centre in pixels; half a tile is 16. A 4x3
            // building at tile (10, 20) gives 320 + 64 = 384 and 640 + 48 = 688.
            const int cx = tile.x * 32 + type.tileWidth() * 16;
            const int cy = tile.y * 32 + type.tileHeight() * 16;
            if (!game.hasPower(player, cx, cy, type)) return Errors::Unbuildable_Location;
        }
        return Errors::None;
    }

    // The general tests come first and hold for the cases below: past them, the unit exists,
    // belongs to the player, is not disabled and is not still inside its producer.
    Error checkCommand(const HostGame &game, int player, const HostUnit *unit, const HostCommand &c)
    {
        if (!unit || !unit->alive) return Errors::Unit_Does_Not_Exist;
        // The index must be in range before it is used to look up the player's view, supply or
        // resources.
        if (player < 0 || player >= game.playerCount()) return Errors::Unit_Not_Owned;
        // Visibility is tested before ownership, so a hidden enemy unit is reported as not
        // visible, not as belonging to someone else.
        if (!game.canAccess(player, *unit)) return Errors::Unit_Not_Visible;
        if (unit->owner != player) return Errors::Unit_Not_Owned;
        const HostUnit &u = *unit;
        if (u.stasisTimer > 0 || u.lockdownTimer > 0 || u.maelstromTimer > 0) return Errors::Unit_Busy;
        if (u.inTraining()) return Errors::Incompatible_State;
        // Stop is the one command a loaded unit may still receive.
        if (u.isLoaded() && c.type != UnitCommandTypes::Stop) return Errors::Unit_Busy;
        // A Spider Mine takes no orders: it digs in where it was laid and strikes on its own.
        if (u.type == UnitTypes::Terran_Vulture_Spider_Mine) return Errors::Incompatible_UnitType;

        // Commands that only apply to unfinished work.
        switch (c.type)
        {
        // These three cases must stay ahead of the completed test below, which would otherwise
        // refuse to cancel a building or morph because it is unfinished.
        case C::Cancel_Construction:
            return (!u.completed && u.type.isBuilding()) ? Errors::None : Errors::Incompatible_State;
        case C::Halt_Construction:
            // Halting is addressed to the SCV doing the work, not to the building.
            return (u.type == UnitTypes::Terran_SCV && u.constructing) ? Errors::None : Errors::Incompatible_State;
        case C::Cancel_Morph:
            return u.morphing ? Errors::None : Errors::Incompatible_State;
        default:
            break;
        }
        if (!u.completed) return Errors::Incompatible_State;

        const UnitType t = u.type;
        switch (c.type)
        {
        case C::Attack_Move:
            // No weapon is required here, but buildings are refused even when lifted.
            return canMoveNow(u) && !t.isBuilding() ? Errors::None : Errors::Incompatible_UnitType;
        case C::Attack_Unit:
            if (!t.canAttack()) return Errors::Incompatible_UnitType;
            if (t == UnitTypes::Zerg_Lurker && !u.burrowed) return Errors::Incompatible_State; // it attacks only burrowed
            if (Error e = targetCheck(game, player, c.target); e != Errors::None) return e;
            // Cloaked and burrowed enemies can only be attacked while detected.
            if ((c.target->cloaked || c.target->burrowed) && !c.target->detected && c.target->owner != player) return Errors::Unable_To_Hit;
            return Errors::None;
        case C::Move:
        case C::Patrol:
        case C::Hold_Position:
            return canMoveNow(u) ? Errors::None : Errors::Incompatible_UnitType;
        case C::Follow:
            if (!canMoveNow(u)) return Errors::Incompatible_UnitType;
            return targetCheck(game, player, c.target);
        case C::Stop:
            return Errors::None;
        case C::Build:
            if (!t.isWorker()) return Errors::Incompatible_UnitType;
            return checkBuild(game, player, u, c);
        case C::Build_Addon:
        {
            const UnitType type(c.extra);
            if (!t.canBuildAddon() || !type.isValid() || !type.isAddon() || type.whatBuilds().first != t) return Errors::Incompatible_UnitType;
            // A parent holds one add-on at a time and must be on the ground with no other work.
            if (u.addon || u.lifted || busy(u)) return Errors::Unit_Busy;
            if (!hasRequirements(game, player, type, t)) return Errors::Insufficient_Tech;
            if (Error e = affordable(game.player(player), type.mineralPrice(), type.gasPrice()); e != Errors::None) return e;
            // It goes at the parent's lower right.
            const TilePosition at(u.tilePosition().x + t.tileWidth(), u.tilePosition().y + t.tileHeight() - type.tileHeight());
            // For a 4x3 parent at (10, 20) and a 2x2 add-on, this gives x = 10 + 4 = 14 and y = 20
            // + 3 - 2 = 21, so the bottom edges line up.
            return checkPlacement(game, player, &u, type, at);
        }
        case C::Train:
            return checkTrain(game, player, u, UnitType(c.extra));
        case C::Morph:
            return checkMorph(game, player, u, UnitType(c.extra));
        case C::Research:
            return checkResearch(game, player, u, TechType(c.extra));
        case C::Upgrade:
            return checkUpgrade(game, player, u, UpgradeType(c.extra));
        case C::Set_Rally_Position:
            return t.canProduce() ? Errors::None : Errors::Incompatible_UnitType;
        case C::Set_Rally_Unit:
            if (!t.canProduce()) return Errors::Incompatible_UnitType;
            return targetCheck(game, player, c.target);
        case C::Gather:
            return checkGather(game, player, u, c.target);
        case C::Return_Cargo:
            if (!t.isWorker()) return Errors::Incompatible_UnitType;
            return (u.carryingMinerals || u.carryingGas) ? Errors::None : Errors::Incompatible_State;
        case C::Repair:
            if (t != UnitTypes::Terran_SCV) return Errors::Incompatible_UnitType;
            if (Error e = targetCheck(game, player, c.target); e != Errors::None) return e;
            return c.target->type.isMechanical() && c.target->owner == player ? Errors::None : Errors::Incompatible_UnitType;
        case C::Burrow:
        case C::Unburrow:
            if (!t.isBurrowable()) return Errors::Incompatible_UnitType;
            // A Lurker burrows without the researched tech.
            if (t != UnitTypes::Zerg_Lurker && !researched(game, player, TechTypes::Burrowing)) return Errors::Insufficient_Tech;
            // The unit must be in the opposite state to the one asked for: Burrow needs burrowed
            // to be false, Unburrow needs it to be true.
            return (u.burrowed == (c.type == UnitCommandTypes::Unburrow)) ? Errors::None : Errors::Incompatible_State;
        case C::Cloak:
        case C::Decloak:
        {
            if (!t.isCloakable()) return Errors::Incompatible_UnitType;
            const TechType tech = t.cloakingTech();
            if (!researched(game, player, tech)) return Errors::Insufficient_Tech;
            // As with burrowing, Cloak needs an uncloaked unit and Decloak a cloaked one. Energy
            // matters for Cloak alone.
            if (u.cloaked != (c.type == UnitCommandTypes::Decloak)) return Errors::Incompatible_State;
            return c.type == UnitCommandTypes::Cloak && u.energy < tech.energyCost() ? Errors::Insufficient_Energy : Errors::None;
        }
        case C::Siege:
            if (t != UnitTypes::Terran_Siege_Tank_Tank_Mode) return Errors::Incompatible_UnitType;
            return researched(game, player, TechTypes::Tank_Siege_Mode) ? Errors::None : Errors::Insufficient_Tech;
        case C::Unsiege:
            return t == UnitTypes::Terran_Siege_Tank_Siege_Mode ? Errors::None : Errors::Incompatible_UnitType;
        case C::Lift:
            if (!t.isFlyingBuilding()) return Errors::Incompatible_UnitType;
            return (!u.lifted && !busy(u)) ? Errors::None : Errors::Incompatible_State;
        case C::Land:
            if (!t.isFlyingBuilding()) return Errors::Incompatible_UnitType;
            if (!u.lifted) return Errors::Incompatible_State;
            // Landing follows the same placement rules as new construction, with x and y as tiles
            // and the building itself exempt from blocking.
            return checkPlacement(game, player, &u, t, TilePosition(c.x, c.y));
        case C::Load:
            if (Error e = targetCheck(game, player, c.target); e != Errors::None) return e;
            if (c.target->owner != player) return Errors::Unit_Not_Owned;
            {
                // Loading works from either side: a Dropship can be told to pick up a Marine, or
                // the Marine to board the Dropship. If both units are transports, the commanded
                // one is taken as the carrier.
                const HostUnit &transport = isTransport(u) ? u : *c.target;
                const HostUnit &cargo = isTransport(u) ? *c.target : u;
                if (!isTransport(transport) || cargo.type.isBuilding() || cargo.type.isFlyer()) return Errors::Incompatible_UnitType;
                // canCarry refuses loaded cargo too, but its refusals come back as
                // Insufficient_Space, so cases with an error of their own are separated first.
                if (cargo.isLoaded()) return Errors::Unit_Busy;
                return canCarry(game, transport, cargo) ? Errors::None : Errors::Insufficient_Space;
            }
        case C::Unload:
            if (!isTransport(u)) return Errors::Incompatible_UnitType;
            // The target is compared by address with the units inside, so it must be aboard this
            // very transport.
            if (!c.target || std::find(u.loadedUnits.begin(), u.loadedUnits.end(), c.target) == u.loadedUnits.end())
            {
                return Errors::Incompatible_State;
            }
            return Errors::None;
        case C::Unload_All:
            return isTransport(u) ? Errors::None : Errors::Incompatible_UnitType;
        case C::Unload_All_Position:
            // Unloading at a position needs a transport that can travel there, which rules out a
            // Bunker.
            return isTransport(u) && t.canMove() ? Errors::None : Errors::Incompatible_UnitType;
        case C::Right_Click_Position:
            // A producer accepts a right click even if it cannot move.
            return canMoveNow(u) || t.canProduce() ? Errors::None : Errors::Incompatible_UnitType;
        case C::Right_Click_Unit:
            if (!canMoveNow(u) && !t.canProduce()) return Errors::Incompatible_UnitType;
            return targetCheck(game, player, c.target);
        case C::Cancel_Addon:
            // A finished add-on can no longer be cancelled.
            return (u.addon && !u.addon->completed) ? Errors::None : Errors::Incompatible_State;
        case C::Cancel_Train:
        case C::Cancel_Train_Slot:
            return u.isTraining() ? Errors::None : Errors::Incompatible_State;
        case C::Cancel_Research:
            return u.isResearching() ? Errors::None : Errors::Incompatible_State;
        case C::Cancel_Upgrade:
            return u.isUpgrading() ? Errors::None : Errors::Incompatible_State;
        case C::Use_Tech:
        case C::Use_Tech_Position:
        case C::Use_Tech_Unit:
            // The whole command is passed on because checkUseTech tells the three forms apart by
            // its type.
            return checkUseTech(game, player, u, c);
        default:
            // A command type with no case above is refused.
            return Errors::Incompatible_UnitType;
        }
    }
}
