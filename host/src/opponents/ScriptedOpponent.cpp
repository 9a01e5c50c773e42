/*
 * Turns a Plan into a playing AIModule and looks plans up by name for the host. On every fourth
 * frame the opponent takes a fresh list of its units and then works through economy, supply, build
 * order, army training, research and fighting, with later stages relying on what earlier ones
 * recorded. Building work goes through one placement routine, which searches for a spot and
 * remembers the chosen worker so that the mining code leaves it alone. Fighting runs in waves:
 * units collect at home until the army reaches a threshold, then attack until the recorded
 * attackers are dead, after which the threshold grows. Orders are repeated only after a delay or a
 * change of goal, because a unit may need many frames to carry one out.
 */
#include "host/Opponents.h"

#include "Plans.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <vector>

namespace host
{
    using namespace BWAPI;
    using opponents::Plan;
    using opponents::Site;
    using opponents::Step;

    namespace
    {
        // The frame timers below are checked only on decision frames, so their real resolution is
        // four frames.
        constexpr int thinkEvery = 4;     // frames between decisions
        // Also serves as the starting value of the order timers: set to minus this, an order
        // counts as overdue from frame 0.
        constexpr int retryFrames = 400;  // a building not started by then is ordered again
        constexpr int siteRetryFrames = 24;  // no site now: look again a second later, not every frame
        // In pixels, twelve tiles of 32; measured from our own buildings by threatAtHome and
        // reused nowhere for attack ranges.
        constexpr int defendRadius = 12 * 32;

        // A tile is 32 pixels, so half a tile is 16. A 4x3 building at tile (10, 20) has its
        // centre at (10*32 + 64, 20*32 + 48) = (384, 688).
        Position centreOf(TilePosition tile, UnitType type)
        {
            return Position(tile.x * 32 + type.tileWidth() * 16, tile.y * 32 + type.tileHeight() * 16);
        }

        // Plays a Plan from its own player's side, through the same interface as any module.
        class ScriptedOpponent final : public AIModule
        {
        public:
            // The plan becomes the opponent's own, while the game is held by reference and must
            // outlive it.
            ScriptedOpponent(Plan plan, Game &game) : plan_(std::move(plan)), g_(game) {}

            void onStart() override
            {
                // Fixed for the whole game: distances to home and building sites keep working from
                // this tile even if the depot there is lost.
                home_ = g_.self()->getStartLocation();
                for (TilePosition t : g_.getStartLocations())
                    if (t != home_) targets_.push_back(t);
                // Nearest first, since placeBuilding takes targets_.front() as the enemy for its
                // Forward, Front and EnemyMain sites, and attackTarget scouts the list in this
                // order.
                std::sort(targets_.begin(), targets_.end(), [&](TilePosition a, TilePosition b) {
                    return distance(a, home_) < distance(b, home_);
                });
                wave_ = plan_.firstWave;
            }

            void onFrame() override
            {
                // The work below, including the site search, is too heavy to repeat each frame,
                // and orders need time to show in the units' state anyway.
                if (g_.getFrameCount() % thinkEvery != 0) return;
                // Must come first: the helpers below read this snapshot instead of asking the game
                // again.
                units_ = g_.self()->getUnits();
                // Runs ahead of the passive check because mining is the one thing a passive plan
                // does.
                gatherWorkers();
                if (plan_.passive) return;
                trainWorkers();
                buildSupply();
                followBuildOrder();
                trainArmy();
                research();
                morphArmy();
                // Has to precede fight(), whose attackTarget() chooses from the buildings
                // remembered here.
                rememberEnemyBuildings();
                fight();
                // Comes after fight(), so a load order given here replaces an attack or move order
                // from the same pass.
                garrison();
                // Comes after fight() too, so that attacking_ is up to date when a laden Shuttle
                // decides whether to leave.
                drop();
            }

        private:
            // Distance in tiles along the longer axis, so the tiles at equal distance form a
            // square: (0, 0) to (5, 3) gives 5.
            static int distance(TilePosition a, TilePosition b) { return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y)); }

            Position homePosition() const { return centreOf(home_, g_.self()->getRace().getResourceDepot()); }

            // Unfinished units count unless completedOnly is set. followBuildOrder depends on
            // that: it notices a building as soon as construction starts.
            int count(UnitType type, bool completedOnly = false) const
            {
                int n = 0;
                for (Unit u : units_)
                {
                    if (u->getType() == type && (!completedOnly || u->isCompleted())) ++n;
                    // An egg or a morphing building or unit already counts as what it becomes.
                    if (!completedOnly && u->isMorphing() && u->getBuildType() == type && u->getType() != type) ++n;
                }
                return n;
            }

            // Looks at minerals and gas only; supply is not part of the check.
            bool affordable(UnitType type) const
            {
                return g_.self()->minerals() >= type.mineralPrice() && g_.self()->gas() >= type.gasPrice();
            }

            // Completed depots only: a base still under construction attracts no miners and trains
            // nothing until it is done.
            std::vector<Unit> depots() const
            {
                std::vector<Unit> result;
                for (Unit u : units_)
                    if (u->getType().isResourceDepot() && u->isCompleted()) result.push_back(u);
                return result;
            }

            // ---- economy

