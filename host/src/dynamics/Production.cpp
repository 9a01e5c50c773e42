/*
 * Moves construction, morphs, training, research and larvae forward one frame at a time, and takes
 * workers to their building sites. stepProduction walks the units and picks a path from their
 * completed and morphing flags, so those flags decide which countdown a unit is on. A new building
 * goes from startBuild through stepBuilder and place to startConstruction, after which
 * stepConstruction works on it until complete runs. SCV and building, and likewise producer and
 * trainee, point at each other through buildUnit, and both ends have to be changed together.
 */
#include "World.h"

#include "../CommandRules.h"

#include <BWAPI/Player.h>

#include <algorithm>
#include <cmath>

namespace host::dynamics
{
    using namespace BWAPI;

    namespace
    {
        // stepLarvae counts its own calls up to this number, so it is a length in frames only
        // while that method runs once a frame.
        constexpr int larvaFrames = 342;
        constexpr int maxLarvae = 3;
        // A Protoss building is complete this long after its build time, when its warp-in ends.
        constexpr int protossWarpInFrames = 71;

        // The tile is the site's top left corner and a tile is 32 pixels wide, so half the
        // building is 16 pixels per tile. A 4 by 3 building at tile (10, 20) has its centre at
        // (320 + 64, 640 + 48) = (384, 688).
        Position siteCentre(UnitType type, TilePosition tile)
        {
            return Position(tile.x * 32 + type.tileWidth() * 16, tile.y * 32 + type.tileHeight() * 16);
        }

        // Matches only a geyser whose top left tile is exactly this one, and gives null otherwise.
        // place calls it after checkPlacement has accepted the site and uses the result at once.
        HostUnit *geyserAt(HostGame &game, TilePosition tile)
        {
            for (const HostUnit &u : game.units())
                if (u.alive && u.type == UnitTypes::Resource_Vespene_Geyser && u.tilePosition() == tile) return &game.unit(u.id);
            return nullptr;
        }

        // Ground units standing where a building appears step out to the nearest open ground.
        void makeRoom(World &world, const HostUnit &building)
        {
            // Runs after the building has its final type and tile, since both set the area to
            // clear. The worker that placed it can be among the units moved.
            HostGame &game = world.game;
            const TilePosition t = building.tilePosition();
            const int w = building.type.tileWidth(), h = building.type.tileHeight();
            for (const HostUnit &cu : game.units())
            {
                // A Drone that has just become the building is left out here as the building
                // itself.
                if (!cu.alive || &cu == &building || cu.type.isBuilding() || cu.type.isFlyer() || cu.isLoaded() || cu.presentAtStart) continue;
                // A unit counts as inside when its centre lies on one of the building's tiles; a
                // box that merely overlaps the edge does not move it.
                const int tx = cu.position.x / 32, ty = cu.position.y / 32;
                if (tx < t.x || ty < t.y || tx >= t.x + w || ty >= t.y + h) continue;
                HostUnit &u = game.unit(cu.id);
                // The search widens one tile at a time, so the unit lands on the nearest ring that
                // has open ground. If six rings offer nothing, it stays where it is.
                for (int r = 1; r <= 6; ++r)
                {
                    bool moved = false;
                    for (int y = t.y - r; y < t.y + h + r && !moved; ++y)
                    {
                        for (int x = t.x - r; x < t.x + w + r && !moved; ++x)
                        {
                            // For a 4 by 3 building at tile (10, 20), the first ring covers x from
                            // 9 to 14 and y from 19 to 23. Its 12 inner tiles are the building,
                            // which leaves 18 to try, from the top left corner on.
                            if (x > t.x - r && x < t.x + w + r - 1 && y > t.y - r && y < t.y + h + r - 1) continue; // only the ring
                            const Position p(x * 32 + 16, y * 32 + 16);
                            if (groundOpen(world, p))
                            {
                                u.position = p;
                                moved = true;
                            }
                        }
                    }
                    if (moved) break;
                }
            }
        }

