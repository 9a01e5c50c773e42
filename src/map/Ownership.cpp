// Base ownership, start locations' naturals and chokes, and expansion rankings.
#include "map/Map.h"

#include "map/PathFinding.h"
#include "map/RegistryView.h"
#include "map/Walkability.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitType.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <climits>

namespace Map
{
    namespace
    {
        BWAPI::Game &game() { return *BWAPI::BroodwarPtr; }

        // Mode 1 uses both points as given, so a centre outside every area still gets a route
        // through the chokes, not the straight-line fallback. Callers must handle -1, which means
        // no ground route.
        int probeDistance(BWAPI::Position a, BWAPI::Position b)
        {
            return PathFinding::getGroundDistance(1, a.x, a.y, b.x, b.y, BWAPI::UnitTypes::Protoss_Probe);
        }

        int approx(BWAPI::Position a, BWAPI::Position b) { return int(Geo::approxDistance(a.x - b.x, a.y - b.y)); }

        const StartLocation *startLocationOf(const Base *base)
        {
            for (const StartLocation &s : startLocations)
                if (s.main == base) return &s;
            return nullptr;
        }

        Base *oldestOwnedNonIsland(const PlayerBases &record)
        {
            Base *best = nullptr;
            for (Base *b : record.ownedBases)
                if (!b->island && (!best || b->ownedSince < best->ownedSince)) best = b;
            return best;
        }

        void markMiningArea(const Base *base, bool value)
        {
            for (const auto &t : base->miningAreaTiles)
                if (onMap(t.x, t.y)) myMiningAreaTiles[size_t(tileIndex(t.x, t.y))] = value;
        }

        void takeDepot(Base *base, const std::shared_ptr<UnitImpl> &depot)
        {
            if (!depot) return;
            base->depot = depot;
            if (RegistryView::owner(*depot) == game().self())
                if (const BWAPI::Unit u = RegistryView::gameUnit(*depot)) u->setRallyPoint(base->mineralLinePoint);
        }
    }

    // Releases the old owner, changes the base, then fills the new owner's record, all in one call
    // so that the records and base->owner agree. A null owner leaves the base free.
    void setBaseOwner(Base *base, BWAPI::Player owner, const std::shared_ptr<UnitImpl> &depot)
    {
        if (!base) return;
        // A repeated sighting only refreshes the depot; ownedSince and the rankings stay as they
        // were.
        if (base->owner == owner)
        {
            takeDepot(base, depot);
            return;
        }
        if (BWAPI::Player old = base->owner)
        {
            PlayerBases &record = getPlayerBases(old);
            record.ownedBases.erase(base);
            // The base has already left the set, so it cannot be chosen as its own successor.
            if (record.currentMain == base) record.currentMain = oldestOwnedNonIsland(record);
            if (old == game().self())
            {
                markMiningArea(base, false);
                PathFinding::onMiningAreaChanged(base->miningAreaTiles);
            }
        }
        base->owner = owner;
        base->ownedSince = currentFrame;
        // takeDepot ignores null, so without this reset the old owner's depot would stay attached
        // when the new one is unknown.
        base->depot.reset();
        takeDepot(base, depot);

        if (owner)
        {
            PlayerBases &record = getPlayerBases(owner);
            record.ownedBases.insert(base);
            // main is set once, by the first start location the player takes, and losing that base
            // does not clear it; currentMain is the field that moves on.
            if (!record.main && base->isStartLocation())
            {
                record.main = record.currentMain = base;
                if (const StartLocation *s = startLocationOf(base))
                {
                    record.natural = s->natural;
                    record.mainChoke = s->mainChoke;
                    record.naturalChoke = s->naturalChoke;
                }
                if (owner == game().enemy() && mapSpecificOverride) mapSpecificOverride->onEnemyMainFound();
            }
            // Applies after the player lost every non-island base: the next one taken becomes
            // currentMain.
            if (record.main && !record.currentMain && !base->island) record.currentMain = base;
            if (owner == game().self())
            {
                markMiningArea(base, true);
                PathFinding::addPendingTiles(base->miningAreaTiles);
            }
        }
        // All players are ranked again, since a taken base leaves the candidates and shifts the
        // distances the others are scored by.
        for (auto &[player, record] : playerBases) updateExpansionCandidates(player, record);
    }

