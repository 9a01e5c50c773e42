/*
 * Presents one shared HostGame through BWAPI's interfaces, as seen by a single viewer. A GameView
 * owns the player, unit and bullet views, and each view keeps only references into the game and
 * the viewer's index, so its answers follow the live state. Most unit and bullet getters first ask
 * whether the viewer has access and otherwise give a blank value: 0, false, null, None or Unknown.
 * Links to other units go back through the game with the same viewer, so a module is handed views
 * and not raw host units. The game, its units and its bullets must outlive the views that refer to
 * them.
 */
#pragma once

#include "host/HostGame.h"

#include <BWAPI/Bullet.h>
#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <deque>
#include <memory>
#include <vector>

namespace host
{
    class GameView;

    // Another player as one viewer sees it: resources and supply only for the viewer itself.
    class PlayerView final : public BWAPI::PlayerInterface
    {
    public:
        // Both numbers are player indices in the same game. With viewer 0 and index 1 this is
        // player 1 as player 0 sees it; with both 0 it is the viewer itself, and own() holds.
        PlayerView(HostGame &game, int viewer, int index) : game_(game), viewer_(viewer), index_(index) {}
        int index() const { return index_; }
        // Gives the game without any filter for the viewer, so it is for host code and not for
        // answers passed on to a module.
        const HostGame &game() const { return game_; }

        // The index doubles as the BWAPI id, so an id can be passed back to GameView::player.
        int getID() const override { return index_; }
        std::string getName() const override { return state().name; }
        BWAPI::Unitset getUnits() const override;
        BWAPI::Race getRace() const override { return state().race; }
        bool isNeutral() const override { return state().neutral; }
        bool isAlly(BWAPI::Player player) const override;
        bool isEnemy(BWAPI::Player player) const override;
        // Another player's start location is Unknown to the viewer until it has seen that tile.
        BWAPI::TilePosition getStartLocation() const override;
        // The outcome of the game is answered alike for each viewer, with no own() test.
        bool isVictorious() const override { return state().victorious; }
        bool isDefeated() const override { return state().defeated; }
        bool leftGame() const override { return state().leftGame; }

        // The four resource getters give 0 for another player, so a caller cannot tell hidden
        // stock from an empty one. With viewer 0, a player 1 holding 400 minerals reads as 0.
        int minerals() const override { return own() ? state().minerals : 0; }
        int gas() const override { return own() ? state().gas : 0; }
        int gatheredMinerals() const override { return own() ? state().gatheredMinerals : 0; }
        int gatheredGas() const override { return own() ? state().gatheredGas : 0; }
        int supplyTotal(BWAPI::Race race) const override;
        int supplyUsed(BWAPI::Race race) const override;

        int getUpgradeLevel(BWAPI::UpgradeType upgrade) const override;
        int getMaxUpgradeLevel(BWAPI::UpgradeType upgrade) const override;
        bool hasResearched(BWAPI::TechType tech) const override;
        bool isResearching(BWAPI::TechType tech) const override { return game_.isResearching(index_, tech); }
        bool isUpgrading(BWAPI::UpgradeType upgrade) const override { return game_.isUpgrading(index_, upgrade); }

    private:
        // Looked up by index at each call and not kept, so a getter reads the player's present
        // state.
        const PlayerState &state() const { return game_.player(index_); }
        // Decides what is private to the viewer; the resource getters above depend on it.
        bool own() const { return index_ == viewer_; }
        // Races::None stands for the player's own race: a Protoss player asked with None gives
        // Protoss, while asked with Zerg it gives Zerg.
        BWAPI::Race raceOrOwn(BWAPI::Race race) const { return race == BWAPI::Races::None ? state().race : race; }

        HostGame &game_;
        int viewer_;
        int index_;
        // getUnits's answer, kept through a player's call (modules ask it several times a frame).
        mutable BWAPI::Unitset heldUnits_;
        mutable std::uint64_t heldUnitsCount_ = 0;
    };

