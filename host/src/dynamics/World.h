#pragma once

#include "FinePath.h"

#include "host/HostGame.h"

#include <BWAPI/Order.h>
#include <BWAPI/WeaponType.h>

#include <deque>
#include <vector>

namespace host::dynamics
{
    // What a unit is doing beyond the fields every player can query.
    struct UnitState
    {
        // Movement
        BWAPI::Position goal = BWAPI::Positions::None; // where the unit walks; None = standing
        HostUnit *goalUnit = nullptr;                  // walk until touching this unit
        int goalReach = 0;                             // stop at this edge distance from goalUnit
        std::vector<BWAPI::Position> path;             // waypoints still ahead, last = goal
        BWAPI::Position pathGoal = BWAPI::Positions::None;
        int pathVersion = -1;
        double speed = 0.0;
        // Where the unit is to a fraction of a pixel, so that a speed of 3.66 stays 3.66 instead of
        // being rounded every frame; only valid while the unit is still at `exactAt` (nothing else moved it).
        double exactX = 0.0, exactY = 0.0;
        BWAPI::Position exactAt = BWAPI::Positions::None;
        BWAPI::Position failedGoal = BWAPI::Positions::None; // no path there at blocking version failedVersion
        int failedVersion = -1;

        // Gathering: the resource this worker works on while it goes back and forth
        HostUnit *resource = nullptr;
        HostUnit *occupant = nullptr; // resources: the worker mining or harvesting it now

        // Orders that continue after an interruption
        bool attackMove = false;
        BWAPI::Position attackMoveGoal = BWAPI::Positions::None;

        // Construction
        BWAPI::UnitType placeType;
        BWAPI::TilePosition placeTile = BWAPI::TilePositions::None;
        // A Protoss building past its build time: frames of the warp-in still to go
        int warpInFrames = 0;

        // Damage below one hit point, in 1/256 hit points; the frame of the last hit
        int damageFraction = 0;
        int lastHitFrame = -1000;
        HostUnit *lastAttacker = nullptr; // who dealt the last hit; null when it was not a unit or it died

        // Work (construction, training, research, morphing) begun this frame counts from the next one.
        int workStartFrame = -1;

        // Zerg hatcheries: frames until the next larva
        int larvaTimer = 0;

        // Carriers: Interceptors out of the hangar, and frames until the next one launches
        int launched = 0;
        int launchTimer = 0;

        // Transports: frames until the next unit is dropped; who is to get off (null = everyone)
        int unloadTimer = 0;
        HostUnit *unloadOne = nullptr;

        // Siege, burrow and their reverse: frames until the change is done
        int transformTimer = 0;
        // Healing and repair below one hit point, in 1/256 hit points
        int mendFraction = 0;
        // Cloaked by an Arbiter nearby (not by its own ability)
        bool fieldCloaked = false;
        // Spell units (a Scanner Sweep): frames until it goes; -1 = not one
        int lifetime = -1;
        // Creep producers: how far their creep has spread, in tiles
        int creepRadius = 0;
        // Casters: the spell on its way
        BWAPI::TechType castTech;
    };

    // A command accepted by the game, waiting out the latency.
    struct PendingCommand
    {
        int dueFrame = 0;
        int player = 0;
        HostUnit *unit = nullptr;
        HostCommand command;
    };

    // What a bullet in flight will do when it lands.
    struct BulletState
    {
        BWAPI::WeaponType weapon;
        int hits = 1;
        double speed = 0.0;
        int lifetime = -1; // frames until it fizzles without damage (a Scarab's dud); -1 = none
        bool miss = false; // it flies on but lands beside the target (a shot up a cliff)
    };

    // The dynamics' own state for one game.
    struct World
    {
        explicit World(HostGame &g) : game(g) {}

