/*
 * Answers BWAPI's queries about players, units, bullets and the game from the host's state, as one
 * viewer may see it. Each view refers to the shared HostGame and carries its viewer's index; what
 * is hidden comes back as Unknown, null, false, zero or empty. GameView creates unit and bullet
 * views on first request and keeps them, so a module's pointers stay good. Within a player call
 * some answers are held and reused until heldAnswersCount changes. Commands travel the other way,
 * translated by issueCommand and judged by HostGame.
 */
#include "Views.h"

#include <BWAPI/UnitCommand.h>

namespace host
{
    using namespace BWAPI;

    // ---- PlayerView

    Unitset PlayerView::getUnits() const
    {
        // The list is reused only inside a player call and while the count is unchanged. A game
        // change that affects access or ownership during the call must therefore change the count,
        // or a module would get an outdated list.
        const bool held = game_.inPlayerCall();
        if (held && heldUnitsCount_ == game_.heldAnswersCount()) return heldUnits_;
        Unitset result;
        for (const HostUnit &u : game_.units())
        {
            // index_ is the player being described and viewer_ the one looking, so another
            // player's list holds only the units this viewer can access.
            if (u.owner == index_ && game_.canAccess(viewer_, u)) result.push_back(game_.unitView(viewer_, u));
        }
        if (held)
        {
            heldUnits_ = result;
            heldUnitsCount_ = game_.heldAnswersCount();
        }
        return result;
    }

    TilePosition PlayerView::getStartLocation() const
    {
        const TilePosition start = state().startLocation;
        // A start location off the map is returned as it is, and testing for that first keeps
        // isExplored from being asked about a tile outside the map.
        if (own() || !game_.map().tileInside(start.x, start.y) || game_.isExplored(viewer_, start.x, start.y)) return start;
        return TilePositions::Unknown;
    }

    // There are no alliances: a player is allied only with itself.
    bool PlayerView::isAlly(Player player) const
    {
        return game_.playerIndex(player) == index_;
    }

    // Two different players are enemies unless one of them is neutral. An index below zero, which
    // names no player, is nobody's enemy.
    bool PlayerView::isEnemy(Player player) const
    {
        const int other = game_.playerIndex(player);
        if (other < 0 || other == index_) return false;
        return !state().neutral && !game_.player(other).neutral;
    }

    int PlayerView::supplyTotal(Race race) const
    {
        return own() ? game_.supplyTotal(index_, raceOrOwn(race)) : 0;
    }

    int PlayerView::supplyUsed(Race race) const
    {
        return own() ? game_.supplyUsed(index_, raceOrOwn(race)) : 0;
    }

    int PlayerView::getUpgradeLevel(UpgradeType upgrade) const
    {
        // An upgrade without an entry is at level 0, and find avoids adding one just by asking.
        auto it = state().upgradeLevels.find(upgrade);
        return it == state().upgradeLevels.end() ? 0 : it->second;
    }

    int PlayerView::getMaxUpgradeLevel(UpgradeType upgrade) const
    {
        return upgrade.maxRepeats();
    }

    bool PlayerView::hasResearched(TechType tech) const
    {
        auto it = state().researched.find(tech);
        // An entry can exist and still be false, so its presence alone does not mean researched.
        return it != state().researched.end() && it->second;
    }

    // ---- UnitView

    bool UnitView::accessAsked() const
    {
        const bool readable = game_.canReadData(viewer_, unit_);
        if (game_.inPlayerCall())
        {
            // The count is stored with the answer so that an answer from an earlier state can be
            // told apart from a current one.
            heldCount_ = game_.heldAnswersCount();
            heldAccess_ = readable;
        }
        return readable;
    }

    Player UnitView::getPlayer() const
    {
        // Without access the unit appears to belong to the neutral player, so the caller gets a
        // player view and not null.
        const int owner = access() ? unit_.owner : game_.neutralPlayer();
        return game_.playerView(viewer_, owner);
    }

    UnitType UnitView::getInitialType() const
    {
        return initialKnown() ? unit_.initialType : UnitTypes::Unknown;
    }