    // One host unit as one viewer sees it. Four tests guard the answers: access() for what can be
    // observed, own() for what only the owner knows, health() for what detection reveals, and
    // initialKnown() for facts fixed at the start. A new getter must pick the right one, or it
    // leaks hidden state to the module.
    class UnitView final : public BWAPI::UnitInterface
    {
    public:
        // The unit is held by reference and never copied, so a view made early in the game still
        // reports the unit's latest values.
        UnitView(HostGame &game, int viewer, HostUnit &unit) : game_(game), viewer_(viewer), unit_(unit) {}
        // Goes past all the access tests and gives a changeable unit even from a const view.
        // Nothing read through it may be passed to a module unfiltered.
        HostUnit &hostUnit() const { return unit_; }
        const HostGame &game() const { return game_; }

        // Answered without access, so a module can still recognise a unit it has lost sight of.
        int getID() const override { return unit_.id; }
        // Means that the viewer can access the unit, not that it is alive: a living unit out of
        // the viewer's reach does not exist for it. This asks the game directly and leaves the
        // kept answer alone.
        bool exists() const override { return game_.canAccess(viewer_, unit_); }
        BWAPI::Player getPlayer() const override;
        // Without access the type is Unknown and not None, so code that looks up type data must
        // expect Unknown for any handle it has stored.
        BWAPI::UnitType getType() const override { return access() ? unit_.type : BWAPI::UnitTypes::Unknown; }
        BWAPI::Position getPosition() const override { return access() ? unit_.position : BWAPI::Positions::Unknown; }
        BWAPI::TilePosition getTilePosition() const override { return access() ? unit_.tilePosition() : BWAPI::TilePositions::Unknown; }
        double getAngle() const override { return access() ? unit_.angle : 0.0; }
        double getVelocityX() const override { return access() ? unit_.velocityX : 0.0; }
        double getVelocityY() const override { return access() ? unit_.velocityY : 0.0; }
        BWAPI::UnitType getInitialType() const override;
        BWAPI::Position getInitialPosition() const override;
        BWAPI::TilePosition getInitialTilePosition() const override;
        // Units present at the start keep this answer when out of sight, unlike getResources. A
        // mineral field that began with 1500 still reports 1500 from the fog, while its current
        // amount reads 0.
        int getInitialResources() const override { return initialKnown() ? unit_.initialResources : 0; }
        // Zero has two meanings here, used up or out of sight; exists() tells them apart.
        int getResources() const override { return access() ? unit_.resources : 0; }

        // These three need health(), which is stricter than access(): a unit may have a known type
        // and position and still show 0 hit points. Callers must not take 0 as dead.
        int getHitPoints() const override { return health() ? unit_.hitPoints : 0; }
        int getShields() const override { return health() ? unit_.shields : 0; }
        int getEnergy() const override { return health() ? unit_.energy : 0; }
        // Without access the cooldowns and timers read 0, the same as a ready weapon or an effect
        // that has run out.
        int getGroundWeaponCooldown() const override { return access() ? unit_.groundWeaponCooldown : 0; }
        int getAirWeaponCooldown() const override { return access() ? unit_.airWeaponCooldown : 0; }
        int getSpellCooldown() const override { return access() ? unit_.spellCooldown : 0; }
        int getStasisTimer() const override { return access() ? unit_.stasisTimer : 0; }
        int getLockdownTimer() const override { return access() ? unit_.lockdownTimer : 0; }
        int getStimTimer() const override { return access() ? unit_.stimTimer : 0; }
        int getIrradiateTimer() const override { return access() ? unit_.irradiateTimer : 0; }
        int getPlagueTimer() const override { return access() ? unit_.plagueTimer : 0; }
        int getEnsnareTimer() const override { return access() ? unit_.ensnareTimer : 0; }
        int getDefenseMatrixTimer() const override { return access() ? unit_.defenseMatrixTimer : 0; }
        int getDefenseMatrixPoints() const override { return access() ? unit_.defenseMatrixPoints : 0; }
        int getOrderTimer() const override { return access() ? unit_.orderTimer : 0; }
        int getInterceptorCount() const override { return access() ? unit_.interceptorCount : 0; }
        int getScarabCount() const override { return access() ? unit_.scarabCount : 0; }
        int getSpiderMineCount() const override { return access() ? unit_.spiderMineCount : 0; }