        // The worker is at the site: the building goes up if it still can.
        void place(World &world, HostUnit &worker)
        {
            // The price is not set aside when the order is given, so money and ground are both
            // checked again here, at the end of the walk. Nothing is charged until both checks
            // have passed.
            HostGame &game = world.game;
            UnitState &s = world.state(worker);
            const UnitType type = s.placeType;
            PlayerState &p = game.player(worker.owner);
            if (p.minerals < type.mineralPrice() || p.gas < type.gasPrice() ||
                checkPlacement(game, worker.owner, &worker, type, s.placeTile, true) != Errors::None)
            {
                game.setLastError(worker.owner, Errors::Unbuildable_Location);
                // It stops short of the site: walking on could take it into what stands there now.
                halt(world, worker);
                becomeIdle(world, worker);
                return;
            }
            p.minerals -= type.mineralPrice();
            p.gas -= type.gasPrice();

            HostUnit *building = nullptr;
            if (type.isRefinery())
            {
                // The geyser itself becomes the refinery and keeps its gas.
                building = geyserAt(game, s.placeTile);
                building->owner = worker.owner;
                building->type = type;
            }
            else if (type.getRace() == Races::Zerg)
            {
                // A Drone turns into the building.
                worker.type = type;
                // The Drone may have stopped up to the builder's reach away, so it is moved onto
                // the centre of its site before it stands as a building.
                worker.position = siteCentre(type, s.placeTile);
                halt(world, worker);
                building = &worker;
            }
            else building = &game.createBuilding(worker.owner, type, s.placeTile);
            // The three ways of getting a building meet here, so refinery, Drone and new building
            // all begin with the same countdown and hit points.
            startConstruction(world, *building);
            makeRoom(world, *building);
            if (type.isRefinery() && type.getRace() == Races::Zerg)
            {
                // The Drone is used up in the Extractor.
                removeUnit(world, worker);
                // An Extractor grows from the geyser, so the Drone is still a separate unit at
                // this point and has to go. removeUnit comes before killUnit, as it does wherever
                // a unit is taken out in these files.
                game.killUnit(worker);
                game.addUnitEvent(EventType::UnitCreate, *building);
                return;
            }

            if (building == &worker)
            {
                // startConstruction has already cleared completed, and stepProduction tests that
                // flag before morphing. The Drone is therefore stepped as a building under
                // construction and does not reach finishMorph; complete clears the flag again.
                worker.morphing = true;
                game.addUnitEvent(EventType::UnitMorph, worker);
                return;
            }
            game.addUnitEvent(EventType::UnitCreate, *building);
            if (type.getRace() == Races::Terran)
            {
                // stepBuilder checks that the link holds in both directions, and stepConstruction
                // needs the worker's constructing flag as well. With all three set here, work
                // begins without a further approach.
                building->buildUnit = &worker;
                worker.buildUnit = building;
                worker.constructing = true;
                halt(world, worker);
                setOrder(worker, Orders::ConstructingBuilding, building);
            }
            else
            {
                // A Probe only starts the warp, and stops where it stands: walking on to the site's
                // centre would take it into the building.
                halt(world, worker);
                becomeIdle(world, worker);
            }
        }

        // Ends the construction of a building of any race and releases whoever was tied up by it.
        void complete(World &world, HostUnit &u)
        {
            HostGame &game = world.game;
            u.completed = true;
            u.morphing = false;
            u.remainingBuildTime = 0;
            u.hitPoints = std::max(u.hitPoints, 1);
            u.shields = u.type.maxShields();
            // An SCV that is linked but still walking here is not released by this step;
            // stepBuilder sees that the building is completed and lets it go.
            if (u.buildUnit && u.buildUnit->alive && u.buildUnit->constructing)
            {
                HostUnit &scv = *u.buildUnit;
                scv.constructing = false;
                scv.buildUnit = nullptr;
                becomeIdle(world, scv);
            }
            u.buildUnit = nullptr;
            becomeIdle(world, u);
            // The addon is looked up from its parent's side. A parent that has since taken another
            // order keeps it.
            if (u.type.isAddon())
                for (const HostUnit &parent : game.units())
                    if (parent.alive && parent.addon == &u && parent.order == Orders::BuildAddon) becomeIdle(world, game.unit(parent.id));
            if (u.type.producesCreep()) world.state(u).creepRadius = 0; // it spreads from now on
            game.addUnitEvent(EventType::UnitComplete, u);
        }