    Position UnitView::getInitialPosition() const
    {
        return initialKnown() ? unit_.initialPosition : Positions::Unknown;
    }

    // Positions are unit centres in pixels and a tile is 32 pixels, so half the footprint, 16 per
    // tile, is taken off first. A 4 x 3 building centred at (320, 240) gives (256, 192), which is
    // tile (8, 6).
    TilePosition UnitView::getInitialTilePosition() const
    {
        if (!initialKnown()) return TilePositions::Unknown;
        const UnitType type = unit_.initialType;
        return TilePosition((unit_.initialPosition.x - type.tileWidth() * 16) / 32,
                            (unit_.initialPosition.y - type.tileHeight() * 16) / 32);
    }

    // Decides whether health values may be shown. Access is not enough for another player's
    // cloaked or burrowed unit, which must also be detected; the viewer's own units and neutral
    // ones are exempt.
    bool UnitView::health() const
    {
        if (!access()) return false;
        if (own() || unit_.owner == game_.neutralPlayer()) return true;
        return !(unit_.cloaked || unit_.burrowed || unit_.type.hasPermanentCloak()) || unit_.detected;
    }

    std::vector<UnitType> UnitView::getTrainingQueue() const
    {
        return access() ? unit_.trainingQueue : std::vector<UnitType>{};
    }

    UnitCommand UnitView::getLastCommand() const
    {
        // Only the owner learns a unit's last command; others get a default one.
        if (!own()) return UnitCommand();
        const HostCommand &c = unit_.lastCommand;
        // UnitCommand wants a non-const unit pointer, hence the cast in this const method.
        return UnitCommand(const_cast<UnitView *>(this), c.type, handle(c.target), c.x, c.y, c.extra);
    }

    Player UnitView::getLastAttackingPlayer() const
    {
        // A negative index means that no attacker is recorded.
        if (!access() || unit_.lastAttackingPlayer < 0) return nullptr;
        return game_.playerView(viewer_, unit_.lastAttackingPlayer);
    }

    Unitset UnitView::getLoadedUnits() const
    {
        Unitset result;
        if (!access()) return result;
        for (const HostUnit *u : unit_.loadedUnits)
        {
            // Access to a transport does not imply access to its cargo, so each passenger is
            // tested separately.
            if (game_.canAccess(viewer_, *u)) result.push_back(view(u));
        }
        return result;
    }

    Unitset UnitView::getInterceptors() const
    {
        Unitset result;
        if (!access()) return result;
        for (const HostUnit *u : unit_.interceptors)
        {
            if (game_.canAccess(viewer_, *u)) result.push_back(view(u));
        }
        return result;
    }

    // An unfinished building always qualifies, but another unit only while it morphs, so one that
    // is merely being trained does not.
    bool UnitView::isBeingConstructed() const
    {
        return access() && !unit_.completed && (unit_.type.isBuilding() || unit_.morphing);
    }

    // Also true for a unit that nothing hides. Unlike health, it makes no exception for the
    // viewer's own units: a cloaked one reads false until it is detected.
    bool UnitView::isDetected() const
    {
        if (!access()) return false;
        return !(unit_.cloaked || unit_.burrowed || unit_.type.hasPermanentCloak()) || unit_.detected;
    }

    bool UnitView::isIdle() const
    {
        // Activity is tested before the order, so a building that trains or researches is busy
        // even if its order is one of the waiting ones below.
        if (!access() || !unit_.completed || unit_.isTraining() || unit_.constructing || unit_.isResearching() || unit_.isUpgrading())
        {
            return false;
        }
        switch (unit_.order)
        {
        case Orders::Enum::PlayerGuard:
        case Orders::Enum::Guard:
        case Orders::Enum::Stop:
        case Orders::Enum::PickupIdle:
        case Orders::Enum::Nothing:
        case Orders::Enum::Medic:
        case Orders::Enum::Carrier:
        case Orders::Enum::Reaver:
        case Orders::Enum::Critter:
        case Orders::Enum::Neutral:
        case Orders::Enum::TowerGuard:
        case Orders::Enum::Burrowed:
        case Orders::Enum::NukeTrain:
        case Orders::Enum::Larva:
            return true;
        default:
            return false;
        }
    }