            Unit fieldFor(Unit worker)
            {
                // Workers per field, by field ID, rebuilt from fieldOf_ on each call so that it
                // cannot drift from the assignments.
                std::map<int, int> load;
                for (auto [w, f] : fieldOf_) ++load[f->getID()];
                Unit best = nullptr;
                long long bestScore = 0;
                const std::vector<Unit> ds = depots();
                for (Unit f : g_.getMinerals())
                {
                    // Stays huge when there is no completed depot, so the range check below
                    // rejects each field and the method returns null.
                    int nearDepot = 1 << 30;
                    for (Unit d : ds) nearDepot = std::min(nearDepot, d->getDistance(f));
                    if (nearDepot > 10 * 32) continue;
                    // Worker count outweighs the rest, then pixels from field to depot, then the
                    // worker's own distance in tiles. A free field 300 pixels from the depot and
                    // 10 tiles from the worker scores 30010; one with a single worker at 100
                    // pixels scores 110010, so the free one wins. The depot part stays at or below
                    // 32000 thanks to the range limit, so it cannot overtake one extra worker.
                    const long long score = (long long)load[f->getID()] * 100000 + nearDepot * 100 + worker->getDistance(f) / 32;
                    if (!best || score < bestScore)
                    {
                        best = f;
                        bestScore = score;
                    }
                }
                return best;
            }

            void gatherWorkers()
            {
                // Forget the dead, then give every idle worker a field (or the refinery when it needs hands).
                for (auto it = fieldOf_.begin(); it != fieldOf_.end();)
                {
                    // A pair goes when either side is gone. Otherwise dead workers would still
                    // weigh on a field in fieldFor, and mined-out fields would stay assigned.
                    if (!it->first->exists() || !it->second->exists()) it = fieldOf_.erase(it);
                    else ++it;
                }
                std::erase_if(gasWorkers_, [](Unit w) { return !w->exists(); });
                Unit refinery = nullptr;
                // With several completed refineries the last one in the list is used, and the gas
                // workers are sent to that one.
                for (Unit u : units_)
                    if (u->getType().isRefinery() && u->isCompleted()) refinery = u;
                for (Unit u : units_)
                {
                    // The builder is left out because a gather order would cancel its walk to the
                    // building site. followBuildOrder releases it once the step's building has
                    // started.
                    if (!u->getType().isWorker() || !u->isCompleted() || u == builder_) continue;
                    // In a worker rush the attackers belong to fight(); without this they would be
                    // pulled back to mining as soon as they fell idle.
                    if (plan_.workerRush && std::find(attackers_.begin(), attackers_.end(), u) != attackers_.end()) continue;
                    // Takes workers that are busy mining as well as idle ones, until the plan's
                    // number is reached. A worker carrying minerals is passed over so that it
                    // delivers them first.
                    if (refinery && int(gasWorkers_.size()) < plan_.gasWorkers && !u->isCarryingMinerals() &&
                        std::find(gasWorkers_.begin(), gasWorkers_.end(), u) == gasWorkers_.end())
                    {
                        if (u->gather(refinery))
                        {
                            // Gives up its mineral slot, so that fieldFor sees the field as less
                            // crowded.
                            fieldOf_.erase(u);
                            gasWorkers_.push_back(u);
                        }
                        continue;
                    }
                    // From here on only idle workers are touched; a fresh order each pass would
                    // interrupt their mining.
                    if (!u->isIdle()) continue;
                    // Cargo goes home before a new field is chosen. The worker is picked up again
                    // on a later pass, when it is idle with empty hands.
                    if (u->isCarryingMinerals() || u->isCarryingGas())
                    {
                        u->returnCargo();
                        continue;
                    }
                    if (std::find(gasWorkers_.begin(), gasWorkers_.end(), u) != gasWorkers_.end() && refinery)
                    {
                        u->gather(refinery);
                        continue;
                    }
                    // The old assignment is removed before fieldFor runs, or the worker would
                    // count against the very field it may be returning to.
                    fieldOf_.erase(u);
                    if (Unit f = fieldFor(u); f && u->gather(f)) fieldOf_[u] = f;
                }
            }

            // Eggs that will hatch into workers are included, so Zerg does not order more drones
            // than the cap while earlier ones are still hatching.
            int workers() const
            {
                int n = 0;
                for (Unit u : units_)
                    if (u->getType().isWorker() || (u->getType() == UnitTypes::Zerg_Egg && u->getBuildType().isWorker())) ++n;
                return n;
            }

            void trainWorkers()
            {
                const UnitType worker = g_.self()->getRace().getWorker();
                // The cap covers the whole player, not one base; a plan with a cap of 0 trains no
                // workers.
                if (workers() >= plan_.workerCap) return;
                for (Unit d : depots())
                {
                    if (d->isTraining() || !affordable(worker)) continue;
                    // One worker per decision: after a successful order the cap is checked again
                    // on the next pass with a fresh unit list. If a depot refuses, the next one is
                    // tried.
                    if (d->train(worker)) return;
                }
            }

            // ---- building

            int freeSupply() const { return g_.self()->supplyTotal() - g_.self()->supplyUsed(); }

