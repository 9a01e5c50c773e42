/*
 * Places an add-on for a parent building: price and site are checked first, and only then are
 * resources taken, the unit created and linked to its parent, so a refused request changes nothing
 * but the player's last error.
 */
#include "World.h"

#include "../CommandRules.h"

namespace host::dynamics
{
    using namespace BWAPI;

    // An add-on goes at the parent's lower right and builds itself; the parent waits meanwhile.
    void startAddon(World &world, HostUnit &parent, UnitType type)
    {
        HostGame &game = world.game;
        PlayerState &p = game.player(parent.owner);
        const TilePosition t = parent.tilePosition();
        // The bottom edges line up: a 4x3 parent at (10, 10) puts a 2x2 add-on at (14, 11).
        const TilePosition at(t.x + parent.type.tileWidth(), t.y + parent.type.tileHeight() - type.tileHeight());
        if (p.minerals < type.mineralPrice() || p.gas < type.gasPrice() || checkPlacement(game, parent.owner, &parent, type, at) != Errors::None)
        {
            game.setLastError(parent.owner, Errors::Unbuildable_Location);
            return;
        }
        p.minerals -= type.mineralPrice();
        p.gas -= type.gasPrice();
        HostUnit &addon = game.createBuilding(parent.owner, type, at);
        startConstruction(world, addon);
        parent.addon = &addon;
        setOrder(parent, Orders::BuildAddon, &addon);
        game.addUnitEvent(EventType::UnitCreate, addon);
    }
}