    // The building may first claim the base it stands near; if its owner still has no main, it may
    // then reveal which start location that owner holds.
    void inferBaseOwner(const std::shared_ptr<UnitImpl> &unit)
    {
        if (!unit) return;
        const BWAPI::Player owner = RegistryView::owner(*unit);
        const BWAPI::UnitType type = RegistryView::type(*unit);
        if (!owner || owner == game().neutral() || !type.isBuilding() || RegistryView::flying(*unit)) return;
        if (owner == game().self() && !type.isResourceDepot()) return;
        const BWAPI::Position position = RegistryView::position(*unit);

        if (Base *base = baseNear(position.x, position.y))
        {
            const PlayerBases &mine = getPlayerBases(game().self());
            // An enemy building near our natural, a bunker for instance, does not claim it unless
            // it covers ground our Nexus would need.
            if (base == mine.natural && !type.isResourceDepot() && owner != game().self() &&
                !Geo::footprintsOverlap(type, position.x, position.y, BWAPI::UnitTypes::Protoss_Nexus, base->centre.x,
                                        base->centre.y))
                return;
            std::shared_ptr<UnitImpl> candidate;
            // A depot replaces the recorded one only if nearer the centre: against one at 100
            // pixels, a new one at 40 wins and one at 160 does not.
            if (type.isResourceDepot() &&
                (!base->depot || approx(position, base->centre) < approx(RegistryView::position(*base->depot), base->centre)))
                candidate = unit;
            // Any accepted building claims a free base, but a held one changes hands only through
            // a depot that won the comparison above.
            if (!base->owner || candidate) setBaseOwner(base, owner, candidate);
        }

        if (getPlayerBases(owner).main) return;
        for (const StartLocation &s : startLocations)
        {
            if (s.main->owner) continue;
            const int toMain = probeDistance(position, s.main->centre);
            const int toNatural = s.natural ? probeDistance(position, s.natural->centre) : -1;
            // -1 is ruled out first because it would pass both limits. These are about 47 tiles to
            // the main (1500 / 32) and 20 to the natural.
            if ((toMain != -1 && toMain < 1500) || (toNatural != -1 && toNatural < 640))
            {
                setBaseOwner(s.main, owner, nullptr);
                return;
            }
        }
    }

    void checkBaseOwner(Base *base, const std::shared_ptr<UnitImpl> &lost)
    {
        // The owner of a base with lastScouted at -1 is left alone, so one deduced from a distant
        // building is not dropped for want of a building in the records.
        if (!base || !base->owner || base->lastScouted == -1) return;
        // An enemy building out of sight still stands as long as its record has not been found gone;
        // the game answers exists() only for what we see.
        auto standing = [](const UnitImpl &u, BWAPI::Unit g) {
            return g->exists() || (RegistryView::owner(u) != game().self() && RegistryView::presentAtPosition(u));
        };
        auto buildingNear = [&](const std::vector<std::shared_ptr<UnitImpl>> &records) {
            const int lostId = lost ? RegistryView::id(*lost) : -1;
            for (const auto &u : records)
            {
                // The lost building may still be in the records; matched by id and skipped, it
                // cannot keep its own base held.
                if (lost && RegistryView::id(*u) == lostId) continue;
                const BWAPI::Unit g = RegistryView::gameUnit(*u);
                if (!g || !standing(*u, g) || !RegistryView::type(*u).isBuilding()) continue;
                if (approx(RegistryView::position(*u), base->centre) < 320) return true;
            }
            return false;
        };
        if (base->owner == game().self())
        {
            if (!buildingNear(RegistryView::myUnits())) setBaseOwner(base, nullptr, nullptr);
            return;
        }
        // Creep can outlast the building that made it, so it holds the base only in a check that
        // no loss set off.
        if (!lost && base->hasEnemyCreep()) return;
        if (!buildingNear(RegistryView::enemyUnits())) setBaseOwner(base, nullptr, nullptr);
    }

    void onBuildingLost(const std::shared_ptr<UnitImpl> &unit)
    {
        if (!unit) return;
        const BWAPI::UnitType type = RegistryView::type(*unit);
        if (!type.isBuilding()) return;
        const BWAPI::Position position = RegistryView::position(*unit);
        if (Base *base = baseNear(position.x, position.y); base && base->owner && base->owner == RegistryView::owner(*unit))
        {
            if (base->depot == unit) base->depot.reset();
            checkBaseOwner(base, unit);
        }
        // A lifted building held no tiles, and the geyser under a gas building goes on blocking
        // its own, so neither frees ground.
        if (RegistryView::flying(*unit) || type == BWAPI::UnitTypes::Terran_Refinery || type == BWAPI::UnitTypes::Zerg_Extractor ||
            type == BWAPI::UnitTypes::Protoss_Assimilator)
            return;
        const BWAPI::TilePosition t = RegistryView::tilePosition(*unit);
        if (Walkability::setWalkable(true, t.x, t.y, type.tileWidth(), type.tileHeight()))
            PathFinding::onTilesFreed(type, t.x, t.y);
    }

    Base *findNatural(int tileX, int tileY)
    {
        // Centre of a 4 x 3 tile depot from its top-left tile: (7, 6) gives (7 * 32 + 64, 6 * 32 +
        // 48) = (288, 240).
        const BWAPI::Position from(tileX * 32 + 64, tileY * 32 + 48);
        Base *best = nullptr;
        int bestDistance = INT_MAX;
        for (Base *base : bases)
        {
            if (base->depotTile == BWAPI::TilePosition(tileX, tileY) || base->gasLeft <= 0) continue;
            const int d = probeDistance(from, base->centre);
            if (d == -1 || d > bestDistance) continue;
            bestDistance = d;
            best = base;
        }
        if (!best) return nullptr;
        for (const BWAPI::TilePosition &s : game().getStartLocations())
        {
            if (s == BWAPI::TilePosition(tileX, tileY)) continue;
            const BWAPI::Position other(s.x * 32 + 64, s.y * 32 + 48);
            const int e = probeDistance(from, other);
            const int f = probeDistance(best->centre, other);
            // Rejects a candidate that lies behind the main as seen from another start: if that
            // start is 3000 from the main but 3400 from the candidate, the answer is null and no
            // second choice is tried.
            if (e != -1 && f != -1 && e < f) return nullptr;
        }
        return best;
    }