            void buildSupply()
            {
                const Race race = g_.self()->getRace();
                const UnitType supply = race.getSupplyProvider();
                // 400 half-supply units are the game's limit of 200; more supply buildings would
                // add nothing.
                if (g_.self()->supplyTotal() >= 400) return;
                int producers = 0;
                for (Unit u : units_)
                    if (u->getType().isBuilding() && u->getType().canProduce() && u->isCompleted()) ++producers;
                // The reserve grows with the number of completed production buildings, because
                // each can use up supply while the next provider is being made. With three
                // producers the margin is 4 + 4*3 = 16 half-units, so a new provider is due once 8
                // supply or less is free.
                if (freeSupply() > 4 + 4 * producers) return;
                // The build order's own supply building (a proxy Pylon), due or on its way, comes first:
                // one built here would be taken for it when it starts.
                if (nextStep_ < plan_.build.size() && plan_.build[nextStep_].type == supply &&
                    (builder_ || g_.self()->supplyUsed() >= plan_.build[nextStep_].supply))
                    return;
                // One at a time: wait while a supply unit is on its way.
                for (Unit u : units_)
                {
                    // Catches a provider that already exists but is unfinished; the timer below
                    // covers the time before that, while the worker is still walking.
                    if (u->getType() == supply && !u->isCompleted()) return;
                    if (u->getType() == UnitTypes::Zerg_Egg && u->getBuildType() == supply) return;
                }
                // Without this wait, a second worker would be sent while the first is still on its
                // way and no unfinished provider can be seen yet.
                if (g_.getFrameCount() - supplyOrderFrame_ < retryFrames) return;
                if (!affordable(supply)) return;
                if (race == Races::Zerg)
                {
                    // Overlords come from larvae through a depot's train order, so no worker and
                    // no site are needed.
                    for (Unit d : depots())
                        if (d->train(supply))
                        {
                            supplyOrderFrame_ = g_.getFrameCount();
                            return;
                        }
                    return;
                }
                // The timer starts only when a worker took the order; a failed search may be
                // repeated on the next decision.
                if (placeBuilding(supply, Site::Home)) supplyOrderFrame_ = g_.getFrameCount();
            }

            void followBuildOrder()
            {
                // Steps run strictly in order, one at a time: a step that cannot be paid for or
                // placed holds back those after it.
                if (nextStep_ >= plan_.build.size()) return;
                const Step &step = plan_.build[nextStep_];
                // The baseline is how many of this type exist before the step. For a second
                // Gateway it is 1, and the step counts as done when the count reaches 2.
                if (builtBefore_ < 0) builtBefore_ = count(step.type);
                if (count(step.type) > builtBefore_)
                {
                    // Started: on to the next step.
                    ++nextStep_;
                    // The new baseline is taken at once, so that a building appearing between this
                    // pass and the next still completes the new step.
                    builtBefore_ = nextStep_ < plan_.build.size() ? count(plan_.build[nextStep_].type) : 0;
                    // Puts the last order far enough back that the next step may be ordered
                    // without waiting.
                    stepOrderFrame_ = -retryFrames;
                    // Hands the worker back to gatherWorkers, which gives it a field once it is
                    // idle.
                    builder_ = nullptr;
                    return;
                }
                if (g_.self()->supplyUsed() < step.supply || !affordable(step.type)) return;
                // An order was given recently and may still be under way. If nothing has started
                // after the delay, because the worker died for example, the step is ordered again.
                if (g_.getFrameCount() - stepOrderFrame_ < retryFrames) return;
                // An add-on is made by its parent building, so it needs no worker and no site
                // search. The parent must be complete, idle and without an add-on.
                if (step.type.isAddon())
                {
                    for (Unit u : units_)
                        if (u->getType() == step.type.whatBuilds().first && u->isCompleted() && !u->getAddon() && !u->isTraining() &&
                            u->issueCommand(UnitCommand(u, UnitCommandTypes::Build_Addon, nullptr, 0, 0, step.type.getID())))
                        {
                            stepOrderFrame_ = g_.getFrameCount();
                            return;
                        }
                    return;
                }
                // Zerg buildings made from others (colonies, Lair, Hive) are morphed, not placed.
                const UnitType from = step.type.whatBuilds().first;
                // Drones are not buildings, so ordinary Zerg structures fall through to placement
                // while a Lair, made from a Hatchery, is handled here.
                if (step.type.getRace() == Races::Zerg && from.isBuilding())
                {
                    for (Unit u : units_)
                        if (u->getType() == from && u->isCompleted() && !u->isMorphing() &&
                            u->issueCommand(UnitCommand(u, UnitCommandTypes::Morph, nullptr, 0, 0, step.type.getID())))
                        {
                            stepOrderFrame_ = g_.getFrameCount();
                            return;
                        }
                    return;
                }
                if (placeBuilding(step.type, step.site)) stepOrderFrame_ = g_.getFrameCount();
                else stepOrderFrame_ = g_.getFrameCount() - retryFrames + siteRetryFrames;
            }

            // Returns the closest worker that is free to build, or null. Workers with cargo and
            // gas workers are passed over, so income is not interrupted; callers must handle null.
            Unit pickBuilder(Position near)
            {
                Unit best = nullptr;
                for (Unit u : units_)
                {
                    if (!u->getType().isWorker() || !u->isCompleted() || u->isCarryingMinerals() || u->isCarryingGas() || u->isConstructing()) continue;
                    // A worker still on its way to an earlier site keeps that job.
                    if (u->getBuildType() != UnitTypes::None) continue;
                    if (std::find(gasWorkers_.begin(), gasWorkers_.end(), u) != gasWorkers_.end()) continue;
                    if (!best || u->getDistance(near) < best->getDistance(near)) best = u;
                }
                return best;
            }

            // What a site search reads of the game, asked once a tile: the game does not change
            // while the search runs, and a search looks at thousands of overlapping spots.
            class SiteFacts
            {
            public:
                explicit SiteFacts(const Game &game)
                    : g_(game), staticMinerals_(game.getStaticMinerals()), staticGeysers_(game.getStaticGeysers()),
                      width_(game.mapWidth()), height_(game.mapHeight()), buildable_(std::size_t(width_) * std::size_t(height_) * 2, -1)
                {
                }