        HostGame &game;
        std::vector<UnitState> states; // by unit id
        std::deque<PendingCommand> pending;
        std::vector<BulletState> bulletStates; // by bullet id
        std::vector<std::uint8_t> blocked;  // tiles: 1 = closed to ground paths
        std::vector<std::uint8_t> occupied; // tiles: 1 = under a building or static neutral
        std::vector<std::uint8_t> spreadCreep; // tiles: 1 = creep laid by a producer (it may recede)
        int blockedSignature = -1;         // signature of the buildings the grid was made for
        int blockedVersion = -1;           // counts the grid's rebuilds: paths and caches of another are stale
        std::vector<int> tilePieces;       // tiles: connected piece of open tiles, -1 when closed
        SearchBuffers tileSearch;          // working memory of the tile-grid searches
        FineGrids fineGrids;               // walk-cell grids of the narrow-passage searches
        int frameLimit = 86400;

        UnitState &state(const HostUnit &u)
        {
            if (std::size_t(u.id) >= states.size()) states.resize(std::size_t(u.id) + 1);
            return states[std::size_t(u.id)];
        }
    };

    // Edge-to-edge distance of two units, and of a unit to a point, the way the game measures ranges.
    int edgeDistance(const HostUnit &a, const HostUnit &b);
    int edgeDistance(const HostUnit &a, BWAPI::Position p);

    // Orders.cpp: carries out commands whose latency has run out; order timers.
    void applyCommands(World &world);
    void tickOrderTimers(World &world);
    void setOrder(HostUnit &u, BWAPI::Order order, HostUnit *target = nullptr, BWAPI::Position position = BWAPI::Positions::None);
    void becomeIdle(World &world, HostUnit &u);

    // Movement.cpp
    void walkTo(World &world, HostUnit &u, BWAPI::Position goal);
    void walkToUnit(World &world, HostUnit &u, HostUnit &target, int reach);
    void halt(World &world, HostUnit &u);
    bool arrived(World &world, const HostUnit &u); // the last walk has reached its goal
    void moveUnits(World &world);
    // Whether a ground unit may stand at `p`: walkable ground with no building or static neutral on it.
    bool groundOpen(World &world, BWAPI::Position p);

    // Mining.cpp
    void startGather(World &world, HostUnit &worker, HostUnit &resource);
    void startReturn(World &world, HostUnit &worker);
    void stepMining(World &world, HostUnit &worker);

    // Production.cpp
    void startBuild(World &world, HostUnit &worker, BWAPI::UnitType type, BWAPI::TilePosition tile);
    void startConstruction(World &world, HostUnit &building); // a tenth of its hit points, growing from now
    void stepBuilder(World &world, HostUnit &worker);
    // An SCV walks to an unfinished Terran building that has no SCV and goes on building it.
    void resumeConstruction(World &world, HostUnit &scv, HostUnit &building);
    constexpr int resumeReach = 8; // edge distance at which a resuming SCV starts work
    void stepProduction(World &world);
    // Where a unit of `type` leaving `producer` stands: open ground beside it (flyers just below it).
    BWAPI::Position openSpotBeside(World &world, BWAPI::UnitType type, const HostUnit &producer);
    // A new complete unit on open ground beside `producer`.
    HostUnit &spawnUnit(World &world, int player, BWAPI::UnitType type, const HostUnit &producer);

    // Creep.cpp: creep spreads ring by ring from Hatcheries and colonies and recedes where none
    // feeds it any more. spreadCreep lays a producer's whole patch at once (the game's start).
    void spreadCreep(World &world, HostUnit &building);
    void stepCreep(World &world);

    // Combat.cpp
    void startAttack(World &world, HostUnit &u, HostUnit &target);
    void stepCombat(World &world, HostUnit &u);
    void stepBullets(World &world);
    bool canTarget(const HostGame &game, const HostUnit &attacker, const HostUnit &target);
    // `hits` strikes of the weapon on the target (and its splash) for `player`; `attacker` is spared splash.
    // Without `splash`, only the target is struck.
    void dealDamage(World &world, HostUnit *attacker, BWAPI::WeaponType weapon, int hits, HostUnit &target, int player, bool splash = true);

