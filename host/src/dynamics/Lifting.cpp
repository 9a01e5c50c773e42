#include "World.h"

#include "../CommandRules.h"

namespace host::dynamics
{
    using namespace BWAPI;

    namespace
    {
        constexpr int liftFrames = 24; // a Terran building takes off in about a second
        constexpr int landFrames = 24; // and comes down as long
        constexpr int landReach = 16;  // close enough to the spot to come down on it
    }

    void startLift(World &world, HostUnit &building)
    {
        halt(world, building);
        setOrder(building, Orders::BuildingLiftOff);
        world.state(building).transformTimer = liftFrames + 1; // counted from the next frame
        // Its add-on stays where it is, unattached.
        building.addon = nullptr;
    }

    void startLand(World &world, HostUnit &building, TilePosition tile)
    {
        UnitState &s = world.state(building);
        s.placeTile = tile;
        s.transformTimer = 0;
        const Position centre(tile.x * 32 + building.type.tileWidth() * 16, tile.y * 32 + building.type.tileHeight() * 16);
        setOrder(building, Orders::BuildingLand, nullptr, centre);
        walkTo(world, building, centre);
    }

    void stepLifting(World &world, HostUnit &building)
    {
        UnitState &s = world.state(building);
        if (building.order == Orders::BuildingLiftOff)
        {
            if (--s.transformTimer > 0) return;
            building.lifted = true;
            becomeIdle(world, building);
            return;
        }
        // Landing: over the spot, then down if the ground is still free.
        if (!arrived(world, building) && building.position.getApproxDistance(building.orderTargetPosition) > landReach) return;
        if (s.transformTimer == 0)
        {
            halt(world, building);
            if (checkPlacement(world.game, building.owner, &building, building.type, s.placeTile) != Errors::None)
            {
                world.game.setLastError(building.owner, Errors::Unbuildable_Location);
                becomeIdle(world, building);
                return;
            }
            s.transformTimer = landFrames;
            return;
        }
        if (--s.transformTimer > 0) return;
        building.position = building.orderTargetPosition;
        building.lifted = false;
        // An add-on left at the new spot's lower right joins it again.
        const TilePosition t = building.tilePosition();
        for (const HostUnit &a : world.game.units())
            if (a.alive && a.owner == building.owner && a.type.isAddon() && a.type.whatBuilds().first == building.type &&
                a.tilePosition() == TilePosition(t.x + building.type.tileWidth(), t.y + building.type.tileHeight() - a.type.tileHeight()))
                building.addon = &world.game.unit(a.id);
        becomeIdle(world, building);
    }
}