    bool UnitView::isSieged() const
    {
        return access() && (unit_.type == UnitTypes::Terran_Siege_Tank_Siege_Mode || unit_.type == UnitTypes::Hero_Edmund_Duke_Siege_Mode);
    }

    bool UnitView::isVisible(Player player) const
    {
        const int index = game_.playerIndex(player);
        // The viewer needs access to the unit before learning whether another player sees it. The
        // range check keeps isUnitVisible to indexes below playerCount.
        if (index < 0 || index >= game_.playerCount() || !access()) return false;
        return game_.isUnitVisible(index, unit_);
    }

    // Compares types only; cost, supply and technology are not considered here. Types made from
    // larvae are excluded because they come from a morph, and buildings because they are
    // constructed.
    bool UnitView::canTrain(UnitType type) const
    {
        if (!own() || !unit_.completed || !type.isValid()) return false;
        const UnitType builder = type.whatBuilds().first;
        if (type.isBuilding() || builder == UnitTypes::Zerg_Larva) return false;
        return builder == unit_.type;
    }

    bool UnitView::canCancelConstruction() const
    {
        return own() && !unit_.completed && unit_.type.isBuilding();
    }

    // Turns the BWAPI command into the host's form, replacing the target view with the host's
    // unit. Nothing is checked here: the viewer's index goes along and HostGame's answer is
    // returned.
    bool UnitView::issueCommand(UnitCommand command)
    {
        HostCommand c;
        c.type = command.type;
        c.target = game_.hostUnit(command.target);
        c.x = command.x;
        c.y = command.y;
        c.extra = command.extra;
        return game_.issueCommand(viewer_, &unit_, c);
    }

    // ---- BulletView

    Player BulletView::getPlayer() const
    {
        // An owner below zero means that the bullet belongs to no player, so null is returned just
        // as it is without access.
        if (!access() || bullet_.owner < 0) return nullptr;
        return game_.playerView(viewer_, bullet_.owner);
    }

    bool BulletView::isVisible(Player player) const
    {
        const int index = game_.playerIndex(player);
        if (index < 0 || index >= game_.playerCount()) return false;
        return game_.isBulletVisible(index, bullet_);
    }

    // ---- GameView

    GameView::GameView(HostGame &game, int viewer) : game_(game), viewer_(viewer), visible_(game.visibleTiles(viewer))
    {
        // When the game supplies no tile array for this viewer, the stale pointer is redirected to
        // noTiles_.
        if (!visible_.tiles) visible_.stale = &noTiles_;
        // The bound is inclusive so that the neutral player gets a view too, which keeps players_
        // indexed by player number.
        for (int i = 0; i <= game.neutralPlayer(); ++i) players_.push_back(std::make_unique<PlayerView>(game, viewer, i));
    }

    // Grows the list with empty slots up to the id, so id 5 in an empty list makes six slots.
    // Views are allocated separately and do not move when the list grows. A slot stays bound to
    // the first HostUnit given for its id, so an id must not pass to another object.
    UnitView *GameView::unit(HostUnit &unit)
    {
        while (units_.size() <= std::size_t(unit.id)) units_.emplace_back();
        auto &slot = units_[std::size_t(unit.id)];
        if (!slot) slot = std::make_unique<UnitView>(game_, viewer_, unit);
        return slot.get();
    }

    // Works as unit does: the view stays tied to the first HostBullet seen with this id.
    BulletView *GameView::bullet(HostBullet &bullet)
    {
        while (bullets_.size() <= std::size_t(bullet.id)) bullets_.emplace_back();
        auto &slot = bullets_[std::size_t(bullet.id)];
        if (!slot) slot = std::make_unique<BulletView>(game_, viewer_, bullet);
        return slot.get();
    }

    // Returns true only for None, so a caller can record the outcome and return success or failure
    // in one statement.
    bool GameView::setLastError(Error e) const
    {
        game_.setLastError(viewer_, e);
        return e == Errors::None;
    }