        // The blank value here is None, which is also the normal answer of a unit that is busy
        // with no tech.
        BWAPI::TechType getTech() const override { return access() ? unit_.tech : BWAPI::TechTypes::None; }
        BWAPI::UpgradeType getUpgrade() const override { return access() ? unit_.upgrade : BWAPI::UpgradeTypes::None; }
        int getRemainingBuildTime() const override { return access() ? unit_.remainingBuildTime : 0; }
        int getRemainingTrainTime() const override { return access() ? unit_.remainingTrainTime : 0; }
        int getRemainingResearchTime() const override { return access() ? unit_.remainingResearchTime : 0; }
        int getRemainingUpgradeTime() const override { return access() ? unit_.remainingUpgradeTime : 0; }
        // Two tests apply: this unit must be accessible, and view() then checks the other unit as
        // well. A visible unit linked to a hidden one gives null.
        BWAPI::Unit getBuildUnit() const override { return access() ? view(unit_.buildUnit) : nullptr; }
        BWAPI::UnitType getBuildType() const override { return access() ? unit_.buildType : BWAPI::UnitTypes::None; }
        std::vector<BWAPI::UnitType> getTrainingQueue() const override;
        BWAPI::Unit getAddon() const override { return access() ? view(unit_.addon) : nullptr; }

        // Orders of any accessible unit are shown, enemies included; only the rally point and the
        // last command's frame are kept to the owner.
        BWAPI::Order getOrder() const override { return access() ? unit_.order : BWAPI::Orders::Unknown; }
        BWAPI::Unit getOrderTarget() const override { return access() ? view(unit_.orderTarget) : nullptr; }
        BWAPI::Position getOrderTargetPosition() const override { return access() ? unit_.orderTargetPosition : BWAPI::Positions::Unknown; }
        BWAPI::Order getSecondaryOrder() const override { return access() ? unit_.secondaryOrder : BWAPI::Orders::Unknown; }
        BWAPI::Unit getTarget() const override { return access() ? view(unit_.target) : nullptr; }
        BWAPI::Position getTargetPosition() const override { return access() ? unit_.targetPosition : BWAPI::Positions::Unknown; }
        // Rally data is private to the owner. The blank is Positions::None, where the other
        // positions use Unknown, so the two need separate checks.
        BWAPI::Position getRallyPosition() const override { return own() ? unit_.rallyPosition : BWAPI::Positions::None; }
        // Uses handle() and not view(), since the player named this unit itself: the link survives
        // the unit passing out of sight. Its other getters still apply their own tests.
        BWAPI::Unit getRallyUnit() const override { return own() ? handle(unit_.rallyUnit) : nullptr; }
        BWAPI::UnitCommand getLastCommand() const override;
        int getLastCommandFrame() const override { return own() ? unit_.lastCommandFrame : 0; }
        BWAPI::Player getLastAttackingPlayer() const override;

        // A unit still in training reports no transport, whatever its transport field holds.
        // isLoaded makes the same exception, so the two answers agree.
        BWAPI::Unit getTransport() const override { return access() && !unit_.inTraining() ? view(unit_.transport) : nullptr; }
        BWAPI::Unitset getLoadedUnits() const override;
        BWAPI::Unit getCarrier() const override { return access() ? view(unit_.carrier) : nullptr; }
        BWAPI::Unitset getInterceptors() const override;