        // One frame of work. Most races finish in the call that brings remainingBuildTime to zero,
        // while a Protoss building stays at zero and counts warpInFrames down first.
        void stepConstruction(World &world, HostUnit &u)
        {
            // Terran buildings only grow while their SCV works on them.
            if (u.type.getRace() == Races::Terran && !u.type.isAddon() && !(u.buildUnit && u.buildUnit->alive && u.buildUnit->constructing)) return;
            UnitState &s = world.state(u);
            // The work is done and the warp-in is running. With the counter set to 71, the 71st
            // call from here brings it to zero and completes the building.
            if (u.remainingBuildTime <= 0)
            {
                if (--s.warpInFrames <= 0) complete(world, u);
                return;
            }
            // Build time is used as a divisor below, so it is kept at one or more.
            const int total = std::max(1, u.type.buildTime());
            const int before = total - u.remainingBuildTime;
            --u.remainingBuildTime;
            const int after = total - u.remainingBuildTime;
            const int start = std::max(1, u.type.maxHitPoints() / 10);
            // Taking the difference of two running totals keeps the fractions that a fixed step
            // per frame would lose. With 500 hit points and 900 frames, the building starts at 50
            // and has 450 to gain: the first frame gives 0, the second 1, and the sum over the
            // whole time is exactly 450.
            const int grow = (u.type.maxHitPoints() - start) * after / total - (u.type.maxHitPoints() - start) * before / total;
            // The growth is added to the current hit points, not set from the elapsed time, so
            // earlier damage remains.
            u.hitPoints = std::min(u.type.maxHitPoints(), u.hitPoints + grow);
            // Shields grow with the work as hit points do, so damage taken while warping in stays.
            const int shieldGrow = u.type.maxShields() * after / total - u.type.maxShields() * before / total;
            u.shields = std::min(u.type.maxShields(), u.shields + shieldGrow);
            if (u.remainingBuildTime > 0) return;
            if (u.type.getRace() == Races::Protoss) s.warpInFrames = protossWarpInFrames;
            else complete(world, u);
        }

        // Ends the morph of a unit that was already complete, such as an egg or a merging Templar.
        // The new type comes from buildType, and the hit points and shields start full whatever
        // the old form had left.
        void finishMorph(World &world, HostUnit &u)
        {
            HostGame &game = world.game;
            const UnitType into = u.buildType;
            // Has to be read before the type is overwritten, or the egg could no longer be
            // recognised below.
            const bool fromEgg = u.type == UnitTypes::Zerg_Egg;
            u.type = into;
            u.buildType = UnitType();
            u.morphing = false;
            u.remainingBuildTime = 0;
            u.hitPoints = into.maxHitPoints();
            u.shields = into.maxShields();
            becomeIdle(world, u);
            game.addUnitEvent(EventType::UnitMorph, u);
            if (fromEgg && into.isTwoUnitsInOneEgg())
            {
                // The second unit of a pair is placed 8 pixels right and 4 down, so the two do not
                // share one position.
                HostUnit &twin = game.createUnit(u.owner, into, Position(u.position.x + 8, u.position.y + 4));
                game.addUnitEvent(EventType::UnitCreate, twin);
            }
            game.addUnitEvent(EventType::UnitComplete, u);
        }

        // An Interceptor or Scarab goes into the hangar's count when done.
        void stepHangarTraining(HostUnit &u)
        {
            // Interceptors and Scarabs do not become units here: the producer's own timer runs
            // down and a counter goes up.
            if (--u.remainingTrainTime > 0) return;
            const UnitType type = u.trainingQueue.front();
            u.trainingQueue.erase(u.trainingQueue.begin());
            ++(type == UnitTypes::Protoss_Interceptor ? u.interceptorCount : u.scarabCount);
            // The next item's full build time has to be loaded now, because the countdown above
            // reads nothing but this timer.
            if (u.trainingQueue.empty()) u.secondaryOrder = Orders::Nothing;
            else u.remainingTrainTime = u.trainingQueue.front().buildTime();
        }

        // The front of the queue exists from the start of its training, inside its producer.
        HostUnit &startTraining(World &world, HostUnit &producer)
        {
            HostGame &game = world.game;
            const UnitType type = producer.trainingQueue.front();
            // Units hold plain pointers to each other, and callers keep references across this
            // call, so creating a unit must not move the existing ones in memory.
            HostUnit &unit = game.createUnit(producer.owner, type, producer.position);
            // Being incomplete and not a building, the trainee is passed over by stepProduction.
            // Its producer drives its countdown until finishTraining.
            unit.completed = false;
            // Copied from the producer, whose timer must already be loaded for this item.
            unit.remainingBuildTime = producer.remainingTrainTime;
            unit.transport = &producer;
            unit.buildUnit = &producer;
            producer.buildUnit = &unit;
            unit.cloaked = type.hasPermanentCloak();
            equipUnit(world, unit);
            game.addUnitEvent(EventType::UnitCreate, unit);
            return unit;
        }