    Choke *findMainChoke(Base *main, Base *natural)
    {
        if (!main || !natural) return nullptr;
        const auto path = PathFinding::getChokePath(1, main->centre.x, main->centre.y, natural->centre.x, natural->centre.y,
                                                    BWAPI::UnitTypes::Protoss_Dragoon);
        // Searched backward, so of several ramps the one nearest the natural wins; without a ramp,
        // the first choke out of the main is taken.
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            if (Choke *choke = chokeOf(*it); choke && choke->ramp) return choke;
        for (const auto *cp : path)
            if (Choke *choke = chokeOf(cp)) return choke;
        return nullptr;
    }

    Choke *findNaturalChoke(Base *main, Base *natural, Choke *mainChoke)
    {
        if (!main || !natural || !mainChoke || !natural->area) return nullptr;
        const BWEM::Map &terrain = BWEM::Map::Instance();
        const BWAPI::WalkPosition mainMiddle = mainChoke->chokePoint->Pos(BWEM::ChokePoint::middle);
        const BWEM::ChokePoint *best = nullptr;
        int bestD = INT_MAX, bestV = INT_MAX;
        for (const BWEM::ChokePoint *cp : natural->area->ChokePoints())
        {
            if (cp->Pos(BWEM::ChokePoint::middle) == mainMiddle || cp->Blocked() || cp->Geometry().size() < 4) continue;
            const BWEM::Area *other = cp->GetAreas().first == natural->area ? cp->GetAreas().second : cp->GetAreas().first;
            const BWAPI::WalkPosition top = other->Top();
            if (top.x < 0 || top.y < 0 || top.x >= width * 4 || top.y >= height * 4) continue;
            // Top() is the area's point of highest altitude, so the choke leading toward the
            // middle of the map wins. Chokes into the same area share that point and tie.
            const int d = approx(BWAPI::Position(top.x * 8, top.y * 8), terrain.Center());
            if (d > bestD) continue;
            const BWAPI::WalkPosition m = cp->Pos(BWEM::ChokePoint::middle);
            const int v = approx(BWAPI::Position(m.x * 8, m.y * 8), main->centre);
            // Greater d is already skipped, so v decides ties only: at equal d, a choke 700 from
            // the main replaces one at 900.
            if (d < bestD || v < bestV)
            {
                best = cp;
                bestD = d;
                bestV = v;
            }
        }
        return best ? chokeOf(best) : nullptr;
    }

    int distanceToNearestBase(Base *base, const std::set<Base *> &others)
    {
        int best = -1;
        for (Base *o : others)
        {
            const int d = probeDistance(base->centre, o->centre);
            if (d != -1 && (best == -1 || d < best)) best = d;
        }
        return best;
    }

    void updateExpansionCandidates(BWAPI::Player player, PlayerBases &record)
    {
        record.groundExpansions.clear();
        record.islandExpansions.clear();
        if (!record.main) return;
        const std::set<Base *> own = record.ownedBases;
        const std::set<Base *> enemy = getEnemyBases(player);

        struct Candidate
        {
            int score;
            Base *base;
            bool island;
        };
        std::vector<Candidate> candidates;
        for (Base *b : bases)
        {
            // Owned bases drop out, except that our own ranking keeps a base we hold without a
            // depot.
            if (b->owner && !(b->owner == game().self() && player == game().self() && !b->depot)) continue;
            bool island = false;
            int d = distanceToNearestBase(b, own);
            if (d == -1)
            {
                d = probeDistance(b->centre, record.main->centre);
                if (d == -1)
                {
                    // Island is meant from this player's view: no ground route from its bases or
                    // its main. The base's own flag plays no part.
                    island = true;
                    d = approx(b->centre, record.main->centre);
                }
            }
            int e = distanceToNearestBase(b, enemy);
            // No enemy base in ground reach counts as far away and adds 15000 to the score.
            if (e == -1) e = 10000;
            // With 12000 minerals, 5000 gas, the enemy 2000 away and the player's nearest base
            // 1000 away: 120 + 100 + 3000 - 1000 = 2220.
            candidates.push_back({b->mineralsLeft / 100 + b->gasLeft / 50 + (3 * e) / 2 - d, b, island});
        }
        std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) { return a.score > b.score; });
        for (const Candidate &c : candidates) (c.island ? record.islandExpansions : record.groundExpansions).push_back(c.base);
    }
}