    // The weapon `attacker` uses against `target` (None when it cannot hit it), its range for the
    // attacker's owner, and one attack with it (a projectile or an instant hit).
    BWAPI::WeaponType weaponAgainst(const HostUnit &attacker, const HostUnit &target);
    int attackRange(HostGame &game, const HostUnit &attacker, BWAPI::WeaponType weapon);
    void fireAt(World &world, HostUnit &u, HostUnit &target, BWAPI::WeaponType weapon);

    // Hangar.cpp: Carriers' Interceptors and Reavers' Scarabs.
    bool isHangarType(BWAPI::UnitType type); // Interceptor or Scarab: built into a count, not onto the map
    int hangarRange(const HostUnit &u);       // 0 for units without a hangar
    void fireHangar(World &world, HostUnit &u, HostUnit &target);
    void stepHangar(World &world, HostUnit &u); // Interceptors launch while the Carrier fights, dock otherwise

    // Transports.cpp: loading, carrying, unloading, and a Bunker's cargo firing.
    void orderLoad(World &world, HostUnit &transport, HostUnit &cargo); // the cargo goes aboard
    void orderUnload(World &world, HostUnit &transport, HostUnit *one, BWAPI::Position at);
    void stepEnter(World &world, HostUnit &cargo);
    void stepPickup(World &world, HostUnit &transport);
    void stepUnload(World &world, HostUnit &transport);
    void stepCargo(World &world, HostUnit &transport); // a Bunker's cargo fires
    void carryCargo(World &world);                     // loaded units are where their transport is

    // Abilities.cpp: siege, burrow, stim, cloaking, the Scanner Sweep, Medic healing, SCV repair and
    // the Lurker's spines.
    void startTransform(World &world, HostUnit &u, BWAPI::UnitCommandType command);
    void stepTransform(World &world, HostUnit &u);
    void useTech(World &world, HostUnit &u, const HostCommand &command);
    void startRepair(World &world, HostUnit &scv, HostUnit &target);
    void stepRepair(World &world, HostUnit &scv);
    void stepMedic(World &world, HostUnit &medic);
    void stepAbilities(World &world); // timers, energy drain, Arbiter fields, spell lifetimes
    void lurkerSpines(World &world, HostUnit &lurker, HostUnit &target);
    int stimmedCooldown(const HostUnit &u, int cooldown);

    // SpiderMines.cpp: Vultures lay mines that dig in and go off under enemy ground units.
    void equipUnit(World &world, HostUnit &u); // a new Vulture gets its mines
    void researchDone(World &world, int player, BWAPI::TechType tech);
    void orderMine(World &world, HostUnit &vulture, BWAPI::Position at);
    void stepLayMine(World &world, HostUnit &vulture);
    void stepMine(World &world, HostUnit &mine);

    // Spells.cpp: spells cast on a spot or a unit, and what they leave behind.
    void orderSpell(World &world, HostUnit &caster, BWAPI::TechType tech, HostUnit *target, BWAPI::Position at);
    void stepCast(World &world, HostUnit &caster);
    void stepStorms(World &world);
    void stepSpellEffects(World &world); // stasis, matrix, plague, irradiate, ensnare, swarm and web

    // Lifting.cpp: Terran buildings lift off, fly and land.
    void startLift(World &world, HostUnit &building);
    void startLand(World &world, HostUnit &building, BWAPI::TilePosition tile);
    void stepLifting(World &world, HostUnit &building);

    // Addons.cpp: Terran add-ons.
    void startAddon(World &world, HostUnit &parent, BWAPI::UnitType type);

    // Vision.cpp: cloaking and detection flags.
    void updateDetection(World &world);

    // GameEnd.cpp
    void checkGameEnd(World &world);

    // Units removed from play: a worker's field runs dry, a building dies. Clears what pointed at it.
    void removeUnit(World &world, HostUnit &u);
}