        bool isAccelerating() const override { return access() && unit_.accelerating; }
        bool isAttacking() const override { return access() && unit_.attacking; }
        bool isAttackFrame() const override { return access() && unit_.attackFrame; }
        bool isBeingConstructed() const override;
        bool isBeingGathered() const override { return access() && unit_.beingGathered; }
        bool isBeingHealed() const override { return access() && unit_.beingHealed; }
        bool isBlind() const override { return access() && unit_.blind; }
        bool isBraking() const override { return access() && unit_.braking; }
        bool isBurrowed() const override { return access() && unit_.burrowed; }
        bool isCarryingGas() const override { return access() && unit_.carryingGas; }
        bool isCarryingMinerals() const override { return access() && unit_.carryingMinerals; }
        bool isCloaked() const override { return access() && unit_.cloaked; }
        bool isCompleted() const override { return access() && unit_.completed; }
        bool isConstructing() const override { return access() && unit_.constructing; }
        bool isDetected() const override;
        bool isGatheringGas() const override { return access() && unit_.gatheringGas; }
        bool isGatheringMinerals() const override { return access() && unit_.gatheringMinerals; }
        // Only the owner is told. An enemy's hallucination reads as false, just like a real unit,
        // so false proves nothing about units of others.
        bool isHallucination() const override { return own() && unit_.hallucination; }
        bool isIdle() const override;
        bool isInterruptible() const override { return access() && unit_.interruptible; }
        // Comes from the type alone and not from any passing state of the unit.
        bool isInvincible() const override { return access() && unit_.type.isInvincible(); }
        bool isLifted() const override { return access() && unit_.lifted; }
        bool isLoaded() const override { return access() && unit_.isLoaded() && !unit_.inTraining(); }
        // The state is derived from its timer, so flag and timer cannot disagree: a timer of 1
        // gives true, 0 gives false.
        bool isLockedDown() const override { return access() && unit_.lockdownTimer > 0; }
        bool isMaelstrommed() const override { return access() && unit_.maelstromTimer > 0; }
        bool isMorphing() const override { return access() && unit_.morphing; }
        bool isMoving() const override { return access() && unit_.moving; }
        bool isParasited() const override { return access() && unit_.parasited; }
        // Power is worked out by the game for this unit and is not a field of it.
        bool isPowered() const override { return access() && game_.isPowered(unit_); }
        bool isResearching() const override { return access() && unit_.isResearching(); }
        bool isSieged() const override;
        bool isStasised() const override { return access() && unit_.stasisTimer > 0; }
        bool isStimmed() const override { return access() && unit_.stimTimer > 0; }
        bool isStuck() const override { return access() && unit_.stuck; }
        bool isTraining() const override { return access() && unit_.isTraining(); }
        bool isUnderAttack() const override { return access() && unit_.underAttack; }
        bool isUnderDarkSwarm() const override { return access() && unit_.underDarkSwarm; }
        bool isUnderDisruptionWeb() const override { return access() && unit_.underDisruptionWeb; }
        bool isUnderStorm() const override { return access() && unit_.underStorm; }
        bool isUpgrading() const override { return access() && unit_.isUpgrading(); }
        // Visibility is a separate question from access and is not guarded by it, so the two may
        // differ for the same unit.
        bool isVisible() const override { return game_.isUnitVisible(viewer_, unit_); }
        bool isVisible(BWAPI::Player player) const override;

        bool canTrain(BWAPI::UnitType type) const override;
        bool canCancelConstruction() const override;

        bool issueCommand(BWAPI::UnitCommand command) override;

    private:
        // Every getter asks this first; within a player's call the view keeps the answer.
        bool access() const { return heldCount_ == game_.heldAnswersCount() ? heldAccess_ : accessAsked(); }
        // The slower path of access(), taken when the game's count has moved on from heldCount_
        // and the kept answer no longer holds. It is const, so it can only renew the kept answer
        // through the mutable fields below.
        bool accessAsked() const;
        // A dead unit is nobody's own: once alive is false, the owner loses the rally point and
        // last command frame too.
        bool own() const { return unit_.alive && unit_.owner == viewer_; }
        // Facts from the start of the game stay known for units that were there; for later units
        // they need access like anything else.
        bool initialKnown() const { return unit_.presentAtStart || access(); }
        // Hit points, shields and energy of an enemy unit are hidden while it is undetected.
        bool health() const;
        // Another unit this one refers to, when the viewer can see it.
        BWAPI::Unit view(const HostUnit *unit) const
        {
            // The null test must come first, because the pointer is dereferenced for canAccess.
            // Null therefore means either no such unit or one the viewer cannot access, and the
            // module is not told which.
            return unit && game_.canAccess(viewer_, *unit) ? game_.unitView(viewer_, *unit) : nullptr;
        }
        // A unit named in this player's own orders, seen or not.
        BWAPI::Unit handle(const HostUnit *unit) const { return unit ? game_.unitView(viewer_, *unit) : nullptr; }