        void finishTraining(World &world, HostUnit &producer, HostUnit &unit)
        {
            // The spot is worked out from the unit's own type, since a large unit needs more
            // distance from the producer than a small one.
            unit.position = openSpotBeside(world, unit.type, producer);
            unit.transport = nullptr;
            unit.buildUnit = nullptr;
            producer.buildUnit = nullptr;
            unit.completed = true;
            unit.remainingBuildTime = 0;
            world.game.addUnitEvent(EventType::UnitComplete, unit);
        }

        // Works on the front of the queue: creates its unit if there is none yet, counts down,
        // then releases it, sends it to the rally point and begins the next item.
        void stepTraining(World &world, HostUnit &u)
        {
            if (!u.isTraining()) return;
            // Hangar items have no trainee unit, so they must branch off before one is looked up
            // or created.
            if (isHangarType(u.trainingQueue.front()))
            {
                if (world.game.isPowered(u) && !u.lifted) stepHangarTraining(u);
                return;
            }
            HostUnit *unit = u.trainee();
            if (!unit) unit = &startTraining(world, u);
            // A producer without power or in the air keeps its trainee and its remaining time.
            // Training goes on from there once both conditions are met.
            if (!world.game.isPowered(u) || u.lifted) return;
            if (u.order != Orders::Train) setOrder(u, Orders::Train);
            // Set one lower because the producer's timer drops on the next line. With 5 frames
            // left, both then stand at 4.
            unit->remainingBuildTime = std::max(0, u.remainingTrainTime - 1);
            if (--u.remainingTrainTime > 0) return;
            u.trainingQueue.erase(u.trainingQueue.begin());
            finishTraining(world, u, *unit);
            // A worker rallied to a living mineral field starts gathering at once. In the other
            // cases the unit walks to the rally position, provided one is set and lies on the map.
            if (unit->type.isWorker() && u.rallyUnit && u.rallyUnit->alive && u.rallyUnit->type.isMineralField()) startGather(world, *unit, *u.rallyUnit);
            else if (u.rallyPosition != Positions::None && u.rallyPosition.isValid())
            {
                setOrder(*unit, Orders::Move, nullptr, u.rallyPosition);
                walkTo(world, *unit, u.rallyPosition);
            }
            if (u.trainingQueue.empty()) becomeIdle(world, u);
            else
            {
                // The timer goes first because startTraining copies it into the new unit. Starting
                // in the same call means no frame is lost between two items.
                u.remainingTrainTime = u.trainingQueue.front().buildTime();
                startTraining(world, u);
            }
        }

        void stepResearch(World &world, HostUnit &u)
        {
            PlayerState &p = world.game.player(u.owner);
            // Without power the timers stand still and keep their value.
            if ((u.isResearching() || u.isUpgrading()) && !world.game.isPowered(u)) return;
            if (u.isResearching() && --u.remainingResearchTime <= 0)
            {
                // Recorded before researchDone, so that equipUnit already finds the tech for units
                // made from now on while researchDone deals with those that exist. The unit's own
                // tech is cleared after both uses.
                p.researched[u.tech] = true;
                researchDone(world, u.owner, u.tech);
                u.tech = TechType();
                u.remainingResearchTime = 0;
                becomeIdle(world, u);
            }
            if (u.isUpgrading() && --u.remainingUpgradeTime <= 0)
            {
                ++p.upgradeLevels[u.upgrade];
                u.upgrade = UpgradeType();
                u.remainingUpgradeTime = 0;
                becomeIdle(world, u);
            }
        }

        // Each hatchery has its own timer and its own larvae, told apart by their buildUnit link.
        void stepLarvae(World &world, HostUnit &hatchery)
        {
            UnitState &s = world.state(hatchery);
            if (++s.larvaTimer < larvaFrames) return;
            // Restarted before the larvae are counted, so a hatchery that is full when the timer
            // ends waits another whole period before it tries again.
            s.larvaTimer = 0;
            int larvae = 0;
            for (const HostUnit &l : world.game.units())
                if (l.alive && l.type == UnitTypes::Zerg_Larva && l.buildUnit == &hatchery) ++larvae;
            if (larvae >= maxLarvae) return;
            // The number present picks the place: with 0, 1 or 2 larvae the new one appears 16
            // pixels left of the centre, on it, or 16 pixels right, 10 pixels below the hatchery's
            // box.
            HostUnit &larva = world.game.createUnit(hatchery.owner, UnitTypes::Zerg_Larva,
                                                    Position(hatchery.position.x - 16 + larvae * 16, hatchery.position.y + hatchery.type.dimensionDown() + 10));
            larva.buildUnit = &hatchery;
            world.game.addUnitEvent(EventType::UnitCreate, larva);
        }

