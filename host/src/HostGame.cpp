/*
 * Holds the whole state of one hosted game: players, units, bullets, map tiles, events and
 * commands, plus a view of it for each viewer. A frame runs through advanceFrame, which clears the
 * last frame's events, runs the frame step, puts geysers back and calls refresh to recompute sight
 * and report units that came into or went out of view. Sight is kept as counts per tile and
 * changed by the difference between old and new unit stamps. Between beginPlayerCall and
 * endPlayerCall, answers on access, supply and power are held, so code that changes what they rest
 * on has to call dropHeldAnswers.
 */
#include "host/HostGame.h"

#include "CommandRules.h"
#include "TypeFacts.h"
#include "Views.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace host
{
    using namespace BWAPI;

    TilePosition HostUnit::tilePosition() const
    {
        // The top-left tile of the unit's footprint, as for a building's placement.
        const TypeFacts &facts = typeFacts(type);
        // A footprint reaching past the left or top edge is folded back by abs: a type 4 tiles
        // wide centred at x = 32 gives 32 - 64 = -32, then 32, so tile 1 and not -1. isBuildable
        // and canAccessOthersNow count on the same folding.
        const int left = std::abs(position.x - facts.tileWidth * 16);
        const int top = std::abs(position.y - facts.tileHeight * 16);
        return TilePosition(left / 32, top / 32);
    }

    namespace
    {
        // Draws from the generator only for Races::Random, so whether a player's race is fixed
        // affects the draws that follow for later players.
        Race resolveRace(Race race, std::mt19937 &random)
        {
            if (race != Races::Random) return race;
            static const Race races[] = {Races::Zerg, Races::Terran, Races::Protoss};
            return races[std::uniform_int_distribution<int>(0, 2)(random)];
        }

        // The Pylon's power field, in 32-pixel cells around the Pylon's centre: 16 cells wide, 10 high.
        constexpr const char *psiFieldMask[10] = {
            "0000011111100000",
            "0011111111111100",
            "0111111111111110",
            "1111111111111111",
            "1111111111111111",
            "1111111111111111",
            "1111111111111111",
            "0111111111111110",
            "0011111111111100",
            "0000011111100000",
        };

        int startingEnergy(UnitType type)
        {
            // A type without energy has a maximum of 0 and so starts with 0.
            return std::min(50, type.maxEnergy());
        }

        bool isEgg(UnitType type)
        {
            return type == UnitTypes::Zerg_Egg || type == UnitTypes::Zerg_Lurker_Egg || type == UnitTypes::Zerg_Cocoon;
        }

        // Calls `hold(race, supply)` for the supply a unit holds, by race.
        template <class Hold> void forSupplyHeld(const HostUnit &u, Hold &&hold)
        {
            // One unit can hold supply in more than one way. An egg for two units counts what
            // hatches twice, so a supply of 1 is held as 2. A trainer counts the front of its
            // queue only while buildUnit is null; once the trainee exists it is a unit of its own
            // in units_ and would otherwise be counted twice.
            hold(u.type.getRace(), u.type.supplyRequired());
            // An egg holds the supply of what hatches from it.
            if (isEgg(u.type) && u.buildType.isValid()) hold(u.buildType.getRace(), u.buildType.supplyRequired() * (u.buildType.isTwoUnitsInOneEgg() ? 2 : 1));
            // The unit in training holds its supply; queued ones take it when they start.
            if (!u.trainingQueue.empty() && !u.buildUnit) hold(u.trainingQueue.front().getRace(), u.trainingQueue.front().supplyRequired());
        }

        bool providesSupply(const HostUnit &u) { return u.alive && u.completed; }
        bool powers(const HostUnit &u) { return u.alive && u.completed && u.type == UnitTypes::Protoss_Pylon; }

        bool inPsiField(int x, int y, Position pylon)
        {
            // The range test keeps both mask indices inside the table: dx from -255 to 255 gives
            // columns 0 to 15, dy from -159 to 159 gives rows 0 to 9. A point 40 right of and 150
            // above the centre falls in row 10 / 32 = 0, column 296 / 32 = 9, which is powered;
            // one 250 left and 150 above falls in row 0, column 0, which is not.
            const int dx = x - pylon.x;
            const int dy = y - pylon.y;
            if (dx <= -256 || dx >= 256 || dy <= -160 || dy >= 160) return false;
            return psiFieldMask[(dy + 160) / 32][(dx + 256) / 32] == '1';
        }

        // The three races that hold and provide supply, by race id.
        constexpr int supplyRaces = 3;
        // The id is used as an array index, and the unsigned compare turns away negative ids as
        // well as those past the third race.
        bool holdsSupply(Race race) { return unsigned(race.getID()) < unsigned(supplyRaces); }
    }

    HostGame::HostGame(MapData map, std::vector<PlayerSetup> players, std::uint32_t seed)
        : map_(std::move(map)), seed_(seed), random_(seed)
    {
        if (map_.width < 1 || map_.height < 1) throw std::invalid_argument("the map has no tiles");
        // Leaves room for commands before the first frame; later frames renew it in advanceFrame.
        keepCommandRoom();

        // Players: races resolved and start locations dealt by the seed.
        std::vector<int> freeStarts;
        for (int i = 0; i < int(map_.startLocations.size()); ++i) freeStarts.push_back(i);
        for (const PlayerSetup &setup : players)
        {
            // Fixed start locations are taken out before the rest are dealt, so a player without
            // one cannot be given a spot that a later setup names. A location named twice, or one
            // not on the map, is no longer in the list and throws.
            if (setup.startLocation >= 0)
            {
                auto it = std::find(freeStarts.begin(), freeStarts.end(), setup.startLocation);
                if (it == freeStarts.end()) throw std::invalid_argument("start location " + std::to_string(setup.startLocation) + " is not free on this map");
                freeStarts.erase(it);
            }
        }
        // The shuffle and the race draws share one generator, in this order, so changing the order
        // changes the game that a seed produces.
        std::shuffle(freeStarts.begin(), freeStarts.end(), random_);
        for (const PlayerSetup &setup : players)
        {
            PlayerState state;
            state.name = setup.name;
            state.race = resolveRace(setup.race, random_);
            int start = setup.startLocation;
            if (start < 0)
            {
                if (freeStarts.empty()) throw std::invalid_argument("the map has fewer start locations than players");
                start = freeStarts.back();
                freeStarts.pop_back();
            }
            state.startLocation = map_.startLocations[std::size_t(start)];
            players_.push_back(state);
        }
        // Goes in after the players, so its index follows theirs and player indices match setup
        // order.
        PlayerState neutral;
        neutral.name = "Neutral";
        neutral.race = Races::None;
        neutral.neutral = true;
        neutral.minerals = 0;
        players_.push_back(neutral);

        // The containers below are per viewer, and the neutral player gets no view. viewerCount_
        // and players_ must be set before the first newUnit, which sizes the held answers by them.
        const int viewers = playerCount();
        events_.resize(std::size_t(viewers));
        knownUnits_.resize(std::size_t(viewers));
        diedThisFrame_.resize(std::size_t(viewers));
        revealed_.assign(std::size_t(viewers), std::vector<std::uint8_t>(std::size_t(map_.width) * map_.height, 0));
        sightCounts_.assign(std::size_t(viewers), std::vector<std::uint16_t>(std::size_t(map_.width) * map_.height, 0));
        explored_ = revealed_;
        viewerCount_ = viewers;
        // One block for all the viewers, one viewer's tiles after another's. It must not be
        // resized later, since views point into it.
        visible_.assign(std::size_t(viewers) * std::size_t(map_.width) * std::size_t(map_.height), 0);
        // After the tiles: each view keeps where its viewer's tiles are.
        for (int i = 0; i < viewers; ++i) views_.push_back(std::make_unique<GameView>(*this, i));
        lastErrors_.assign(std::size_t(viewers), Errors::None);
        creep_.assign(std::size_t(map_.width) * map_.height, 0);

        for (const NeutralData &n : map_.neutrals)
        {
            const UnitType type(n.typeId);
            // Units are positioned by their centre: a 4 by 2 field with its top-left tile at (10,
            // 5) is centred at (320 + 64, 160 + 32) = (384, 192).
            const Position centre(n.topLeft.x * 32 + n.tileWidth * 16, n.topLeft.y * 32 + n.tileHeight * 16);
            HostUnit &u = newUnit(neutralPlayer(), type, centre);
            // Makes isBuildable treat the unit as an obstacle even if its type is no building, and
            // lets it be seen by any tile of its footprint.
            u.presentAtStart = true;
            u.resources = n.resources;
            u.initialResources = n.resources;
            u.order = type.isCritter() ? Orders::Critter : Orders::Nothing;
        }
    }

    // Defined here, where Views.h has made GameView complete, as the unique_ptrs in views_ need in
    // order to delete their views.
    HostGame::~HostGame() = default;

    // ---- players

    int HostGame::supplyTotal(int player, Race race) const
    {
        // During a player's call the sum is taken from the held answers, worked out on first use;
        // at other times, or for a race outside the three, the units are counted afresh. Both
        // paths must agree, so a rule changed in one has to change in holdSupply too. The cap of
        // 400 is applied at the end: 420 provided gives 400.
        int total = 0;
        if (held_.depth > 0 && unsigned(player) < unsigned(players_.size()) && holdsSupply(race))
        {
            if (!held_.supplyReady[std::size_t(player)]) holdSupply(player);
            total = held_.supplyTotal[std::size_t(player)][std::size_t(race.getID())];
        }
        else
        {
            for (const HostUnit &u : units_)
            {
                if (providesSupply(u) && u.owner == player && u.type.getRace() == race) total += u.type.supplyProvided();
            }
        }
        return std::min(total, 400);
    }

    int HostGame::supplyUsed(int player, Race race) const
    {
        // Chooses between held and fresh counts as supplyTotal does, but without a cap, so the
        // result can exceed the total.
        if (held_.depth > 0 && unsigned(player) < unsigned(players_.size()) && holdsSupply(race))
        {
            if (!held_.supplyReady[std::size_t(player)]) holdSupply(player);
            return held_.supplyUsed[std::size_t(player)][std::size_t(race.getID())];
        }
        int used = 0;
        for (const HostUnit &u : units_)
        {
            if (u.alive && u.owner == player) forSupplyHeld(u, [&](Race held, int supply) { used += held == race ? supply : 0; });
        }
        return used;
    }

    // Sums both supply tables for one player in a single pass. The player index must be valid and
    // the tables already sized, which dropHeldAnswers does.
    void HostGame::holdSupply(int player) const
    {
        // Modules ask only their own supply: one player's units are passed.
        auto &used = held_.supplyUsed[std::size_t(player)];
        auto &total = held_.supplyTotal[std::size_t(player)];
        used = {};
        total = {};
        for (const HostUnit &u : units_)
        {
            if (!u.alive || u.owner != player) continue;
            forSupplyHeld(u, [&](Race held, int supply) {
                if (holdsSupply(held)) used[std::size_t(held.getID())] += supply;
            });
            const Race race = u.type.getRace();
            if (u.completed && holdsSupply(race)) total[std::size_t(race.getID())] += u.type.supplyProvided();
        }
        held_.supplyReady[std::size_t(player)] = 1;
    }

    bool HostGame::isResearching(int player, TechType tech) const
    {
        // There is no separate list of running research: the answer comes from the living
        // buildings' own fields, so a building's death ends it without further bookkeeping.
        return std::any_of(units_.begin(), units_.end(), [&](const HostUnit &u) { return u.alive && u.owner == player && u.tech == tech; });
    }

    bool HostGame::isUpgrading(int player, UpgradeType upgrade) const
    {
        return std::any_of(units_.begin(), units_.end(), [&](const HostUnit &u) { return u.alive && u.owner == player && u.upgrade == upgrade; });
    }

    // ---- views

    Game *HostGame::view(int viewer)
    {
        // An index without a view, such as the neutral player's, throws std::out_of_range.
        return views_.at(std::size_t(viewer)).get();
    }

    Player HostGame::playerView(int viewer, int player)
    {
        return views_.at(std::size_t(viewer))->player(player);
    }

    Unit HostGame::unitView(int viewer, const HostUnit &unit)
    {
        return views_.at(std::size_t(viewer))->unit(const_cast<HostUnit &>(unit));
    }

    Bullet HostGame::bulletView(int viewer, const HostBullet &bullet)
    {
        return views_.at(std::size_t(viewer))->bullet(const_cast<HostBullet &>(bullet));
    }

    HostUnit *HostGame::hostUnit(Unit unit) const
    {
        // The cast gives null both for a null unit and for one that is no UnitView. A unit
        // belonging to another game is refused as well, since its host unit is not in units_.
        auto *view = dynamic_cast<UnitView *>(unit);
        if (!view || &view->game() != this) return nullptr;
        return &view->hostUnit();
    }

    int HostGame::playerIndex(Player player) const
    {
        // Null, foreign and other games' players all give -1, so callers must test before using
        // the result as an index.
        auto *view = dynamic_cast<PlayerView *>(player);
        if (!view || &view->game() != this) return -1;
        return view->index();
    }

    // ---- scenario

    HostUnit &HostGame::newUnit(int player, UnitType type, Position position)
    {
        // The neutral player is a valid owner here, unlike in the calls that take a viewer.
        if (player < 0 || player > neutralPlayer()) throw std::out_of_range("no player " + std::to_string(player));
        dropHeldAnswers();
        // The id is the unit's index in units_. Dead units stay in place, so ids are not reused,
        // and knownUnits_ and sightStamps_ can be indexed by them. References must survive later
        // additions, as placeStartingUnits keeps one to the depot while it creates more units.
        HostUnit &u = units_.emplace_back(int(units_.size()));
        u.owner = player;
        u.type = type;
        u.initialType = type;
        u.position = position;
        u.initialPosition = position;
        u.hitPoints = type.maxHitPoints();
        u.shields = type.maxShields();
        u.energy = startingEnergy(type);
        u.order = type.isBuilding() ? Orders::Nothing : Orders::PlayerGuard;
        if (type == UnitTypes::Zerg_Larva) u.order = Orders::Larva;
        u.secondaryOrder = Orders::Nothing;
        visionDirty_ = true;
        return u;
    }

    HostUnit &HostGame::createUnit(int player, UnitType type, Position position)
    {
        return newUnit(player, type, position);
    }

    HostUnit &HostGame::createBuilding(int player, UnitType type, TilePosition topLeft)
    {
        // The inverse of tilePosition: a 4 by 3 building at tile (10, 5) is centred at (384, 208),
        // and from there (384 - 64) / 32 = 10 and (208 - 48) / 32 = 5.
        return newUnit(player, type, Position(topLeft.x * 32 + type.tileWidth() * 16, topLeft.y * 32 + type.tileHeight() * 16));
    }

    void HostGame::placeStartingUnits()
    {
        for (int p = 0; p < playerCount(); ++p)
        {
            const PlayerState &state = players_[std::size_t(p)];
            const Race race = state.race;
            // A player of any other race gets no units at all.
            if (race != Races::Zerg && race != Races::Terran && race != Races::Protoss) continue;
            HostUnit &depot = createBuilding(p, race.getResourceDepot(), state.startLocation);
            const UnitType depotType = depot.type;
            // Workers in a row just below the depot.
            const int y = depot.position.y + depotType.dimensionDown() + 12;
            // The four stand at -36, -12, 12 and 36 pixels from the depot's centre.
            for (int i = 0; i < 4; ++i) createUnit(p, race.getWorker(), Position(depot.position.x - 36 + i * 24, y));
            if (race == Races::Zerg)
            {
                createUnit(p, UnitTypes::Zerg_Overlord, Position(depot.position.x, depot.position.y - depotType.dimensionUp() - 16));
                for (int i = 0; i < 3; ++i)
                {
                    HostUnit &larva = createUnit(p, UnitTypes::Zerg_Larva, Position(depot.position.x - 16 + i * 16, y + 20));
                    // A larva names its hatchery through buildUnit, the field a trainer uses for
                    // its trainee.
                    larva.buildUnit = &depot;
                }
                // A new hatchery sits on creep.
                const TilePosition t = state.startLocation;
                // Two tiles above and below and three to each side: around a 4 by 3 hatchery that
                // is 10 by 7 tiles, less those the map marks unbuildable.
                for (int cy = t.y - 2; cy < t.y + depotType.tileHeight() + 2; ++cy)
                {
                    for (int cx = t.x - 3; cx < t.x + depotType.tileWidth() + 3; ++cx)
                    {
                        if (map_.isBuildable(cx, cy)) setCreep(TilePosition(cx, cy), true);
                    }
                }
            }
        }
    }

    // Marks the unit dead and tells the viewers concerned; the object itself stays in units_. The
    // order matters: cargo and trainee go first, links to the unit are cut next, and the events
    // are sent while it still counts as alive.
    void HostGame::killUnit(HostUnit &unit)
    {
        // A repeated call does nothing, so a unit gets one round of destroy events. The cargo loop
        // below works on a copy because each nested call erases its unit from this one's
        // loadedUnits.
        if (!unit.alive) return;
        // Whoever is inside dies with it.
        for (HostUnit *cargo : std::vector<HostUnit *>(unit.loadedUnits)) killUnit(*cargo);
        if (HostUnit *trainee = unit.trainee()) killUnit(*trainee);
        // A unit in training reaches its trainer through transport. Clearing the trainer's
        // buildUnit keeps it from pointing at a dead trainee.
        if (unit.inTraining() && unit.transport->buildUnit == &unit) unit.transport->buildUnit = nullptr;
        if (unit.transport)
        {
            auto &cargo = unit.transport->loadedUnits;
            cargo.erase(std::remove(cargo.begin(), cargo.end(), &unit), cargo.end());
        }
        for (int v = 0; v < playerCount(); ++v)
        {
            auto &known = knownUnits_[std::size_t(v)];
            // Those who can see the unit now are told, and so are those who could at the last
            // refresh, even if it has slipped out of sight since.
            if (canAccess(v, unit) || (std::size_t(unit.id) < known.size() && known[std::size_t(unit.id)]))
            {
                events_[std::size_t(v)].push_back(Event::UnitDestroy(unitView(v, unit)));
                // Keeps the unit's data readable for this viewer until the next frame starts.
                diedThisFrame_[std::size_t(v)].push_back(&unit);
            }
            // With the entry cleared, the next refresh finds no change for the dead unit and sends
            // nothing more about it.
            if (std::size_t(unit.id) < known.size()) known[std::size_t(unit.id)] = false;
        }
        unit.alive = false;
        unit.loadedUnits.clear();
        unit.transport = nullptr;
        visionDirty_ = true;
        dropHeldAnswers(); // after the destroy events above, which asked who could see it
        // The geyser is only noted here, so a kill adds nothing to units_ while a caller may be
        // walking it.
        if (unit.type.isRefinery()) geysersToRestore_.push_back({unit.position, unit.resources});
    }

    void HostGame::restoreGeysers()
    {
        // Runs before refresh in a frame, so viewers who can see the spot learn of the new geyser
        // in that same frame. It starts with what the refinery had left, both as its current and
        // its initial amount.
        for (const LostRefinery &lost : geysersToRestore_)
        {
            HostUnit &geyser = newUnit(neutralPlayer(), UnitTypes::Resource_Vespene_Geyser, lost.position);
            geyser.resources = lost.resources;
            geyser.initialResources = lost.resources;
            geyser.order = Orders::Nothing;
        }
        geysersToRestore_.clear();
    }

    HostBullet &HostGame::createBullet(int player, BulletType type, Position position)
    {
        // The bullet's id is its index in bullets_, as with units.
        HostBullet &b = bullets_.emplace_back(int(bullets_.size()));
        b.owner = player;
        b.type = type;
        b.position = position;
        return b;
    }

    void HostGame::addEvent(int viewer, const Event &event)
    {
        events_.at(std::size_t(viewer)).push_back(event);
    }

    void HostGame::addUnitEvent(EventType::Enum type, const HostUnit &unit)
    {
        // Goes to the viewers who can access the unit at this moment, each with its own view's
        // Unit pointer, so the event must be added while the unit is in the state it reports.
        for (int v = 0; v < playerCount(); ++v)
        {
            if (canAccess(v, unit) || (type == EventType::UnitDestroy && !unit.alive))
            {
                events_[std::size_t(v)].push_back(Event().setType(type).setUnit(unitView(v, unit)).setPosition(unit.position));
            }
        }
    }

    void HostGame::addPlayerLeft(int player)
    {
        // The mark is set before the events go out. The player who left gets no event about
        // itself.
        players_.at(std::size_t(player)).leftGame = true;
        for (int v = 0; v < playerCount(); ++v)
        {
            if (v != player) events_[std::size_t(v)].push_back(Event::PlayerLeft(playerView(v, player)));
        }
    }

    const std::list<Event> &HostGame::events(int viewer) const
    {
        return events_.at(std::size_t(viewer));
    }

    void HostGame::setCreep(TilePosition tile, bool creep)
    {
        // Tiles outside the map are ignored. No held answer or sight count depends on creep, so
        // nothing is marked out of date.
        if (map_.tileInside(tile.x, tile.y)) creep_[std::size_t(tile.y) * map_.width + tile.x] = creep ? 1 : 0;
    }

    void HostGame::revealTile(int player, TilePosition tile)
    {
        dropHeldAnswers();
        if (map_.tileInside(tile.x, tile.y))
        {
            // Revealed tiles are kept apart from the sight counts, so units coming and going do
            // not undo a reveal.
            revealed_.at(std::size_t(player))[std::size_t(tile.y) * map_.width + tile.x] = 1;
            explored_.at(std::size_t(player))[std::size_t(tile.y) * map_.width + tile.x] = 1;
            updateVisible(player, std::size_t(tile.y) * map_.width + tile.x);
        }
        visionDirty_ = true;
    }

    void HostGame::revealAll(int player)
    {
        dropHeldAnswers();
        std::fill(revealed_.at(std::size_t(player)).begin(), revealed_.at(std::size_t(player)).end(), 1);
        std::fill(explored_.at(std::size_t(player)).begin(), explored_.at(std::size_t(player)).end(), 1);
        for (std::size_t i = 0; i < revealed_[std::size_t(player)].size(); ++i) updateVisible(player, i);
        visionDirty_ = true;
    }

    void HostGame::unrevealAll(int player)
    {
        dropHeldAnswers();
        std::fill(revealed_.at(std::size_t(player)).begin(), revealed_.at(std::size_t(player)).end(), 0);
        // Tiles in sight of the player's units stay visible, as updateVisible still finds their
        // counts above 0. Explored marks stay as well.
        for (std::size_t i = 0; i < revealed_[std::size_t(player)].size(); ++i) updateVisible(player, i);
        visionDirty_ = true;
    }

    // ---- frames

    void HostGame::refresh()
    {
        dropHeldAnswers();
        // Positions, types and other fields may have been written directly during the frame step,
        // with nothing marked dirty, so sight is always checked again here.
        visionDirty_ = true;
        ensureVision();
        for (int v = 0; v < playerCount(); ++v)
        {
            auto &known = knownUnits_[std::size_t(v)];
            // Units added since the last refresh start as unknown, so one in view right away gets
            // its discover and show events.
            known.resize(units_.size(), false);
            auto &events = events_[std::size_t(v)];
            for (const HostUnit &u : units_)
            {
                const bool now = canAccess(v, u);
                // Events are sent only on a change from the last refresh: a unit that stays in
                // view for 100 frames brings one discover and one show.
                if (now == known[std::size_t(u.id)]) continue;
                known[std::size_t(u.id)] = now;
                Unit view = unitView(v, u);
                if (now)
                {
                    events.push_back(Event::UnitDiscover(view));
                    events.push_back(Event::UnitShow(view));
                }
                else if (u.alive)
                {
                    // Skipped for dead units, whose end is reported by killUnit instead.
                    events.push_back(Event::UnitHide(view));
                    events.push_back(Event::UnitEvade(view));
                }
            }
        }
    }

    void HostGame::advanceFrame()
    {
        // Cleared at the start rather than the end, so a frame's events and its dead units stay
        // readable until the next frame begins.
        for (auto &events : events_) events.clear();
        for (auto &died : diedThisFrame_) died.clear();
        if (!keepCommandHistory_) commands_.clear();
        ++frame_;
        // Runs with the new frame number, and before refresh, so that the sight and events of this
        // frame reflect what the step did.
        if (frameStep_) frameStep_(*this);
        restoreGeysers();
        refresh();
        keepCommandRoom();
    }

    // Keeps at least 4096 free entries at the start of a frame, so that many commands can be
    // recorded before the vector has to move. With 5000 used of 8192, 3192 are free, and it grows
    // to max(16384, 13192) = 16384. Clearing leaves the capacity as it is, so without a kept
    // history this reserves again only after an unusually busy frame.
    void HostGame::keepCommandRoom()
    {
        constexpr std::size_t room = 4096;
        if (commands_.capacity() - commands_.size() < room) commands_.reserve(std::max(2 * commands_.capacity(), commands_.size() + 2 * room));
    }

    void HostGame::advanceFrames(int count)
    {
        for (int i = 0; i < count; ++i) advanceFrame();
    }

    void HostGame::endGame(int winner)
    {
        over_ = true;
        for (int p = 0; p < playerCount(); ++p)
        {
            // A negative winner is a draw: no index matches it, and the defeated flag needs winner
            // >= 0, so both flags end up false for all players.
            players_[std::size_t(p)].victorious = p == winner;
            players_[std::size_t(p)].defeated = winner >= 0 && p != winner;
        }
    }

    // ---- vision and map state

    void HostGame::updateVisible(int player, std::size_t tile) const
    {
        // Has to follow each change of revealed_, and each time a sight count reaches or leaves 0,
        // or visible_ goes out of step. On a 128 by 128 map, viewer 1's tile 5 is entry 16384 + 5
        // = 16389.
        const std::size_t tiles = std::size_t(map_.width) * std::size_t(map_.height);
        visible_[std::size_t(player) * tiles + tile] = sightCounts_[std::size_t(player)][tile] != 0 || revealed_[std::size_t(player)][tile] != 0;
    }

    // Adds (+1) or takes away (-1) one unit's sight. The tiles touched depend on the stamp and the
    // map's heights alone, so taking away the stored stamp undoes exactly what adding it did.
    void HostGame::applySight(const SightStamp &stamp, int delta) const
    {
        const int w = map_.width;
        const int h = map_.height;
        auto &counts = sightCounts_[std::size_t(stamp.owner)];
        auto &seen = explored_[std::size_t(stamp.owner)];
        const long long range2 = (long long)stamp.range * stamp.range;
        // One tile more than the range divides into; the circle test below drops what is too far.
        // A range of 224 gives a reach of 8: a tile 7 away straight is 224 pixels off and counted,
        // while 5 and 5 diagonally gives 51200 against 50176 and is not.
        const int reach = stamp.range / 32 + 1;
        for (int ty = std::max(0, stamp.tileY - reach); ty <= std::min(h - 1, stamp.tileY + reach); ++ty)
        {
            for (int tx = std::max(0, stamp.tileX - reach); tx <= std::min(w - 1, stamp.tileX + reach); ++tx)
            {
                const long long dx = (tx - stamp.tileX) * 32, dy = (ty - stamp.tileY) * 32;
                if (dx * dx + dy * dy > range2) continue;
                // Ground units do not see up onto higher ground.
                if (stamp.level >= 0 && map_.groundHeight[std::size_t(ty) * w + tx] / 2 > stamp.level) continue;
                const std::size_t i = std::size_t(ty) * w + tx;
                counts[i] = std::uint16_t(counts[i] + delta);
                // Explored marks are set when sight is added and left alone when it is taken away.
                if (delta > 0) seen[i] = 1;
                // Only a count going from 0 to 1 or from 1 to 0 can change visibility; going from
                // 2 to 3 needs no update.
                if (counts[i] == (delta > 0 ? 1 : 0)) updateVisible(stamp.owner, i);
            }
        }
    }

    // Brings the sight counts up to date by comparing each unit's new stamp with the one last
    // applied, so units that stayed on their tile cost no tile work.
    void HostGame::computeVision() const
    {
        visionDirty_ = false;
        if (sightStamps_.size() < units_.size()) sightStamps_.resize(units_.size());
        for (const HostUnit &u : units_)
        {
            SightStamp stamp;
            // Dead, loaded and neutral units get an inactive stamp, which takes away whatever
            // sight they gave before.
            stamp.active = u.alive && u.owner < playerCount() && !u.isLoaded();
            if (stamp.active)
            {
                stamp.owner = u.owner;
                // Sight is centred on the tile, not the pixel, and clamped so that a unit past the
                // map's edge still indexes a tile.
                stamp.tileX = std::clamp(u.position.x / 32, 0, map_.width - 1);
                stamp.tileY = std::clamp(u.position.y / 32, 0, map_.height - 1);
                stamp.range = views_[std::size_t(u.owner)]->player(u.owner)->sightRange(u.type);
                // Halving puts two neighbouring heights on one level: 2 and 3 both give 1. Flyers
                // and lifted buildings get -1, which turns off the height test in applySight.
                stamp.level = (!u.type.isFlyer() && !u.lifted) ? map_.groundHeightAt(stamp.tileX, stamp.tileY) / 2 : -1;
            }
            SightStamp &old = sightStamps_[std::size_t(u.id)];
            if (old == stamp) continue;
            if (old.active) applySight(old, -1);
            if (stamp.active) applySight(stamp, +1);
            old = stamp;
        }
    }

    bool HostGame::hasCreep(int tileX, int tileY) const
    {
        return map_.tileInside(tileX, tileY) && creep_[std::size_t(tileY) * map_.width + tileX] != 0;
    }

    bool HostGame::hasPower(int player, int x, int y, UnitType type) const
    {
        // A valid type that needs no power passes anywhere, even off the map. UnitTypes::None asks
        // about the field itself and goes on to the Pylons.
        if (type.isValid() && type != UnitTypes::None && !type.requiresPsi()) return true;
        if (x < 0 || y < 0 || x >= map_.width * 32 || y >= map_.height * 32) return false;
        if (held_.depth > 0 && unsigned(player) < unsigned(players_.size())) return heldPower(player, x, y);
        for (const HostUnit &u : units_)
        {
            if (powers(u) && u.owner == player && inPsiField(x, y, u.position)) return true;
        }
        return false;
    }

    bool HostGame::heldPower(int player, int x, int y) const
    {
        if (!held_.pylonsReady) holdPylons();
        const auto &pylons = held_.pylons[std::size_t(player)];
        return std::any_of(pylons.begin(), pylons.end(), [&](Position pylon) { return inPsiField(x, y, pylon); });
    }

    void HostGame::holdPylons() const
    {
        // Collects all players' Pylons in one pass, since a single flag covers the lot. The lists
        // hold copies of the positions, good until the next dropHeldAnswers.
        held_.pylons.resize(players_.size());
        for (auto &pylons : held_.pylons) pylons.clear();
        for (const HostUnit &u : units_)
        {
            if (powers(u) && unsigned(u.owner) < unsigned(players_.size())) held_.pylons[std::size_t(u.owner)].push_back(u.position);
        }
        held_.pylonsReady = true;
    }

    bool HostGame::isBuildable(int tileX, int tileY, bool includeBuildings) const
    {
        if (!map_.isBuildable(tileX, tileY)) return false;
        // Without buildings the terrain alone decides.
        if (!includeBuildings) return true;
        // Placement searches ask this of many tiles: units too far from the tile for any footprint
        // to reach it are passed over before their type is read.
        static const auto [reachX, reachY] = [] {
            int w = 0, h = 0;
            for (const UnitType type : UnitTypes::allUnitTypes()) w = std::max(w, type.tileWidth()), h = std::max(h, type.tileHeight());
            return std::pair(w * 16, h * 16);
        }();
        // Rounding down to whole tiles can put a covered tile's centre up to 15 pixels beyond half
        // the footprint's width from the unit's position. The margin of 48 used below is larger,
        // so the shortcut passes over no unit that covers the tile.
        const int centreX = tileX * 32 + 16, centreY = tileY * 32 + 16;
        for (const HostUnit &u : units_)
        {
            if (!u.alive) continue;
            // (tilePosition() folds footprints over the map's top and left edges back onto it.)
            if (u.position.x >= reachX && u.position.y >= reachY &&
                (std::abs(centreX - u.position.x) >= reachX + 48 || std::abs(centreY - u.position.y) >= reachY + 48))
            {
                continue;
            }
            // Units that move about do not block here, whereas neutral units from the map's start
            // do. A lifted building leaves its tiles free.
            if (u.lifted || u.isLoaded() || !(u.type.isBuilding() || u.presentAtStart) || u.type.isFlyer()) continue;
            const TilePosition t = u.tilePosition();
            if (tileX >= t.x && tileX < t.x + u.type.tileWidth() && tileY >= t.y && tileY < t.y + u.type.tileHeight()) return false;
        }
        return true;
    }

    bool HostGame::canAccessOthers(int viewer, const HostUnit &unit) const
    {
        // No held byte means the answer has to be worked out now; otherwise the accessible bit
        // alone decides, as the byte also carries others.
        if (const std::uint8_t *held = heldAccess(viewer, unit)) return (*held & heldAccessible) != 0;
        return canAccessOthersNow(viewer, unit);
    }

    // Decides from the unit's state and the current tiles, without looking at held answers;
    // workOutAccess uses it to fill them.
    bool HostGame::canAccessOthersNow(int viewer, const HostUnit &unit) const
    {
        if (unit.isLoaded()) return false;
        if (unit.burrowed && !unit.detected) return false;
        // As in the game, the whole map's neutral units are readable on the first frame, so a
        // module can file every resource at start-up.
        if (frame_ == 0 && unit.owner == neutralPlayer()) return true;
        const TypeFacts &facts = typeFacts(unit.type);
        if (unit.presentAtStart || facts.building)
        {
            // Any visible tile of the footprint will do; the footprint is clipped to the map once.
            // (the footprint's top-left tile as tilePosition() finds it)
            const TilePosition t(std::abs(unit.position.x - facts.tileWidth * 16) / 32, std::abs(unit.position.y - facts.tileHeight * 16) / 32);
            // A footprint of width 0 still checks one tile, and one crossing the right or bottom
            // edge is cut off there, so the loops stay inside the array.
            const int right = std::min(map_.width, t.x + std::max(1, int(facts.tileWidth)));
            const int bottom = std::min(map_.height, t.y + std::max(1, int(facts.tileHeight)));
            // The tiles are read directly below, so they must be brought up to date first.
            ensureVision();
            const std::uint8_t *seen = &visible_[std::size_t(viewer) * std::size_t(map_.width) * std::size_t(map_.height)];
            for (int y = t.y; y < bottom; ++y)
            {
                for (int x = t.x; x < right; ++x)
                {
                    if (seen[std::size_t(y) * std::size_t(map_.width) + std::size_t(x)]) return true;
                }
            }
            return false;
        }
        // Everything else is seen by the one tile under its centre.
        return isVisible(viewer, unit.position.x / 32, unit.position.y / 32);
    }

    bool HostGame::canReadDataNow(int viewer, const HostUnit &unit) const
    {
        if (canAccess(viewer, unit)) return true;
        // The viewer index is checked before it is used on the lists of the dead, so an outside
        // viewer simply gets false.
        if (unit.alive || viewer < 0 || viewer >= playerCount()) return false;
        const auto &died = diedThisFrame_[std::size_t(viewer)];
        return std::find(died.begin(), died.end(), &unit) != died.end();
    }

    // ---- answers kept through a player's call

    void HostGame::beginPlayerCall()
    {
        // Calls may nest, and only the outermost one starts afresh. Each must be matched by an
        // endPlayerCall, or the depth stays above 0 and answers go on being held.
        if (held_.depth++ == 0) dropHeldAnswers();
    }

    void HostGame::endPlayerCall()
    {
        if (--held_.depth == 0) ++held_.count;
    }

    // Marks the held answers as out of date without working out new ones. Supply, Pylons and each
    // viewer's access bytes have their own flags and are filled again when next asked for, so
    // calling this often stays cheap.
    void HostGame::dropHeldAnswers() const
    {
        ++held_.count;
        held_.units = units_.size();
        held_.accessCleared.assign(std::size_t(viewerCount_), 0);
        held_.access.resize(std::size_t(viewerCount_));
        held_.supplyReady.assign(players_.size(), 0);
        held_.supplyUsed.resize(players_.size());
        held_.supplyTotal.resize(players_.size());
        held_.pylonsReady = false;
    }

    void HostGame::clearHeldAccess(int viewer) const
    {
        // A byte of 0 means not worked out yet. A worked-out "no" has the heldKnown bit set and
        // can be told apart from it.
        held_.access[std::size_t(viewer)].assign(held_.units, 0);
        held_.accessCleared[std::size_t(viewer)] = 1;
    }

    std::uint8_t HostGame::workOutAccess(int viewer, const HostUnit &unit) const
    {
        // The owner always has access to a living unit, loaded or not. Others depend on sight, and
        // an unseen living unit gets heldKnown alone.
        if (unit.alive && (unit.owner == viewer || canAccessOthersNow(viewer, unit))) return heldKnown | heldAccessible | heldReadable;
        // A unit destroyed this frame stays readable for the viewers its destroy event reached.
        const auto &died = diedThisFrame_[std::size_t(viewer)];
        const bool readable = !unit.alive && std::find(died.begin(), died.end(), &unit) != died.end();
        return readable ? heldKnown | heldReadable : heldKnown;
    }

    bool HostGame::isUnitVisible(int viewer, const HostUnit &unit) const
    {
        // Differs from access for the owner's own cargo: it can be read but is not visible while
        // loaded.
        if (unit.alive && unit.owner == viewer) return !unit.isLoaded();
        return canAccess(viewer, unit);
    }

    bool HostGame::isBulletVisible(int viewer, const HostBullet &bullet) const
    {
        if (!bullet.alive || viewer < 0 || viewer >= playerCount()) return false;
        // A player's own bullets are visible even over tiles the player cannot see.
        if (bullet.owner == viewer) return true;
        return isVisible(viewer, bullet.position.x / 32, bullet.position.y / 32);
    }

    bool HostGame::isPowered(const HostUnit &unit) const
    {
        if (!unit.type.requiresPsi()) return true;
        // The type is passed as None, as hasPower would otherwise answer by type; this way it
        // tests the field at the building's centre.
        return hasPower(unit.owner, unit.position.x, unit.position.y, UnitTypes::None);
    }

    // ---- commands

    bool HostGame::issueCommand(int player, HostUnit *unit, const HostCommand &command)
    {
        // Refused commands are recorded too, with their error. The unit may be null up to the
        // error test below: checkCommand requires that it exists, so past that test it is
        // dereferenced freely.
        const Error error = checkCommand(*this, player, unit, command);
        commands_.push_back(CommandRecord{frame_, player, unit, command, error == Errors::None, error});
        if (player >= 0 && player < playerCount()) lastErrors_[std::size_t(player)] = error;
        // The hook sees accepted and refused commands alike, before lastCommand and the rally
        // fields change, and gets a reference into commands_.
        if (commandHook_) commandHook_(commands_.back());
        if (error != Errors::None) return false;

        unit->lastCommand = command;
        unit->lastCommandFrame = frame_;
        // Of the accepted commands, the two rally kinds take effect right here. A rally point is
        // either a position or a unit, so setting one clears the other.
        if (command.type == UnitCommandTypes::Set_Rally_Position)
        {
            unit->rallyPosition = Position(command.x, command.y);
            unit->rallyUnit = nullptr;
        }
        else if (command.type == UnitCommandTypes::Set_Rally_Unit)
        {
            unit->rallyUnit = command.target;
            unit->rallyPosition = Positions::None;
        }
        return true;
    }

    Error HostGame::lastError(int player) const
    {
        return lastErrors_.at(std::size_t(player));
    }

    void HostGame::setLastError(int player, Error error) const
    {
        // Const because modules set the error through a const game; a player index without an
        // entry throws.
        lastErrors_.at(std::size_t(player)) = error;
    }
}
