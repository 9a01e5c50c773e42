/*
 * Lets tests exercise map-dependent library code without a running game. The first class
 * implements the game interface with fixed answers apart from the two tile counts it is built
 * with, and the second points the library's global game pointer at such an object for the length
 * of a scope. A test builds the game first and the scope guard second, so that reverse destruction
 * puts the old pointer back before the game object is gone.
 */
#pragma once

#include "BWAPI/Game.h"

#include <list>

namespace kestrimbard::testing
{
    // A game that only knows its map size; everything else answers empty, false or 0.
    class MapSizeGame : public BWAPI::Game
    {
    public:
        MapSizeGame(int widthTiles, int heightTiles) : width(widthTiles), height(heightTiles) {}

        int getFrameCount() const override { return 0; }
        bool isPaused() const override { return false; }
        bool isReplay() const override { return false; }
        const std::list<BWAPI::Event> &getEvents() const override { return events; }
        int getLatencyFrames() const override { return 0; }
        int getRemainingLatencyFrames() const override { return 0; }
        BWAPI::Error getLastError() const override { return BWAPI::Errors::None; }
        bool setLastError(BWAPI::Error) const override { return false; }

        BWAPI::Player self() const override { return nullptr; }
        BWAPI::Player enemy() const override { return nullptr; }
        BWAPI::Player neutral() const override { return nullptr; }
        BWAPI::Playerset enemies() const override { return {}; }
        BWAPI::Playerset allies() const override { return {}; }
        BWAPI::Playerset getPlayers() const override { return {}; }

        int mapWidth() const override { return width; }
        int mapHeight() const override { return height; }
        std::string mapHash() const override { return {}; }
        std::string mapFileName() const override { return {}; }
        std::string mapName() const override { return {}; }
        std::vector<BWAPI::TilePosition> getStartLocations() const override { return {}; }
        bool isWalkable(int, int) const override { return false; }
        bool isBuildable(int, int, bool) const override { return false; }
        int getGroundHeight(int, int) const override { return 0; }
        bool isVisible(int, int) const override { return false; }
        bool isExplored(int, int) const override { return false; }
        bool hasCreep(int, int) const override { return false; }
        bool hasPowerPrecise(int, int, BWAPI::UnitType) const override { return false; }
        bool hasPower(int, int, BWAPI::UnitType) const override { return false; }

        BWAPI::Unitset getAllUnits() const override { return {}; }
        BWAPI::Unitset getMinerals() const override { return {}; }
        BWAPI::Unitset getGeysers() const override { return {}; }
        BWAPI::Unitset getNeutralUnits() const override { return {}; }
        BWAPI::Unitset getStaticMinerals() const override { return {}; }
        BWAPI::Unitset getStaticGeysers() const override { return {}; }
        BWAPI::Unitset getStaticNeutralUnits() const override { return {}; }
        BWAPI::Unit getUnit(int) const override { return nullptr; }
        BWAPI::Bulletset getBullets() const override { return {}; }
        std::vector<BWAPI::Position> getNukeDots() const override { return {}; }

    private:
        int width;
        int height;
        // Stays empty; it exists because getEvents returns a reference, which needs a list that
        // lives as long as the game object rather than a temporary.
        std::list<BWAPI::Event> events;
    };

    // Installs a game as the library's current game for one scope, restoring the previous one after.
    class ScopedGame
    {
    public:
        // The old pointer is saved by the initializer before the body overwrites it. Guards may be
        // nested as long as they end in reverse order, which block scope ensures. The guard keeps
        // an address and does not own the game.
        explicit ScopedGame(BWAPI::Game &game) : previous(BWAPI::BroodwarPtr) { BWAPI::BroodwarPtr = &game; }
        ~ScopedGame() { BWAPI::BroodwarPtr = previous; }
        // A copy would hold the same saved pointer and write it back a second time, possibly while
        // another guard is still active.
        ScopedGame(const ScopedGame &) = delete;
        ScopedGame &operator=(const ScopedGame &) = delete;

    private:
        BWAPI::Game *previous;
    };
}
