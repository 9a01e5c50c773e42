/*
 * Gives a module one game pointer that stays the same while the game behind it changes. Queries go
 * to target_, which is either the attached view or idle_, so a query needs no null test. attach
 * replaces target_, game_, viewer_ and visible_ together, and detach is an attach of nothing. Two
 * tile queries have shorter paths: isVisible reads the host game's tile array while that is
 * current, and isExplored asks the host game by viewer index. The handle holds plain pointers, so
 * it must be detached before the attached view or game is destroyed.
 */
#pragma once

#include "host/HostGame.h"

#include <BWAPI/Game.h>

namespace host
{
    // The one game pointer a module library keeps for its whole life: forwards every query to the
    // view of the game being played (or to an empty stand-in between games).
    class GameHandle final : public BWAPI::Game
    {
    public:
        // `idle` must not be null and must outlive the handle: target_ starts on it, and the
        // forwarding calls dereference target_ without a test.
        explicit GameHandle(BWAPI::Game *idle) : idle_(idle), target_(idle) {}
        // `target` is `game`'s view for `viewer`: the tile queries modules make most often go to the
        // game directly.
        void attach(BWAPI::Game *target, const HostGame *game = nullptr, int viewer = 0)
        {
            target_ = target ? target : idle_;
            // Dropping the target drops the game too, whatever was passed, so the tile queries
            // cannot go on reading a game whose view has been let go.
            game_ = target ? game : nullptr;
            viewer_ = viewer;
            // These pointers are kept until the next attach, so the game's tile storage must stay
            // where it is meanwhile.
            visible_ = game_ ? game_->visibleTiles(viewer) : HostGame::VisibleTiles{};
            if (!visible_.tiles) visible_.stale = &noTiles_; // one test then covers both cases
        }
        void detach() { attach(nullptr); }

        int getFrameCount() const override { return target_->getFrameCount(); }
        bool isPaused() const override { return target_->isPaused(); }
        bool isReplay() const override { return target_->isReplay(); }
        const std::list<BWAPI::Event> &getEvents() const override { return target_->getEvents(); }
        int getLatencyFrames() const override { return target_->getLatencyFrames(); }
        int getRemainingLatencyFrames() const override { return target_->getRemainingLatencyFrames(); }
        BWAPI::Error getLastError() const override { return target_->getLastError(); }
        bool setLastError(BWAPI::Error e) const override { return target_->setLastError(e); }

        BWAPI::Player self() const override { return target_->self(); }
        BWAPI::Player enemy() const override { return target_->enemy(); }
        BWAPI::Player neutral() const override { return target_->neutral(); }
        BWAPI::Playerset enemies() const override { return target_->enemies(); }
        BWAPI::Playerset allies() const override { return target_->allies(); }
        BWAPI::Playerset getPlayers() const override { return target_->getPlayers(); }

        int mapWidth() const override { return target_->mapWidth(); }
        int mapHeight() const override { return target_->mapHeight(); }
        std::string mapHash() const override { return target_->mapHash(); }
        std::string mapFileName() const override { return target_->mapFileName(); }
        std::string mapName() const override { return target_->mapName(); }
        std::vector<BWAPI::TilePosition> getStartLocations() const override { return target_->getStartLocations(); }
        bool isWalkable(int walkX, int walkY) const override { return target_->isWalkable(walkX, walkY); }
        bool isBuildable(int tileX, int tileY, bool includeBuildings) const override { return target_->isBuildable(tileX, tileY, includeBuildings); }
        int getGroundHeight(int tileX, int tileY) const override { return target_->getGroundHeight(tileX, tileY); }
        // Modules ask this of half the map every frame: read the tiles straight while they are current.
        bool isVisible(int tileX, int tileY) const override
        {
            // Read through the pointer on each call, because the tiles can go out of date between
            // two queries of the same frame.
            if (!*visible_.stale)
            {
                // The casts fold both bounds into one test per axis: -1 becomes 4294967295 and
                // fails against the width. On a map 128 tiles wide, tile (5, 2) is entry 2 * 128 +
                // 5 = 261.
                return unsigned(tileX) < visible_.width && unsigned(tileY) < visible_.height &&
                       visible_.tiles[std::size_t(tileY) * visible_.width + unsigned(tileX)] != 0;
            }
            return isVisibleAsked(tileX, tileY);
        }
        bool isExplored(int tileX, int tileY) const override
        {
            // With a game attached this skips the view and passes the viewer's index itself; a
            // target attached without a game answers through its own view.
            return game_ ? game_->isExplored(viewer_, tileX, tileY) : target_->isExplored(tileX, tileY);
        }
        bool hasCreep(int tileX, int tileY) const override { return target_->hasCreep(tileX, tileY); }
        bool hasPowerPrecise(int x, int y, BWAPI::UnitType unitType) const override { return target_->hasPowerPrecise(x, y, unitType); }
        bool hasPower(int tileX, int tileY, BWAPI::UnitType unitType) const override { return target_->hasPower(tileX, tileY, unitType); }

        BWAPI::Unitset getAllUnits() const override { return target_->getAllUnits(); }
        BWAPI::Unitset getMinerals() const override { return target_->getMinerals(); }
        BWAPI::Unitset getGeysers() const override { return target_->getGeysers(); }
        BWAPI::Unitset getNeutralUnits() const override { return target_->getNeutralUnits(); }
        BWAPI::Unitset getStaticMinerals() const override { return target_->getStaticMinerals(); }
        BWAPI::Unitset getStaticGeysers() const override { return target_->getStaticGeysers(); }
        BWAPI::Unitset getStaticNeutralUnits() const override { return target_->getStaticNeutralUnits(); }
        BWAPI::Unit getUnit(int id) const override { return target_->getUnit(id); }
        BWAPI::Bulletset getBullets() const override { return target_->getBullets(); }
        std::vector<BWAPI::Position> getNukeDots() const override { return target_->getNukeDots(); }

    private:
        // Kept out of line, so that the direct read above needs no stack frame.
        [[gnu::noinline]] bool isVisibleAsked(int tileX, int tileY) const
        {
            // Reached when the tiles are out of date or when there are none, so game_ may be null
            // here even with a target attached.
            return game_ ? game_->isVisible(viewer_, tileX, tileY) : target_->isVisible(tileX, tileY);
        }

        BWAPI::Game *idle_;
        BWAPI::Game *target_;
        const HostGame *game_ = nullptr;
        int viewer_ = 0;
        // Before the first attach the flag already reads true, so isVisible takes the asked path
        // and leaves the null tiles alone.
        HostGame::VisibleTiles visible_{nullptr, &noTiles_};
        // Static, so the address kept in visible_ stays good however long a handle lives.
        static constexpr bool noTiles_ = true;
    };
}