        // Whether a rate of `per256` points every 256 frames gives a whole point this frame; the
        // frames that do are spread evenly over the 256.
        bool regainsPoint(int frame, int per256) { return frame * per256 % 256 < per256; }

        // Shields (7/256 a frame), Zerg hit points (4/256) and energy (8/256) come back slowly.
        void regenerate(World &world, HostUnit &u)
        {
            const int frame = world.game.frame();
            // At 7 in 256 a shield point comes back every 36 or 37 frames. On frame 37 the product
            // is 259, which leaves 3, below 7, so a point is due; on frame 36 it is 252 and none
            // is.
            if (u.type.maxShields() > 0 && u.shields < u.type.maxShields() && regainsPoint(frame, 7)) ++u.shields;
            if (u.type.regeneratesHP() && u.hitPoints < u.type.maxHitPoints() && regainsPoint(frame, 4)) ++u.hitPoints;
            // The limit comes from the player and not from the unit type, because energy upgrades
            // raise it.
            if (u.type.isSpellcaster() && u.energy < world.game.playerView(u.owner, u.owner)->maxEnergy(u.type) && regainsPoint(frame, 8)) ++u.energy;
        }
    }

    // Puts a building at the very start of its work. Its starting hit points must match the start
    // value in stepConstruction, or the growth there would not end at the maximum.
    void startConstruction(World &world, HostUnit &building)
    {
        building.completed = false;
        building.remainingBuildTime = building.type.buildTime();
        // stepProduction skips a building whose work started in the current frame, so the first
        // frame of progress is the next one.
        world.state(building).workStartFrame = world.game.frame();
        building.hitPoints = std::max(1, building.type.maxHitPoints() / 10);
        building.shields = 0;
        const Race race = building.type.getRace();
        setOrder(building, race == Races::Protoss ? Orders::IncompleteWarping : race == Races::Zerg ? Orders::IncompleteMorphing : Orders::IncompleteBuilding);
    }

    // Only sends the worker on its way; no money is taken and no ground is claimed. stepBuilder
    // later reads the site from the state, while buildType on the worker shows what it intends to
    // build.
    void startBuild(World &world, HostUnit &worker, UnitType type, TilePosition tile)
    {
        UnitState &s = world.state(worker);
        s.resource = nullptr;
        s.placeType = type;
        s.placeTile = tile;
        worker.buildType = type;
        setOrder(worker, Orders::PlaceBuilding, nullptr, siteCentre(type, tile));
        walkTo(world, worker, siteCentre(type, tile));
    }

    void resumeConstruction(World &world, HostUnit &scv, HostUnit &building)
    {
        // The earlier SCV is cut loose only if it still points at this building. stepBuilder then
        // finds its link empty and makes it idle.
        if (building.buildUnit && building.buildUnit != &scv && building.buildUnit->buildUnit == &building) building.buildUnit->buildUnit = nullptr;
        building.buildUnit = &scv;
        scv.buildUnit = &building;
        // The building stands still until stepBuilder sees the SCV within resumeReach and sets
        // this flag again.
        scv.constructing = false;
        world.state(scv).resource = nullptr;
        setOrder(scv, Orders::ConstructingBuilding, &building);
        walkToUnit(world, scv, building, resumeReach);
    }

    // Serves two stages: an SCV tied to a building that exists, and a worker of any race still
    // walking to an empty site.
    void stepBuilder(World &world, HostUnit &worker)
    {
        if (worker.order == Orders::ConstructingBuilding)
        {
            // The job is over if the building is gone, dead or finished, or if another SCV has
            // taken its place at the other end of the link.
            if (!worker.buildUnit || !worker.buildUnit->alive || worker.buildUnit->completed || worker.buildUnit->buildUnit != &worker)
            {
                worker.constructing = false;
                worker.buildUnit = nullptr;
                becomeIdle(world, worker);
            }
            else if (!worker.constructing && edgeDistance(worker, *worker.buildUnit) <= resumeReach)
            {
                // An SCV sent to an unfinished building takes the work up where it stopped.
                halt(world, worker);
                worker.constructing = true;
            }
            else if (!worker.constructing && arrived(world, worker))
            {
                worker.buildUnit->buildUnit = nullptr;
                worker.buildUnit = nullptr;
                becomeIdle(world, worker); // the building cannot be reached
            }
            return;
        }
        const UnitState &s = world.state(worker);
        const Position centre = siteCentre(s.placeType, s.placeTile);
        // Half the longer side plus one tile, measured to the centre of the site. A 4 by 3
        // building gives 64 + 32 = 96 pixels, so the worker can stop outside the footprint.
        const int reach = std::max(s.placeType.tileWidth(), s.placeType.tileHeight()) * 16 + 32;
        if (worker.position.getApproxDistance(centre) <= reach)
        {
            // Cleared before place runs, because afterwards the worker may be a building or dead.
            // place takes the type from the state instead.
            worker.buildType = UnitType();
            place(world, worker);
        }
        else if (arrived(world, worker))
        {
            worker.buildType = UnitType();
            becomeIdle(world, worker); // the site cannot be reached
        }
    }

