/*
 * Implements BWAPI's player and game interfaces with fixed answers and a few public fields that a
 * test can set at any moment. The code under test asks through the interface, so a changed field
 * shows in its next query. Nothing here advances the game: the frame number, the event list and
 * the players stay as the test left them. isPaused also runs the test's hook, and isWalkable
 * checks the bounds before it reads the grid.
 */
#pragma once

// A small scriptable game for the shell's tests: players, frame state, the event list and a
// walkability grid. Everything else answers nothing.
#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

// A player compares others with itself by pointer: it is its own ally, and anything else, a null
// player included, is its enemy. The public race and name can be changed after construction, as
// long as that happens before the code under test reads them.
class FakePlayer : public BWAPI::PlayerInterface
{
public:
    FakePlayer(int id, std::string name, BWAPI::Race race) : id(id), name(std::move(name)), race(race) {}

    int getID() const override { return id; }
    std::string getName() const override { return name; }
    BWAPI::Unitset getUnits() const override { return {}; }
    BWAPI::Race getRace() const override { return race; }
    bool isNeutral() const override { return false; }
    bool isAlly(BWAPI::Player p) const override { return p == this; }
    bool isEnemy(BWAPI::Player p) const override { return p != this; }
    BWAPI::TilePosition getStartLocation() const override { return BWAPI::TilePositions::Invalid; }
    bool isVictorious() const override { return false; }
    bool isDefeated() const override { return false; }
    bool leftGame() const override { return false; }
    int minerals() const override { return 50; }
    int gas() const override { return 0; }
    int gatheredMinerals() const override { return gathered; }
    int gatheredGas() const override { return 0; }
    // BWAPI counts supply in halves, so these two values appear in the game as 9 and 4.
    int supplyTotal(BWAPI::Race) const override { return 18; }
    int supplyUsed(BWAPI::Race) const override { return 8; }
    int getUpgradeLevel(BWAPI::UpgradeType) const override { return 0; }
    int getMaxUpgradeLevel(BWAPI::UpgradeType) const override { return 0; }
    bool hasResearched(BWAPI::TechType) const override { return false; }
    bool isResearching(BWAPI::TechType) const override { return false; }
    bool isUpgrading(BWAPI::UpgradeType) const override { return false; }

    int id;
    std::string name;
    BWAPI::Race race;
    // Returned by gatheredMinerals; a test raises it to show income.
    int gathered = 0;
};

class FakeGame : public BWAPI::Game
{
public:
    // The grid holds walk tiles, four to a build tile each way, and starts fully walkable: the
    // default 64 x 64 map has 256 x 256 = 65536 entries.
    FakeGame(int widthTiles = 64, int heightTiles = 64)
        : width(widthTiles), height(heightTiles), walkable(std::size_t(widthTiles * 4) * heightTiles * 4, true)
    {
    }

    int getFrameCount() const override { return frame; }
    bool isPaused() const override
    {
        // Runs before the flag is read, so the hook can still change the answer. An exception it
        // throws leaves through isPaused into the caller's pass.
        if (duringPass) duringPass();
        return paused;
    }
    bool isReplay() const override { return replay; }
    const std::list<BWAPI::Event> &getEvents() const override { return events; }
    int getLatencyFrames() const override { return 2; }
    int getRemainingLatencyFrames() const override { return 2; }
    BWAPI::Error getLastError() const override { return BWAPI::Error(); }
    bool setLastError(BWAPI::Error) const override { return true; }

    BWAPI::Player self() const override { return selfPlayer; }
    BWAPI::Player enemy() const override { return enemyPlayer; }
    BWAPI::Player neutral() const override { return nullptr; }
    // Without an enemy the set is empty; it does not hold a null player.
    BWAPI::Playerset enemies() const override { return enemyPlayer ? BWAPI::Playerset{enemyPlayer} : BWAPI::Playerset{}; }
    BWAPI::Playerset allies() const override { return {}; }
    BWAPI::Playerset getPlayers() const override { return {}; }

    int mapWidth() const override { return width; }
    int mapHeight() const override { return height; }
    std::string mapHash() const override { return std::string(40, '0'); }
    std::string mapFileName() const override { return "fake.scx"; }
    std::string mapName() const override { return "fake"; }
    std::vector<BWAPI::TilePosition> getStartLocations() const override { return {}; }
    bool isWalkable(int x, int y) const override
    {
        // Without this check an x outside the row would read a neighbouring one: on a map 64 tiles
        // wide, (-1, 1) would give index 255, the end of row 0.
        if (x < 0 || y < 0 || x >= width * 4 || y >= height * 4) return false;
        return walkable[std::size_t(y) * width * 4 + x];
    }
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

    // Coordinates are walk tiles and must lie on the map, as the index is used unchecked. On a map
    // 16 tiles wide, (25, 25) is entry 25 * 64 + 25 = 1625, covering pixels 200 to 207 both ways.
    void setWalkable(int walkX, int walkY, bool value) { walkable[std::size_t(walkY) * width * 4 + walkX] = value; }

    int width;
    int height;
    std::vector<bool> walkable;
    int frame = 0;
    bool paused = false;
    bool replay = false;
    // Handed out by reference and not emptied between passes: an event left here is seen again in
    // each pass until the test removes it.
    std::list<BWAPI::Event> events;
    // Not owned; the test keeps the players alive for as long as the game is used.
    BWAPI::Player selfPlayer = nullptr;
    BWAPI::Player enemyPlayer = nullptr;
    // Runs inside every pass (the driver asks isPaused first); tests raise failures from it.
    std::function<void()> duringPass;
};
