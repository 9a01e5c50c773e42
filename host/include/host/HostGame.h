#pragma once

#include "host/HostUnit.h"
#include "host/MapData.h"

#include <BWAPI/Error.h>
#include <BWAPI/Event.h>
#include <BWAPI/Forward.h>
#include <BWAPI/Race.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace host
{
    class GameView;

    struct PlayerSetup
    {
        std::string name;
        BWAPI::Race race = BWAPI::Races::Protoss; // Random is resolved by the game's seed
        int startLocation = -1;                   // index into the map's start locations; -1 = by the seed
    };

    // One player's state. Supply is not stored: it follows from the player's units.
    struct PlayerState
    {
        std::string name;
        BWAPI::Race race = BWAPI::Races::None;
        bool neutral = false;
        BWAPI::TilePosition startLocation = BWAPI::TilePositions::None;
        int minerals = 50;
        int gas = 0;
        int gatheredMinerals = 0;
        int gatheredGas = 0;
        std::map<BWAPI::UpgradeType, int> upgradeLevels;
        std::map<BWAPI::TechType, bool> researched;
        bool victorious = false;
        bool defeated = false;
        bool leftGame = false;
    };

    // One call of issueCommand, accepted or refused.
    struct CommandRecord
    {
        int frame = 0;
        int player = 0;
        HostUnit *unit = nullptr; // null when the caller named no unit of this game
        HostCommand command;
        bool accepted = false;
        BWAPI::Error error = BWAPI::Errors::None;
    };

    // A game on one map with its players. Each player sees it through its own BWAPI::Game view, where
    // self and enemy are swapped and enemy units it cannot see do not exist. The scenario interface
    // (create units and bullets, add events, advance frames, read the commands) drives it in tests;
    // the frame step hook is where the game's dynamics run.
    class HostGame
    {
    public:
        // Players get indices 0..n-1 in the order given; the neutral player comes last. The map's
        // neutral units are created at once, with ids from 0 in the map's order.
        HostGame(MapData map, std::vector<PlayerSetup> players, std::uint32_t seed = 0);
        ~HostGame();
        HostGame(const HostGame &) = delete;
        HostGame &operator=(const HostGame &) = delete;

        const MapData &map() const { return map_; }
        std::uint32_t seed() const { return seed_; }
        std::mt19937 &random() { return random_; }

        // Players
        int playerCount() const { return int(players_.size()) - 1; }
        int neutralPlayer() const { return int(players_.size()) - 1; }
        PlayerState &player(int index) { return players_.at(std::size_t(index)); }
        const PlayerState &player(int index) const { return players_.at(std::size_t(index)); }
        int supplyTotal(int player, BWAPI::Race race) const;
        int supplyUsed(int player, BWAPI::Race race) const;
        bool isResearching(int player, BWAPI::TechType tech) const;
        bool isUpgrading(int player, BWAPI::UpgradeType upgrade) const;

        // The game as `viewer` sees it, and the objects of that view. Stable for the whole game.
        BWAPI::Game *view(int viewer);
        BWAPI::Player playerView(int viewer, int player);
        BWAPI::Unit unitView(int viewer, const HostUnit &unit);
        BWAPI::Bullet bulletView(int viewer, const HostBullet &bullet);
        // The host unit behind a view pointer of any player of this game; null for anything else.
        HostUnit *hostUnit(BWAPI::Unit unit) const;
        // The player index behind a player view of this game; -1 for anything else.
        int playerIndex(BWAPI::Player player) const;

        // Units, in id order; dead units stay.
        const std::deque<HostUnit> &units() const { return units_; }
        HostUnit &unit(int id) { return units_.at(std::size_t(id)); }
        const std::deque<HostBullet> &bullets() const { return bullets_; }

        // Scenario: a complete unit with full hit points, shields and its type's starting energy.
        // The returned object stays valid for the life of the game; change its fields freely.
        HostUnit &createUnit(int player, BWAPI::UnitType type, BWAPI::Position position);
        // A building with its top-left tile at `topLeft`.
        HostUnit &createBuilding(int player, BWAPI::UnitType type, BWAPI::TilePosition topLeft);
        // Each player's resource depot and workers at its start location (plus Overlord and larvae for Zerg).
        void placeStartingUnits();
        // The unit dies: views answer exists() false and viewers that knew it get UnitDestroy. A
        // refinery leaves its geyser behind, with the gas it still held, from the next frame on.
        void killUnit(HostUnit &unit);
        HostBullet &createBullet(int player, BWAPI::BulletType type, BWAPI::Position position);
        void removeBullet(HostBullet &bullet) { bullet.alive = false; }

        // Scenario: events of the current frame. A raw event goes to one viewer as given; the unit
        // and player forms translate host objects into each viewer's own pointers.
        void addEvent(int viewer, const BWAPI::Event &event);
        void addUnitEvent(BWAPI::EventType::Enum type, const HostUnit &unit); // to every viewer that can see the unit
        void addPlayerLeft(int player);                                       // to every other player
        const std::list<BWAPI::Event> &events(int viewer) const;

        // Scenario: map state and game flags.
        void setCreep(BWAPI::TilePosition tile, bool creep);
        void revealTile(int player, BWAPI::TilePosition tile); // visible to the player until unrevealed
        void revealAll(int player);
        void unrevealAll(int player);
        std::vector<BWAPI::Position> &nukeDots() { return nukeDots_; }
        void setPaused(bool paused) { paused_ = paused; }
        void setReplay(bool replay) { replay_ = replay; }
        void setLatencyFrames(int frames) { latencyFrames_ = frames; }
        // -1 (the default) answers the latency frames.
        void setRemainingLatencyFrames(int frames) { remainingLatencyFrames_ = frames; }

        // Frames. refresh() recomputes vision and gives every viewer UnitDiscover / UnitShow and
        // UnitHide / UnitEvade for units it started or stopped seeing; advanceFrame() clears the
        // event lists, counts the frame, runs the frame step and refreshes.
        int frame() const { return frame_; }
        void refresh();
        void advanceFrame();
        void advanceFrames(int count);
        void setFrameStep(std::function<void(HostGame &)> step) { frameStep_ = std::move(step); }
        // Called with every command record as it is made, accepted or not. The dynamics queue the
        // commands through it, so a scenario that installs its own replaces them: read commands().
        void setCommandHook(std::function<void(const CommandRecord &)> hook) { commandHook_ = std::move(hook); }
        bool isOver() const { return over_; }
        // Ends the game: the given player (or nobody with -1) wins, every other player is defeated.
        void endGame(int winner);

        // Commands issued through any view, in order: all of the game's, or only those of the
        // current frame once the history is off.
        const std::vector<CommandRecord> &commands() const { return commands_; }
        void clearCommands() { commands_.clear(); }
        // A game played for its result reads commands only through the hook, as they are made:
        // without the history, each frame starts its record empty instead of keeping every command.
        void keepCommandHistory(bool keep) { keepCommandHistory_ = keep; }

        // Game queries the views answer from. Outside the map they answer false.
        bool isPaused() const { return paused_; }
        bool isReplay() const { return replay_; }
        int latencyFrames() const { return latencyFrames_; }
        int remainingLatencyFrames() const { return remainingLatencyFrames_ < 0 ? latencyFrames_ : remainingLatencyFrames_; }
        // Modules ask these of every tile every few frames: inline.
        bool isVisible(int player, int tileX, int tileY) const
        {
            if (unsigned(player) >= unsigned(viewerCount_) || unsigned(tileX) >= unsigned(map_.width) || unsigned(tileY) >= unsigned(map_.height))
                return false;
            ensureVision();
            return visible_[(std::size_t(player) * std::size_t(map_.height) + std::size_t(tileY)) * std::size_t(map_.width) + std::size_t(tileX)] != 0;
        }
        // What isVisible reads, for a caller that asks very often: the viewer's tiles row by row
        // (null for no viewer), valid while `*stale` is false.
        struct VisibleTiles
        {
            const std::uint8_t *tiles = nullptr;
            const bool *stale = nullptr;
            unsigned width = 0, height = 0;
        };
        VisibleTiles visibleTiles(int player) const
        {
            if (unsigned(player) >= unsigned(viewerCount_)) return {};
            const std::size_t tiles = std::size_t(map_.width) * std::size_t(map_.height);
            return {visible_.data() + std::size_t(player) * tiles, &visionDirty_, unsigned(map_.width), unsigned(map_.height)};
        }
        bool isExplored(int player, int tileX, int tileY) const
        {
            if (player < 0 || player >= playerCount() || !map_.tileInside(tileX, tileY)) return false;
            ensureVision();
            return explored_[std::size_t(player)][std::size_t(tileY) * std::size_t(map_.width) + std::size_t(tileX)] != 0;
        }
        bool hasCreep(int tileX, int tileY) const;
        // Psi power of `player`'s completed Pylons at a pixel, for a building of `type`
        // (a type that needs no power is always powered).
        bool hasPower(int player, int x, int y, BWAPI::UnitType type) const;
        bool isBuildable(int tileX, int tileY, bool includeBuildings) const;
        // Whether `viewer` can see the unit at all (own units always; loaded or undetected burrowed ones never).
        bool canAccess(int viewer, const HostUnit &unit) const
        {
            // Asked of every unit for every viewer every frame: the common answers inline.
            if (!unit.alive || unsigned(viewer) >= unsigned(viewerCount_)) return false;
            if (unit.owner == viewer) return true;
            return canAccessOthers(viewer, unit);
        }
        // As in the game, a unit destroyed this frame keeps its last data (type, owner, position, ...)
        // readable for the viewers its destroy event reached, while it no longer exists.
        bool canReadData(int viewer, const HostUnit &unit) const
        {
            // Every getter of a unit's view asks this first.
            if (const std::uint8_t *held = heldAccess(viewer, unit)) return (*held & heldReadable) != 0;
            return canReadDataNow(viewer, unit);
        }
        bool isUnitVisible(int viewer, const HostUnit &unit) const;
        bool isBulletVisible(int viewer, const HostBullet &bullet) const;
        bool isPowered(const HostUnit &unit) const;

        // While a player's module runs, the game stands still: the player's commands wait in the queue
        // for a later frame and nothing else moves. The answers a module asks for over and over (whether
        // it can see each unit, supply, psi power) are then worked out once, when first asked, and kept
        // until the call ends. The scenario calls that make, kill or reveal drop the kept answers;
        // nothing may write units' fields directly during a player's call.
        class PlayerCall
        {
        public:
            explicit PlayerCall(HostGame &game) : game_(game) { game_.beginPlayerCall(); }
            ~PlayerCall() { game_.endPlayerCall(); }
            PlayerCall(const PlayerCall &) = delete;
            PlayerCall &operator=(const PlayerCall &) = delete;

        private:
            HostGame &game_;
        };
        bool inPlayerCall() const { return held_.depth > 0; }
        // Changes whenever the kept answers are dropped and when a player's call ends: an answer kept
        // elsewhere during a call is current while this count is the one it was made under.
        std::uint64_t heldAnswersCount() const { return held_.count; }

        // Called by the views' issueCommand: checks the command by the game's rules, records it and,
        // when accepted, sets the unit's last command.
        bool issueCommand(int player, HostUnit *unit, const HostCommand &command);
        BWAPI::Error lastError(int player) const;
        void setLastError(int player, BWAPI::Error error) const;

    private:
        // The record of commands grows between frames, in the host's own time: a frame of up to 4096
        // commands never regrows it inside a player's call.
        void keepCommandRoom();
        void ensureVision() const
        {
            if (visionDirty_) computeVision();
        }
        void computeVision() const;
        HostUnit &newUnit(int player, BWAPI::UnitType type, BWAPI::Position position);

        MapData map_;
        std::uint32_t seed_;
        std::mt19937 random_;
        std::vector<PlayerState> players_;
        std::deque<HostUnit> units_;
        std::deque<HostBullet> bullets_;
        std::vector<std::unique_ptr<GameView>> views_;
        std::vector<std::list<BWAPI::Event>> events_;
        std::vector<std::vector<bool>> knownUnits_; // per viewer, by unit id: accessible at the last refresh
        std::vector<std::vector<const HostUnit *>> diedThisFrame_; // per viewer: destroy events of this frame
        std::vector<std::uint8_t> creep_;
        std::vector<std::vector<std::uint8_t>> revealed_;
        // Vision is kept as a count of the player's units that see each tile, updated only for units
        // whose tile, sight or state changed since the last computation.
        struct SightStamp
        {
            bool active = false;
            int owner = -1, tileX = 0, tileY = 0, range = 0, level = -1; // level -1: sees over cliffs (flyers)
            bool operator==(const SightStamp &) const = default;
        };
        void applySight(const SightStamp &stamp, int delta) const;
        mutable std::vector<std::vector<std::uint16_t>> sightCounts_;
        mutable std::vector<SightStamp> sightStamps_; // by unit id
        mutable std::vector<std::vector<std::uint8_t>> explored_;
        // Per viewer, tile by tile (viewer-major): seen by a unit or revealed. Kept with the counts
        // and the reveals, so that a query is one read.
        mutable std::vector<std::uint8_t> visible_;
        int viewerCount_ = 0;
        void updateVisible(int player, std::size_t tile) const;
        bool canAccessOthers(int viewer, const HostUnit &unit) const; // canAccess of another player's unit
        bool canAccessOthersNow(int viewer, const HostUnit &unit) const;
        bool canReadDataNow(int viewer, const HostUnit &unit) const;

        // The answers kept through a player's call (see PlayerCall).
        static constexpr std::uint8_t heldAccessible = 1, heldReadable = 2, heldKnown = 4;
        struct HeldAnswers
        {
            int depth = 0;
            std::uint64_t count = 1;                        // never 0, which stands for nothing kept
            std::size_t units = 0;                          // units in the game when the answers were dropped
            std::vector<std::uint8_t> accessCleared;        // per viewer
            // Per viewer, by unit id: heldKnown | heldAccessible | heldReadable, or 0 until first asked.
            std::vector<std::vector<std::uint8_t>> access;
            std::vector<std::uint8_t> supplyReady;          // per player
            std::vector<std::array<int, 3>> supplyUsed;     // per player, by race id (Zerg, Terran, Protoss)
            std::vector<std::array<int, 3>> supplyTotal;    // per player, before the cap
            bool pylonsReady = false;
            std::vector<std::vector<BWAPI::Position>> pylons; // per player: the centres of its completed Pylons
        };
        void beginPlayerCall();
        void endPlayerCall();
        void dropHeldAnswers() const;
        const std::uint8_t *heldAccess(int viewer, const HostUnit &unit) const
        {
            if (held_.depth == 0 || unsigned(viewer) >= unsigned(viewerCount_) || std::size_t(unsigned(unit.id)) >= held_.units) return nullptr;
            if (!held_.accessCleared[std::size_t(viewer)]) clearHeldAccess(viewer);
            std::uint8_t &held = held_.access[std::size_t(viewer)][std::size_t(unit.id)];
            if (!held) held = workOutAccess(viewer, unit);
            return &held;
        }
        void clearHeldAccess(int viewer) const;
        std::uint8_t workOutAccess(int viewer, const HostUnit &unit) const;
        void holdSupply(int player) const;
        void holdPylons() const;
        [[gnu::noinline]] bool heldPower(int player, int x, int y) const; // kept apart from the walk over every unit
        mutable HeldAnswers held_;
        mutable bool visionDirty_ = true;
        mutable std::vector<BWAPI::Error> lastErrors_;
        std::vector<BWAPI::Position> nukeDots_;
        std::vector<CommandRecord> commands_;
        bool keepCommandHistory_ = true;
        // Geysers of refineries that died, put back after the frame's dynamics: a unit made while
        // the dynamics walk the unit list would upset the walk.
        struct LostRefinery
        {
            BWAPI::Position position;
            int resources = 0;
        };
        std::vector<LostRefinery> geysersToRestore_;
        void restoreGeysers();
        std::function<void(HostGame &)> frameStep_;
        std::function<void(const CommandRecord &)> commandHook_;
        int frame_ = 0;
        int latencyFrames_ = 2;
        int remainingLatencyFrames_ = -1;
        bool paused_ = false;
        bool replay_ = false;
        bool over_ = false;
    };
}