    Position openSpotBeside(World &world, UnitType type, const HostUnit &producer)
    {
        // Directly below the producer with one pixel between the two boxes. Flyers use this as it
        // is, and it is also the fallback when a ground unit finds nothing open.
        Position at(producer.position.x, producer.position.y + producer.type.dimensionDown() + type.dimensionUp() + 1);
        if (!type.isFlyer())
        {
            // Walk around the producer's box, below first, for open ground.
            const int l = producer.position.x - producer.type.dimensionLeft() - type.dimensionRight() - 1;
            const int r = producer.position.x + producer.type.dimensionRight() + type.dimensionLeft() + 1;
            const int t = producer.position.y - producer.type.dimensionUp() - type.dimensionDown() - 1;
            const int b = producer.position.y + producer.type.dimensionDown() + type.dimensionUp() + 1;
            std::vector<Position> ring;
            // Tries up to four rings, 24 pixels apart, with points 8 pixels apart. A further ring
            // is built only when no point of the one before was open.
            for (int ring2 = 0; ring2 < 4 && ring.empty(); ++ring2)
            {
                const int g = ring2 * 24;
                for (int x = producer.position.x; x >= l - g; x -= 8) ring.push_back(Position(x, b + g));
                for (int x = producer.position.x + 8; x <= r + g; x += 8) ring.push_back(Position(x, b + g));
                for (int y = b + g; y >= t - g; y -= 8) ring.push_back(Position(l - g, y)), ring.push_back(Position(r + g, y));
                for (int x = l - g; x <= r + g; x += 8) ring.push_back(Position(x, t - g));
                // Removing blocked points keeps the order of the rest, so the front is the first
                // choice: below near the centre, then along the bottom, up both sides, and last
                // across the top.
                std::erase_if(ring, [&](Position p) { return !groundOpen(world, p); });
            }
            if (!ring.empty()) at = ring.front();
        }
        return at;
    }

    // Makes a finished unit in one step, without a queue, a countdown or a charge, so both events
    // are raised together.
    HostUnit &spawnUnit(World &world, int player, UnitType type, const HostUnit &producer)
    {
        HostGame &game = world.game;
        const Position at = openSpotBeside(world, type, producer);
        HostUnit &u = game.createUnit(player, type, at);
        u.cloaked = type.hasPermanentCloak();
        equipUnit(world, u);
        game.addUnitEvent(EventType::UnitCreate, u);
        game.addUnitEvent(EventType::UnitComplete, u);
        return u;
    }

    void stepProduction(World &world)
    {
        HostGame &game = world.game;
        // The number is fixed before the loop, so units created during it wait for the next frame.
        // Going by index also keeps the walk valid while the list grows.
        const std::size_t count = game.units().size();
        for (std::size_t i = 0; i < count; ++i)
        {
            HostUnit &u = game.unit(int(i));
            if (!u.alive || u.owner == game.neutralPlayer()) continue;
            // Covers a building placed earlier in this same frame.
            if (world.state(u).workStartFrame == game.frame()) continue;
            if (!u.completed)
            {
                if (u.type.isBuilding()) stepConstruction(world, u);
                continue;
            }
            // A morphing unit does nothing but count down: it neither regenerates nor trains until
            // the new form is ready.
            if (u.morphing)
            {
                if (--u.remainingBuildTime <= 0) finishMorph(world, u);
                continue;
            }
            regenerate(world, u);
            stepTraining(world, u);
            stepResearch(world, u);
            if (u.type.producesLarva()) stepLarvae(world, u);
        }
    }
}