        HostGame &game_;
        int viewer_;
        // Bound for the life of the view, so the game must keep the unit at the same address even
        // after it dies.
        HostUnit &unit_;
        mutable std::uint64_t heldCount_ = 0; // the game's count of kept answers heldAccess_ was made under
        // A fresh view holds count 0 and false. The game's count must therefore differ from 0 when
        // a getter is first asked, or access() would answer false without asking the game.
        mutable bool heldAccess_ = false;
    };

    // One host bullet as one viewer sees it, built like UnitView but simpler: a single test guards
    // the getters, and no answer is kept between calls.
    class BulletView final : public BWAPI::BulletInterface
    {
    public:
        BulletView(HostGame &game, int viewer, HostBullet &bullet) : game_(game), viewer_(viewer), bullet_(bullet) {}

        int getID() const override { return bullet_.id; }
        // Existence and visibility are the same question for a bullet, so this and isVisible()
        // always agree.
        bool exists() const override { return access(); }
        BWAPI::Player getPlayer() const override;
        BWAPI::BulletType getType() const override { return access() ? bullet_.type : BWAPI::BulletTypes::Unknown; }
        // A visible bullet can have a null source, since the unit that fired it must be accessible
        // in its own right. The same goes for getTarget.
        BWAPI::Unit getSource() const override { return access() ? view(bullet_.source) : nullptr; }
        BWAPI::Position getPosition() const override { return access() ? bullet_.position : BWAPI::Positions::Unknown; }
        double getAngle() const override { return access() ? bullet_.angle : 0.0; }
        double getVelocityX() const override { return access() ? bullet_.velocityX : 0.0; }
        double getVelocityY() const override { return access() ? bullet_.velocityY : 0.0; }
        BWAPI::Unit getTarget() const override { return access() ? view(bullet_.target) : nullptr; }
        BWAPI::Position getTargetPosition() const override { return access() ? bullet_.targetPosition : BWAPI::Positions::Unknown; }
        int getRemoveTimer() const override { return access() ? bullet_.removeTimer : 0; }
        bool isVisible() const override { return access(); }
        bool isVisible(BWAPI::Player player) const override;

    private:
        // Asks the game afresh for each getter, so there is nothing here to go stale when the
        // bullet moves or ends.
        bool access() const { return game_.isBulletVisible(viewer_, bullet_); }
        BWAPI::Unit view(const HostUnit *unit) const
        {
            // The same rule as in UnitView: null for a missing unit and for one the viewer cannot
            // access.
            return unit && game_.canAccess(viewer_, *unit) ? game_.unitView(viewer_, *unit) : nullptr;
        }

        HostGame &game_;
        int viewer_;
        HostBullet &bullet_;
    };

    // The whole game as one player sees it.
    class GameView final : public BWAPI::Game
    {
    public:
        GameView(HostGame &game, int viewer);

        // A bad index throws std::out_of_range; -1 turns into a huge std::size_t and is caught the
        // same way. The view keeps ownership of the result.
        PlayerView *player(int index) { return players_.at(std::size_t(index)).get(); }
        UnitView *unit(HostUnit &unit);
        BulletView *bullet(HostBullet &bullet);

        int getFrameCount() const override { return game_.frame(); }
        bool isPaused() const override { return game_.isPaused(); }
        bool isReplay() const override { return game_.isReplay(); }
        const std::list<BWAPI::Event> &getEvents() const override { return game_.events(viewer_); }
        int getLatencyFrames() const override { return game_.latencyFrames(); }
        int getRemainingLatencyFrames() const override { return game_.remainingLatencyFrames(); }
        // Errors are looked up by viewer, so each player reads its own last error and not that of
        // an opponent in the same game.
        BWAPI::Error getLastError() const override { return game_.lastError(viewer_); }
        bool setLastError(BWAPI::Error e) const override;

        // Not range-checked, unlike player(): viewer_ must be a valid index into players_.
        BWAPI::Player self() const override { return players_[std::size_t(viewer_)].get(); }
        BWAPI::Player enemy() const override;
        // Relies on the neutral player standing last in players_. With two players at 0 and 1,
        // neutral is at 2; adding a view after it would break this.
        BWAPI::Player neutral() const override { return players_.back().get(); }
        BWAPI::Playerset enemies() const override;
        // The set is always empty: a module is never told of an ally.
        BWAPI::Playerset allies() const override { return {}; }
        BWAPI::Playerset getPlayers() const override;

