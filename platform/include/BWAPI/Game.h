/*
 * Declares the interface through which a module reads the game: state, players, map and units. A
 * host implements the pure virtual functions, while the non-virtual overloads taking a position
 * unpack it and forward to them. Coordinates come in three scales, so the parameter names matter.
 * BroodwarPtr is the global way in and must point to a Game before it is used.
 */
#pragma once

#include "Error.h"
#include "Event.h"
#include "Forward.h"
#include "Position.h"
#include "UnitType.h"

#include <list>
#include <string>
#include <vector>

namespace BWAPI
{
    // The game as one player sees it. Map queries outside the map answer false (or 0).
    class Game
    {
    public:
        virtual ~Game() = default;

        // Frames and state
        virtual int getFrameCount() const = 0;
        virtual bool isPaused() const = 0;
        virtual bool isReplay() const = 0;
        // Returned by reference, unlike the unit and player lists, which are built as new vectors
        // for each call.
        virtual const std::list<Event> &getEvents() const = 0;
        virtual int getLatencyFrames() const = 0;
        virtual int getRemainingLatencyFrames() const = 0;
        virtual Error getLastError() const = 0;
        // Const although it records something, so an implementation has to keep the error in
        // mutable or outside state. Called without an argument, it sets None.
        virtual bool setLastError(Error e = Errors::None) const = 0;

        // Players
        virtual Player self() const = 0;
        virtual Player enemy() const = 0;
        virtual Player neutral() const = 0;
        virtual Playerset enemies() const = 0;
        virtual Playerset allies() const = 0;
        virtual Playerset getPlayers() const = 0;

        // Map
        virtual int mapWidth() const = 0;
        virtual int mapHeight() const = 0;
        virtual std::string mapHash() const = 0;
        virtual std::string mapFileName() const = 0;
        virtual std::string mapName() const = 0;
        virtual std::vector<TilePosition> getStartLocations() const = 0;
        // Walk tiles are 8 pixels wide and build tiles 32, so build tile 5 covers walk tiles 20 to
        // 23.
        virtual bool isWalkable(int walkX, int walkY) const = 0;
        virtual bool isBuildable(int tileX, int tileY, bool includeBuildings = false) const = 0;
        virtual int getGroundHeight(int tileX, int tileY) const = 0;
        virtual bool isVisible(int tileX, int tileY) const = 0;
        virtual bool isExplored(int tileX, int tileY) const = 0;
        virtual bool hasCreep(int tileX, int tileY) const = 0;
        // Takes pixels, while hasPower below takes build tiles: tile 5 starts at pixel 160.
        virtual bool hasPowerPrecise(int x, int y, UnitType unitType = UnitType()) const = 0;
        virtual bool hasPower(int tileX, int tileY, UnitType unitType = UnitType()) const = 0;

        // A derived class that overrides the (int, int) form hides this overload for calls through
        // its own type; calls through a Game pointer still find it. The same holds for the
        // forwards below.
        bool isWalkable(WalkPosition p) const { return isWalkable(p.x, p.y); }
        bool isBuildable(TilePosition p, bool includeBuildings = false) const { return isBuildable(p.x, p.y, includeBuildings); }
        int getGroundHeight(TilePosition p) const { return getGroundHeight(p.x, p.y); }
        bool isVisible(TilePosition p) const { return isVisible(p.x, p.y); }
        bool isExplored(TilePosition p) const { return isExplored(p.x, p.y); }
        bool hasCreep(TilePosition p) const { return hasCreep(p.x, p.y); }
        bool hasPowerPrecise(Position p, UnitType unitType = UnitType()) const { return hasPowerPrecise(p.x, p.y, unitType); }

        // Units and bullets
        virtual Unitset getAllUnits() const = 0;
        virtual Unitset getMinerals() const = 0;
        virtual Unitset getGeysers() const = 0;
        virtual Unitset getNeutralUnits() const = 0;
        // In BWAPI the static sets are those present when the match began, so they may hold units
        // that can't be accessed now.
        virtual Unitset getStaticMinerals() const = 0;
        virtual Unitset getStaticGeysers() const = 0;
        virtual Unitset getStaticNeutralUnits() const = 0;
        virtual Unit getUnit(int id) const = 0;
        virtual Bulletset getBullets() const = 0;
        virtual std::vector<Position> getNukeDots() const = 0;
    };

    // The game this side of the library talks to: the module's game handle, or the host's own view.
    // Position validity reads the map size through it.
    extern Game *BroodwarPtr;
}