                bool isBuildable(int x, int y, bool includeBuildings) const
                {
                    // fits() also looks at the ring around a building, so coordinates may lie just
                    // off the map. Those go straight to the game, as they have no slot in the
                    // table.
                    if (x < 0 || y < 0 || x >= width_ || y >= height_) return g_.isBuildable(x, y, includeBuildings);
                    // Two slots per tile, row by row: the first ignores buildings, the second
                    // counts them. On a map 128 wide, tile (3, 2) with buildings is slot (2*128 +
                    // 3)*2 + 1 = 519.
                    std::int8_t &known = buildable_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 2 + (includeBuildings ? 1 : 0)];
                    if (known < 0) known = g_.isBuildable(x, y, includeBuildings) ? 1 : 0;
                    return known != 0;
                }
                const Unitset &staticMinerals() const { return staticMinerals_; }
                const Unitset &staticGeysers() const { return staticGeysers_; }

            private:
                // Make a new object for each search: the answers are not refreshed, so one kept
                // across frames would miss new buildings.
                const Game &g_;
                Unitset staticMinerals_, staticGeysers_;
                int width_, height_;
                // Mutable because the const isBuildable fills it in as questions come.
                mutable std::vector<std::int8_t> buildable_; // per tile, without and with buildings: -1 not asked yet
            };

            bool fits(const SiteFacts &site, UnitType type, TilePosition t, bool keepLanes) const
            {
                // The loops cover the footprint plus one tile on each side. For a 4x3 building at
                // (10, 20) that is x 9 to 14 and y 19 to 23, of which 10 to 13 and 20 to 22 are
                // inside. Footprint tiles must be buildable; ring tiles matter only when keepLanes
                // is set, and then only if a building occupies them, so cliffs do not count.
                for (int y = t.y - 1; y <= t.y + type.tileHeight(); ++y)
                {
                    for (int x = t.x - 1; x <= t.x + type.tileWidth(); ++x)
                    {
                        const bool inside = x >= t.x && x < t.x + type.tileWidth() && y >= t.y && y < t.y + type.tileHeight();
                        if (inside)
                        {
                            if (!site.isBuildable(x, y, true)) return false;
                            if (type.requiresCreep() && !g_.hasCreep(x, y)) return false;
                        }
                        // Keep a free lane around every building so nothing gets walled in.
                        else if (keepLanes && site.isBuildable(x, y, false) && !site.isBuildable(x, y, true)) return false;
                    }
                }
                const Position c = centreOf(t, type);
                // Psi is checked at the centre in pixels, because power depends on the building's
                // centre and not on its corner tile.
                if (type.requiresPsi() && !g_.hasPowerPrecise(c.x, c.y, type)) return false;
                // A depot keeps three tiles from every resource, as the game demands.
                if (type.isResourceDepot())
                {
                    auto tooClose = [&](Unit r) {
                        // Static resources out of sight are known by their initial data.
                        const TilePosition rt = r->getInitialTilePosition();
                        const UnitType rtype = r->getInitialType();
                        // Tests the depot against the resource's rectangle widened by three tiles.
                        // A field two tiles wide at x = 20 rules out a four-tile-wide depot at x
                        // 14 to 24 if the rows clash as well; at 13 or 25 exactly three tiles stay
                        // free.
                        return t.x < rt.x + rtype.tileWidth() + 3 && rt.x - 3 < t.x + type.tileWidth() && t.y < rt.y + rtype.tileHeight() + 3 &&
                               rt.y - 3 < t.y + type.tileHeight();
                    };
                    for (Unit r : site.staticMinerals())
                        if (tooClose(r)) return false;
                    for (Unit r : site.staticGeysers())
                        if (tooClose(r)) return false;
                }
                // Away from the mineral line.
                for (Unit m : site.staticMinerals())
                    if (m->getInitialPosition().getApproxDistance(c) < 4 * 32 + 16 && !type.isResourceDepot()) return false;
                return true;
            }

            TilePosition expansionSpot() const
            {
                // The mineral field nearest home that no depot serves marks the next base.
                Unit field = nullptr;
                for (Unit m : g_.getStaticMinerals())
                {
                    const int d = m->getInitialPosition().getApproxDistance(homePosition());
                    // Fields within 384 pixels of home are taken as the home base's own.
                    if (d < 12 * 32) continue;
                    if (!field || d < field->getInitialPosition().getApproxDistance(homePosition())) field = m;
                }
                // This is the field's own tile, not a depot site. placeBuilding searches outwards
                // from it, and the three-tile rule in fits() pushes the depot clear of the
                // resources.
                return field ? field->getInitialTilePosition() : TilePositions::None;
            }

            // Returns true once a worker has accepted the order, which does not mean that the
            // building has started. On success builder_ holds that worker; on false no order is
            // under way from this call.
            bool placeBuilding(UnitType type, Site site)
            {
                // Also stands for the sites that depend on an enemy when no other start location
                // is known.
                TilePosition origin = home_;
                if (site == Site::Geyser)
                {
                    Unit geyser = nullptr;
                    for (Unit u : g_.getGeysers())
                        if (!geyser || u->getDistance(homePosition()) < geyser->getDistance(homePosition())) geyser = u;
                    if (!geyser) return false;
                    Unit worker = pickBuilder(geyser->getPosition());
                    // A refinery has exactly one possible place, so there is no search and a
                    // refusal ends the attempt.
                    if (!worker || !worker->build(type, geyser->getTilePosition())) return false;
                    builder_ = worker;
                    return true;
                }
                if (site == Site::Expansion)
                {
                    origin = expansionSpot();
                    if (origin == TilePositions::None) return false;
                }
                if (site == Site::Forward && !targets_.empty())
                {
                    const TilePosition e = targets_.front();
                    // Integer arithmetic on tiles: with home (10, 10) and enemy (100, 40) the
                    // origin is (10 + 60, 10 + 20) = (70, 30).
                    origin = TilePosition(home_.x + (e.x - home_.x) * 2 / 3, home_.y + (e.y - home_.y) * 2 / 3);
                }
                if (site == Site::EnemyMain && !targets_.empty())
                {
                    // Between the enemy's depot and its way out, within a cannon's reach of the depot.
                    const TilePosition e = targets_.front();
                    // A twelfth of the way back from the enemy towards home, rounded towards the
                    // enemy. With enemy (100, 40) and home (10, 10) this is (100 - 7, 40 - 2) =
                    // (93, 38).
                    origin = TilePosition(e.x + (home_.x - e.x) / 12, e.y + (home_.y - e.y) / 12);
                }
                if (site == Site::Front && !targets_.empty())
                {
                    const TilePosition e = targets_.front();
                    origin = TilePosition(home_.x + (e.x - home_.x) / 6, home_.y + (e.y - home_.y) / 6);
                }
                // Spiral outwards from the origin; the game has the last word on each spot.
                std::vector<TilePosition> spots;
                // Ring r keeps the tiles whose longer-axis distance is exactly r, so nearer spots
                // come first and none repeats. Rings 0 to 24 make a square of 49 by 49, or 2401
                // spots.
                for (int r = 0; r <= 24; ++r)
                    for (int y = origin.y - r; y <= origin.y + r; ++y)
                        for (int x = origin.x - r; x <= origin.x + r; ++x)
                            if (std::max(std::abs(x - origin.x), std::abs(y - origin.y)) == r) spots.push_back(TilePosition(x, y));
                // Ground heights come in pairs, an even value for plain ground and the next odd
                // one for doodads on the same level; halving treats both alike.
                const int level = g_.getGroundHeight(origin.x, origin.y) / 2;
                // Shared by both passes below, so the second, tighter pass reuses the tile answers
                // of the first.
                const SiteFacts facts(g_);
                // Lanes between buildings where there is room; packed tight where there is not.
                for (bool keepLanes : {true, false})
                {
                    int tries = 0;
                    for (TilePosition t : spots)
                    {
                        // Same ground level as the origin: a plateau next door may have no way up.
                        if (g_.getGroundHeight(t.x, t.y) / 2 != level || !fits(facts, type, t, keepLanes)) continue;
                        Unit worker = pickBuilder(centreOf(t, type));
                        // Position affects only which worker is preferred, not whether one
                        // qualifies, so another spot would fare no better.
                        if (!worker) return false;
                        if (worker->build(type, t))
                        {
                            builder_ = worker;
                            // Frees its place at the mineral field for the time it is away
                            // building.
                            fieldOf_.erase(worker);
                            return true;
                        }
                        // Counts spots that passed fits() but were refused by the game. The 13th
                        // refusal ends this pass, which limits wasted orders when the reason is
                        // not the spot itself.
                        if (++tries > 12) break;
                    }
                }
                return false;
            }

            // ---- army

            bool isArmy(Unit u) const
            {
                // Units inside a Bunker or Shuttle drop out, so they neither count towards the
                // wave size nor receive orders from fight(). Workers qualify only in a worker-rush
                // plan.
                const UnitType t = u->getType();
                return u->isCompleted() && !u->isLoaded() && t.canAttack() && (!t.isWorker() || plan_.workerRush) && !t.isBuilding() &&
                       t != UnitTypes::Zerg_Larva;
            }

            // Carriers and Reavers keep their hangars full.
            void fillHangars()
            {
                for (Unit u : units_)
                {
                    // One Interceptor or Scarab at a time: while it is being made, the unit is
                    // skipped.
                    if (!u->isCompleted() || u->isTraining()) continue;
                    const UnitType t = u->getType();
                    if (t == UnitTypes::Protoss_Carrier)
                    {
                        const int capacity = g_.self()->getUpgradeLevel(UpgradeTypes::Carrier_Capacity) > 0 ? 8 : 4;
                        if (u->getInterceptorCount() < capacity && affordable(UnitTypes::Protoss_Interceptor)) u->train(UnitTypes::Protoss_Interceptor);
                    }
                    else if (t == UnitTypes::Protoss_Reaver)
                    {
                        const int capacity = g_.self()->getUpgradeLevel(UpgradeTypes::Reaver_Capacity) > 0 ? 10 : 5;
                        if (u->getScarabCount() < capacity && affordable(UnitTypes::Protoss_Scarab)) u->train(UnitTypes::Protoss_Scarab);
                    }
                }
            }

            void trainArmy()
            {
                // Ahead of the early return and of new units, so that existing Carriers and
                // Reavers get first call on the minerals.
                fillHangars();
                if (plan_.army.empty()) return;
                for (Unit u : units_)
                {
                    const UnitType t = u->getType();
                    if (!t.isBuilding() || !u->isCompleted() || u->isTraining()) continue;
                    const bool larvae = t.producesLarva();
                    if (!larvae && !t.canProduce()) continue;
                    // While drones are short, army training skips alternate decisions: frames 0, 8
                    // and 16 are left to trainWorkers, and 4, 12 and 20 are open to both.
                    if (larvae && workers() < plan_.workerCap && (g_.getFrameCount() / thinkEvery) % 2 == 0) continue; // share larvae with drones
                    for (std::size_t k = 0; k < plan_.army.size(); ++k)
                    {
                        // Starts at the shared rotation point and wraps round. With three types
                        // and nextArmy_ at 1, the order tried is 1, 2, 0.
                        const UnitType want = plan_.army[(nextArmy_ + k) % plan_.army.size()];
                        const UnitType producer = want.whatBuilds().first;
                        // Larva-born units name the Larva as their producer, not the Hatchery,
                        // hence the second test.
                        if (producer != t && !(larvae && producer == UnitTypes::Zerg_Larva)) continue;
                        // Moves on to the next type instead of saving up, so a cheaper unit may be
                        // trained ahead of its turn.
                        if (!affordable(want)) continue;
                        if (want.spaceProvided() > 0 && count(want) >= 1) continue; // one transport is enough
                        if (u->train(want))
                        {
                            // Continues after the type just ordered, not after the one that was
                            // due. If k is 1 with nextArmy_ at 1 and three types, the next is (1 +
                            // 1 + 1) % 3 = 0.
                            nextArmy_ = (nextArmy_ + k + 1) % plan_.army.size();
                            break;
                        }
                    }
                }
            }

            void research()
            {
                for (TechType tech : plan_.research)
                {
                    if (g_.self()->hasResearched(tech) || g_.self()->isResearching(tech)) continue;
                    // Returning, not continuing, keeps a cheaper technology later in the list from
                    // going ahead. A technology already in progress is passed over above, so the
                    // next may start beside it in another building.
                    if (g_.self()->minerals() < tech.mineralPrice() || g_.self()->gas() < tech.gasPrice()) return;
                    for (Unit u : units_)
                        if (u->getType() == tech.whatResearches() && u->isCompleted() && !u->isResearching() && !u->isUpgrading() && u->research(tech)) return;
                    return; // in turn: the next waits for this one
                }
            }

            // Army units waiting at home are morphed into what the plan wants of them.
            void morphArmy()
            {
                for (UnitType want : plan_.morphs)
                {
                    const UnitType from = want.whatBuilds().first;
                    for (Unit u : units_)
                    {
                        if (u->getType() != from || !u->isCompleted() || u->isMorphing() || !affordable(want)) continue;
                        // Units in the current wave are left alone, since a morph would stop them
                        // on the way.
                        if (std::find(attackers_.begin(), attackers_.end(), u) != attackers_.end()) continue;
                        u->issueCommand(UnitCommand(u, UnitCommandTypes::Morph, nullptr, 0, 0, want.getID()));
                    }
                }
            }

            bool enemyNear(Unit u, int range) const
            {
                // Range is in pixels. Flyers are ignored because the callers use this for ground
                // matters: sieging, burrowing, mines and Reaver pickup.
                for (Player p : g_.enemies())
                    for (Unit e : p->getUnits())
                        if (!e->getType().isFlyer() && u->getDistance(e) <= range) return true;
                return false;
            }

            // The nearest enemy the unit can hit on the ground, workers first; null when none is in sight.
            Unit nearestEnemy(Unit u) const
            {
                Unit best = nullptr;
                // Non-workers get 1<<20 added, more than the distances on a map. A worker at 2000
                // pixels ranks 2000 and a soldier at 50 ranks 1048626, so the worker is chosen.
                auto rank = [&](Unit e) { return (e->getType().isWorker() ? 0 : 1 << 20) + u->getDistance(e); };
                for (Player p : g_.enemies())
                    for (Unit e : p->getUnits())
                        if (e->exists() && !e->getType().isFlyer() && (!best || rank(e) < rank(best))) best = e;
                return best;
            }

            // Infantry not in an attack wait in a Bunker with room.
            void garrison()
            {
                for (Unit bunker : units_)
                {
                    if (bunker->getType() != UnitTypes::Terran_Bunker || !bunker->isCompleted()) continue;
                    // Infantry already inside leave fewer of the four places; orders accepted in
                    // this pass are subtracted as they are given.
                    int room = 4 - int(bunker->getLoadedUnits().size());
                    for (Unit u : units_)
                    {
                        if (room <= 0) break;
                        // A space of 1 selects infantry and keeps out vehicles, which a Bunker
                        // cannot hold.
                        if (!isArmy(u) || u->getType().getRace() != Races::Terran || u->getType().spaceRequired() != 1) continue;
                        if (u->getOrder() == Orders::EnterTransport || u->getDistance(bunker) > 12 * 32) continue;
                        if (u->load(bunker)) --room;
                    }
                }
            }

            // A Shuttle takes a Reaver to the target and drops it there; empty, it comes home.
            void drop()
            {
                for (Unit shuttle : units_)
                {
                    if (shuttle->getType() != UnitTypes::Protoss_Shuttle || !shuttle->isCompleted()) continue;
                    // Leaves a Shuttle alone while it is fetching or unloading, as a new order
                    // would cut that short.
                    if (shuttle->getOrder() == Orders::MoveUnload || shuttle->getOrder() == Orders::Unload ||
                        shuttle->getOrder() == Orders::PickupTransport)
                        continue;
                    if (shuttle->getLoadedUnits().empty())
                    {
                        // Takes the first Reaver that is armed, near home, clear of ground enemies
                        // and not already boarding.
                        for (Unit u : units_)
                            if (u->getType() == UnitTypes::Protoss_Reaver && u->isCompleted() && !u->isLoaded() && u->getScarabCount() > 0 &&
                                u->getDistance(homePosition()) < 10 * 32 && !enemyNear(u, 8 * 32) && u->getOrder() != Orders::EnterTransport)
                            {
                                shuttle->load(u);
                                break;
                            }
                        if (shuttle->isIdle() && shuttle->getDistance(homePosition()) > 8 * 32) shuttle->move(homePosition());
                    }
                    else if (attacking_)
                    {
                        // A laden Shuttle waits at home until a wave is under way, then flies to
                        // the same target as the army.
                        shuttle->unloadAll(attackTarget());
                    }
                }
            }

            void rememberEnemyBuildings()
            {
                for (Player p : g_.enemies())
                    for (Unit u : p->getUnits())
                        if (u->getType().isBuilding()) enemyBuildings_[u->getID()] = {u, u->getPosition()};
                // A remembered building is gone once its place is in sight without it.
                for (auto it = enemyBuildings_.begin(); it != enemyBuildings_.end();)
                {
                    // Copied out of the map entry, so the values stay usable whatever happens to
                    // the entry.
                    const auto [u, at] = it->second;
                    // A building in the fog does not exist for us either, so its absence means
                    // something only when its tile is visible. One destroyed out of sight stays
                    // listed until we look there.
                    if (!u->exists() && g_.isVisible(at.x / 32, at.y / 32)) it = enemyBuildings_.erase(it);
                    else ++it;
                }
            }

            Unit threatAtHome() const
            {
                for (Player p : g_.enemies())
                {
                    for (Unit e : p->getUnits())
                    {
                        // Unarmed buildings are no threat, but an armed one such as a cannon near
                        // our base is. Flyers count here, unlike in enemyNear.
                        if (e->getType().isBuilding() && !e->getType().canAttack()) continue;
                        // Measured from our own buildings wherever they stand, expansions and
                        // forward ones included. The first match is returned, not the nearest.
                        for (Unit own : units_)
                            if (own->getType().isBuilding() && own->getDistance(e) < defendRadius) return e;
                    }
                }
                return nullptr;
            }

            Position attackTarget()
            {
                Position nearest = Positions::None;
                // Nearest to home rather than to the army, so that units spread over the map share
                // one target.
                for (const auto &[id, known] : enemyBuildings_)
                    if (nearest == Positions::None || known.second.getApproxDistance(homePosition()) < nearest.getApproxDistance(homePosition())) nearest = known.second;
                if (nearest != Positions::None) return nearest;
                // Nothing known: search the start locations in turn, then every base.
                while (targetIndex_ < targets_.size())
                {
                    const TilePosition t = targets_[targetIndex_];
                    // A start location stays the target until it is in sight. With no building
                    // remembered by then, the index moves on and does not return to it.
                    if (!g_.isExplored(t.x + 1, t.y + 1) || !g_.isVisible(t.x + 1, t.y + 1)) return centreOf(t, UnitTypes::Protoss_Nexus);
                    ++targetIndex_;
                }
                const auto minerals = g_.getStaticMinerals();
                if (minerals.empty()) return homePosition();
                // Shifts to another field every 2000 frames, so hidden bases are found in time. At
                // frame 14000 with five fields this is 7 % 5 = 2.
                return minerals[std::size_t(g_.getFrameCount() / 2000) % minerals.size()]->getInitialPosition();
            }

            void fight()
            {
                std::vector<Unit> army;
                for (Unit u : units_)
                    if (isArmy(u)) army.push_back(u);
                // Must precede the checks below: a wave ends when this leaves the list empty.
                std::erase_if(attackers_, [](Unit u) { return !u->exists(); });
                if (!attacking_ && int(army.size()) >= wave_)
                {
                    attacking_ = true;
                    // A copy of the army at launch; units made later stay at home unless the plan
                    // reinforces.
                    attackers_ = army;
                }
                if (attacking_ && attackers_.empty())
                {
                    attacking_ = false;
                    // A first wave of 12 with a growth of 6 gives thresholds of 12, 18, 24 and so
                    // on.
                    wave_ += plan_.waveGrowth;
                }
                // Kept after the empty check: filled in earlier, fresh units at home would hide
                // the loss of the wave and the threshold would not grow.
                if (attacking_ && plan_.reinforce) attackers_ = army;

                // Worked out once for the whole army, as the call may advance the search through
                // the start locations.
                const Position target = attacking_ ? attackTarget() : Positions::None;
                Unit threat = threatAtHome();
                for (Unit u : army)
                {
                    // A Lurker digs in when enemies come near and comes out to move on.
                    if (u->getType() == UnitTypes::Zerg_Lurker)
                    {
                        const bool near = enemyNear(u, 6 * 32);
                        if (near && !u->isBurrowed() && u->getOrder() != Orders::Burrowing)
                        {
                            u->issueCommand(UnitCommand(u, UnitCommandTypes::Burrow, nullptr, 0, 0, 0));
                            continue;
                        }
                        // A burrowed Lurker cannot move, so it gets no goal in this pass; it
                        // follows the army again once it is up.
                        if (u->isBurrowed())
                        {
                            if (!near) u->issueCommand(UnitCommand(u, UnitCommandTypes::Unburrow, nullptr, 0, 0, 0));
                            continue;
                        }
                    }
                    // Tanks siege with enemies in reach and pack up without; Vultures mine their way.
                    if (u->getType() == UnitTypes::Terran_Siege_Tank_Tank_Mode && g_.self()->hasResearched(TechTypes::Tank_Siege_Mode) &&
                        enemyNear(u, 11 * 32) && u->getOrder() != Orders::Sieging)
                    {
                        // Sieging starts at 11 tiles but ends only beyond 13. An enemy 12 tiles
                        // away changes nothing, which stops the tank from switching back and forth
                        // at the edge.
                        u->issueCommand(UnitCommand(u, UnitCommandTypes::Siege, nullptr, 0, 0, 0));
                        continue;
                    }
                    if (u->getType() == UnitTypes::Terran_Siege_Tank_Siege_Mode)
                    {
                        if (!enemyNear(u, 13 * 32) && u->getOrder() != Orders::Unsieging) u->issueCommand(UnitCommand(u, UnitCommandTypes::Unsiege, nullptr, 0, 0, 0));
                        continue;
                    }
                    if (u->getType() == UnitTypes::Terran_Vulture && u->getSpiderMineCount() > 0 && u->getOrder() != Orders::PlaceMine &&
                        enemyNear(u, 8 * 32))
                    {
                        // The mine goes where the Vulture stands, so it need not drive closer to
                        // the enemy.
                        u->useTech(TechTypes::Spider_Mines, u->getPosition());
                        continue;
                    }
                    const bool attacker = std::find(attackers_.begin(), attackers_.end(), u) != attackers_.end();
                    // Workers fight only what they are sent at: each goes for the nearest enemy in sight.
                    if (attacker && u->getType().isWorker())
                    {
                        // A worker already attacking keeps its prey even if a better one appears,
                        // so its blows are not interrupted.
                        if (Unit prey = nearestEnemy(u); prey && u->getOrder() != Orders::AttackUnit) u->attack(prey);
                        else if (!prey && u->isIdle()) u->move(target);
                        continue;
                    }
                    // Attackers keep to the wave's target even when home is threatened; the others
                    // defend, or have no goal when there is no threat.
                    Position goal = attacker ? target : (threat ? threat->getPosition() : Positions::None);
                    if (goal == Positions::None)
                    {
                        // Wait near home for the wave.
                        if (u->isIdle() && u->getDistance(homePosition()) > 8 * 32) u->attack(homePosition());
                        continue;
                    }
                    // Lets a unit finish the enemy it is fighting before it follows a new goal.
                    if (u->getOrder() == Orders::AttackUnit) continue;
                    const auto last = lastGoal_.find(u);
                    // The same goal is not ordered twice: a threat that moved from (1000, 1000) to
                    // (1030, 1000) is under 64 pixels away, so the unit carries on. An idle unit
                    // is ordered regardless.
                    if (last != lastGoal_.end() && last->second.getApproxDistance(goal) < 64 && !u->isIdle()) continue;
                    if (u->attack(goal)) lastGoal_[u] = goal;
                }
            }

            Plan plan_;
            Game &g_;
            Unitset units_;
            TilePosition home_;
            std::vector<TilePosition> targets_;
            std::size_t targetIndex_ = 0;
            // Worker to mineral field. Gas workers and workers sent to a searched site are taken
            // out of it.
            std::map<Unit, Unit> fieldOf_;
            std::vector<Unit> gasWorkers_;
            Unit builder_ = nullptr;
            std::size_t nextStep_ = 0;
            // -1 means that no baseline has been taken yet, which holds until followBuildOrder
            // first runs.
            int builtBefore_ = -1;
            int stepOrderFrame_ = -retryFrames;
            int supplyOrderFrame_ = -retryFrames;
            std::size_t nextArmy_ = 0;
            // Keyed by unit ID, with the last position seen, because the position is still needed
            // when the building is out of sight.
            std::map<int, std::pair<Unit, Position>> enemyBuildings_;
            std::vector<Unit> attackers_;
            std::map<Unit, Position> lastGoal_;
            bool attacking_ = false;
            // The army size needed for the next attack; set from the plan in onStart and raised
            // when a wave ends.
            int wave_ = 0;
        };
    }

    namespace
    {
        // Opponent names are compared without regard to case, like map names.
        bool sameName(const std::string &a, const std::string &b)
        {
            // Giving both ends makes names of different length unequal. The characters are taken
            // as unsigned because std::tolower is undefined for negative values other than EOF.
            return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                              [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
        }
    }

    std::vector<std::string> opponentNames()
    {
        std::vector<std::string> names;
        for (const Plan &p : opponents::allPlans()) names.push_back(p.name);
        return names;
    }

    bool isOpponentName(const std::string &name)
    {
        for (const std::string &known : opponentNames())
            if (sameName(known, name)) return true;
        return false;
    }

    Race opponentRace(const std::string &name)
    {
        for (const Plan &p : opponents::allPlans())
            if (sameName(p.name, name)) return p.race;
        // An unknown name gives None here, whereas makeOpponent throws.
        return Races::None;
    }

    std::unique_ptr<AIModule> makeOpponent(const std::string &name, Game &game)
    {
        for (Plan &p : opponents::allPlans())
            if (sameName(p.name, name)) return std::make_unique<ScriptedOpponent>(std::move(p), game);
        throw std::invalid_argument("no opponent called '" + name + "'");
    }
}