        int mapWidth() const override { return game_.map().width; }
        int mapHeight() const override { return game_.map().height; }
        std::string mapHash() const override { return game_.map().hash; }
        std::string mapFileName() const override { return game_.map().fileName; }
        std::string mapName() const override { return game_.map().name; }
        std::vector<BWAPI::TilePosition> getStartLocations() const override { return game_.map().startLocations; }
        // Terrain is the same for everyone, so the viewer plays no part in the walkability,
        // buildability and height answers.
        bool isWalkable(int walkX, int walkY) const override { return game_.map().isWalkable(walkX, walkY); }
        bool isBuildable(int tileX, int tileY, bool includeBuildings) const override { return game_.isBuildable(tileX, tileY, includeBuildings); }
        int getGroundHeight(int tileX, int tileY) const override { return game_.map().groundHeightAt(tileX, tileY); }
        // Modules ask this of half the map every frame: the tiles are read straight while they are current.
        bool isVisible(int tileX, int tileY) const override
        {
            // While the flag is clear the tiles match the game and can be read without a call into
            // it. Once it is set they may be out of date, and the game must answer.
            if (!*visible_.stale)
            {
                // The casts fold the lower bound into the upper one: -1 becomes a huge unsigned
                // number and fails the test, so tiles off the map are not visible. Tiles lie row
                // by row: with a width of 128, tile (3, 2) is at 2 * 128 + 3 = 259.
                return unsigned(tileX) < visible_.width && unsigned(tileY) < visible_.height &&
                       visible_.tiles[std::size_t(tileY) * visible_.width + unsigned(tileX)] != 0;
            }
            return game_.isVisible(viewer_, tileX, tileY);
        }
        bool isExplored(int tileX, int tileY) const override { return game_.isExplored(viewer_, tileX, tileY); }
        bool hasCreep(int tileX, int tileY) const override { return game_.hasCreep(tileX, tileY); }
        // Takes pixels and counts from this viewer's standpoint, unlike hasCreep, which is given
        // no viewer.
        bool hasPowerPrecise(int x, int y, BWAPI::UnitType unitType) const override { return game_.hasPower(viewer_, x, y, unitType); }
        bool hasPower(int tileX, int tileY, BWAPI::UnitType unitType) const override;

        BWAPI::Unitset getAllUnits() const override;
        BWAPI::Unitset getMinerals() const override;
        BWAPI::Unitset getGeysers() const override;
        BWAPI::Unitset getNeutralUnits() const override;
        BWAPI::Unitset getStaticMinerals() const override;
        BWAPI::Unitset getStaticGeysers() const override;
        BWAPI::Unitset getStaticNeutralUnits() const override;
        BWAPI::Unit getUnit(int id) const override;
        BWAPI::Bulletset getBullets() const override;
        std::vector<BWAPI::Position> getNukeDots() const override { return game_.nukeDots(); }

    private:
        template<class Keep>
        BWAPI::Unitset collect(Keep keep) const;

        HostGame &game_;
        int viewer_;
        // The stale pointer is followed without a null test, so it must always point at a flag.
        // noTiles_ serves when there are no tiles: being constantly true, it keeps isVisible()
        // from touching them.
        HostGame::VisibleTiles visible_;
        static constexpr bool noTiles_ = true; // the stand-in for a view without tiles: always asked of the game
        // In order of player index, with neutral last; self(), neutral() and player() all count on
        // that order.
        std::vector<std::unique_ptr<PlayerView>> players_;
        // Mutable because const queries may have to create a view. Each view is allocated on its
        // own, so growing the deque leaves its address unchanged, which matters as modules keep
        // and compare BWAPI::Unit pointers.
        mutable std::deque<std::unique_ptr<UnitView>> units_;     // by unit id, made on first use
        mutable std::deque<std::unique_ptr<BulletView>> bullets_; // by bullet id
    };
}