    // With more than two players this is the one with the lowest index other than the viewer; a
    // game without others gives null.
    Player GameView::enemy() const
    {
        for (int i = 0; i < game_.playerCount(); ++i)
        {
            if (i != viewer_) return players_[std::size_t(i)].get();
        }
        return nullptr;
    }

    Playerset GameView::enemies() const
    {
        Playerset result;
        for (int i = 0; i < game_.playerCount(); ++i)
        {
            if (i != viewer_) result.push_back(players_[std::size_t(i)].get());
        }
        return result;
    }

    Playerset GameView::getPlayers() const
    {
        Playerset result;
        // Unlike enemies, this covers the viewer and the neutral player as well.
        for (const auto &p : players_) result.push_back(p.get());
        return result;
    }

    bool GameView::hasPower(int tileX, int tileY, UnitType unitType) const
    {
        // The tile names a building's top-left corner; power is tested at the building's centre.
        if (unitType.isValid() && unitType != UnitTypes::None && unitType.isBuilding())
        {
            // For a 4 x 3 building at tile (10, 10) the tested point is (320 + 64, 320 + 48), that
            // is (384, 368).
            return game_.hasPower(viewer_, tileX * 32 + unitType.tileWidth() * 16, tileY * 32 + unitType.tileHeight() * 16, unitType);
        }
        // Without a building type the middle of the tile itself is tested, 16 pixels in from its
        // corner.
        return game_.hasPower(viewer_, tileX * 32 + 16, tileY * 32 + 16, unitType);
    }

    // Returns the views of the units that keep accepts, in the order of units(). It makes no
    // access check, so a predicate that must respect what the viewer sees has to include one.
    template<class Keep>
    Unitset GameView::collect(Keep keep) const
    {
        Unitset result;
        for (const HostUnit &u : game_.units())
        {
            if (keep(u)) result.push_back(game_.unitView(viewer_, u));
        }
        return result;
    }

    Unitset GameView::getAllUnits() const
    {
        return collect([&](const HostUnit &u) { return game_.canAccess(viewer_, u); });
    }

    Unitset GameView::getMinerals() const
    {
        return collect([&](const HostUnit &u) { return u.type.isMineralField() && game_.canAccess(viewer_, u); });
    }

    Unitset GameView::getGeysers() const
    {
        // Matches the bare geyser only, so one whose type has changed to a gas building drops out
        // of this list.
        return collect([&](const HostUnit &u) { return u.type == UnitTypes::Resource_Vespene_Geyser && game_.canAccess(viewer_, u); });
    }

    Unitset GameView::getNeutralUnits() const
    {
        return collect([&](const HostUnit &u) { return u.owner == game_.neutralPlayer() && game_.canAccess(viewer_, u); });
    }

    // Neither access nor being alive is tested, and the initial type is used, so fields the viewer
    // cannot see or that are gone by now are still listed.
    Unitset GameView::getStaticMinerals() const
    {
        return collect([](const HostUnit &u) { return u.presentAtStart && u.initialType.isMineralField(); });
    }

    Unitset GameView::getStaticGeysers() const
    {
        return collect([](const HostUnit &u) { return u.presentAtStart && u.initialType == UnitTypes::Resource_Vespene_Geyser; });
    }

    Unitset GameView::getStaticNeutralUnits() const
    {
        return collect([](const HostUnit &u) { return u.presentAtStart; });
    }

    // The id is the index into units(), and an id outside the list gives null. Access is not
    // checked here; the returned view withholds what its viewer may not know.
    Unit GameView::getUnit(int id) const
    {
        if (id < 0 || std::size_t(id) >= game_.units().size()) return nullptr;
        return game_.unitView(viewer_, game_.units()[std::size_t(id)]);
    }

    Bulletset GameView::getBullets() const
    {
        Bulletset result;
        for (const HostBullet &b : game_.bullets())
        {
            if (game_.isBulletVisible(viewer_, b)) result.push_back(game_.bulletView(viewer_, b));
        }
        return result;
    }
}
