/*
 * Builds the map model at the start of a game and keeps it current afterwards. initialize() drops
 * the previous game's model, runs the terrain analysis, wraps its chokepoints and bases in objects
 * owned here, and then derives start locations, base areas and per-tile grids, with the map's
 * override adjusting the results between steps. Each step reads what earlier ones filled, so their
 * order is part of the logic. update() first stamps the visible tiles, then turns those stamps
 * into each base's scouting state, and finally draws conclusions about owners from it. The
 * remaining functions are lookups and setters over the same shared containers.
 */
#include "map/Map.h"

#include "map/BaseFinder.h"
#include "map/PathFinding.h"
#include "map/RegistryView.h"
#include "map/TileZones.h"
#include "map/Walkability.h"
#include "placement/BuildingPlacement.h"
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
    int width = 0;
    int height = 0;
    int widthPixels = 0;
    int heightPixels = 0;
    std::vector<Base *> bases;
    std::map<const BWEM::ChokePoint *, Choke *> chokes;
    std::vector<StartLocation> startLocations;
    std::map<BWAPI::Player, PlayerBases> playerBases;
    std::map<Base *, std::set<const BWEM::Area *>> baseAreas;
    std::unique_ptr<MapSpecificOverride> mapSpecificOverride;
    // INT_MAX after initialize() on a map without chokes, because nothing then lowers the starting
    // value.
    int minChokeWidth = 0;
    std::vector<int> lastSeenFrame;
    std::vector<bool> myMiningAreaTiles;
    std::vector<bool> narrowChokeTiles;
    std::vector<bool> unreachableTiles;
    std::vector<bool> enclosedAreaTiles;
    std::vector<bool> mineralBorderTiles;
    std::map<const BWEM::Area *, std::set<BWAPI::TilePosition>> edgeTilesByArea;
    std::map<BWAPI::TilePosition, const BWEM::Area *> areaByEdgeTile;

    namespace
    {
        // Owned storage; creation order is the order of the pointers handed out.
        std::vector<std::unique_ptr<Base>> baseStorage;
        std::vector<std::unique_ptr<Choke>> chokeStorage;
        // Set while the map model is being built: building placement has not started yet.
        bool initializing = false;

        BWAPI::Game &game() { return *BWAPI::BroodwarPtr; }

        size_t cells() { return size_t(width) * size_t(height); }

        // Callers read -1 as "no path", so test for it before adding or comparing distances.
        int groundDistance(int mode, BWAPI::Position a, BWAPI::Position b, BWAPI::UnitType type)
        {
            return PathFinding::getGroundDistance(mode, a.x, a.y, b.x, b.y, type);
        }

        int approx(BWAPI::Position a, BWAPI::Position b) { return int(Geo::approxDistance(a.x - b.x, a.y - b.y)); }

        bool isMineralType(BWAPI::UnitType t) { return t.isMineralField(); }

        // Marks every tile whose area is in the set.
        void markAreaTiles(std::vector<bool> &grid, const std::set<const BWEM::Area *> &areas)
        {
            // Only sets marks and never clears them, so the caller sizes and resets the grid
            // first. A tile for which the terrain analysis gives no area stays unmarked.
            const BWEM::Map &terrain = BWEM::Map::Instance();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if (const BWEM::Area *a = terrain.GetArea(BWAPI::TilePosition(x, y)); a && areas.count(a))
                        grid[size_t(tileIndex(x, y))] = true;
        }

        void buildMineralBorder()
        {
            mineralBorderTiles.assign(cells(), false);
            auto mark = [](int x, int y) {
                // Without the map check, a field at the left or right edge would mark a tile of
                // the neighbouring row, since the index is x + y x width.
                if (onMap(x, y)) mineralBorderTiles[size_t(tileIndex(x, y))] = true;
            };
            for (const BWAPI::Unit u : game().getStaticNeutralUnits())
            {
                const BWAPI::UnitType type = u->getInitialType();
                if (!isMineralType(type)) continue;
                const BWAPI::Position p = u->getInitialPosition();
                // The position is the field's centre, so half its size is taken off to get the top
                // left tile. A 2 x 1 field centred on (352, 176) gives l = (352 - 32) / 32 = 10
                // and t = (176 - 16) / 32 = 5. The ring is then x 9 to 12 on rows 4 and 6, plus
                // (9, 5) and (12, 5); the field's own two tiles are not marked by it.
                const int l = (p.x - type.tileWidth() * 16) / 32, t = (p.y - type.tileHeight() * 16) / 32;
                for (int x = l - 1; x <= l + 2; ++x)
                {
                    mark(x, t - 1);
                    mark(x, t + 1);
                }
                mark(l - 1, t);
                mark(l + 2, t);
            }
        }

        void buildUnreachableTiles()
        {
            unreachableTiles.assign(cells(), false);
            const BWAPI::TilePosition start = game().self()->getStartLocation();
            std::set<const BWEM::Area *> unreachable;
            for (const BWEM::Area &area : BWEM::Map::Instance().Areas())
            {
                // One point stands for the whole area: its top is tested for a ground path to our
                // start tile. Walk tiles are scaled by 8 and build tiles by 32 to reach pixels.
                const BWAPI::WalkPosition top = area.Top();
                if (groundDistance(0, BWAPI::Position(top.x * 8, top.y * 8), BWAPI::Position(start.x * 32, start.y * 32),
                                   BWAPI::UnitTypes::Protoss_Dragoon) == -1)
                    unreachable.insert(&area);
            }
            // The override edits the set of areas before it becomes tiles; a later change to the
            // set would not reach the grid.
            mapSpecificOverride->addUnreachableAreas(unreachable);
            markAreaTiles(unreachableTiles, unreachable);
        }

        bool topUnreachable(const BWEM::Area *area)
        {
            // Answers from the finished grid, not from the set of areas, so it is meaningful only
            // after buildUnreachableTiles(). Four walk tiles make one tile: a top at walk tile
            // (130, 47) reads tile (32, 11).
            const BWAPI::WalkPosition top = area->Top();
            return tileSet(unreachableTiles, top.x / 4, top.y / 4);
        }

        void buildStartLocations()
        {
            const BWAPI::TilePosition ourStart = game().self()->getStartLocation();
            for (Base *base : bases)
            {
                if (!base->isStartLocation()) continue;
                StartLocation location;
                location.main = base;
                // The three lookups form a chain: the natural is needed to find the main choke,
                // and both are needed for the natural choke. The override comes last and must act
                // before the push_back, which stores a copy.
                location.natural = findNatural(base->depotTile.x, base->depotTile.y);
                location.mainChoke = findMainChoke(base, location.natural);
                location.naturalChoke = findNaturalChoke(base, location.natural, location.mainChoke);
                mapSpecificOverride->adjustStartLocation(location);
                startLocations.push_back(location);
            }
            // Owner changes copy from the start locations, so they must all exist first.
            for (const StartLocation &location : startLocations)
                if (location.main->depotTile == ourStart) setBaseOwner(location.main, game().self(), nullptr);
        }

        void buildBaseAreas()
        {
            for (const StartLocation &location : startLocations)
            {
                auto &areas = baseAreas[location.main];
                areas.insert(location.main->area);
                // The main's own area is already in the set. Without a natural and a main choke
                // there is no path to test the other areas with, and a backdoor natural rules the
                // test out, so the set stays at that one area.
                if (!location.natural || !location.mainChoke || mapSpecificOverride->hasBackdoorNatural()) continue;
                for (const BWEM::Area &area : BWEM::Map::Instance().Areas())
                {
                    if (topUnreachable(&area)) continue;
                    const BWAPI::WalkPosition top = area.Top();
                    const auto path = PathFinding::getChokePath(1, top.x * 8, top.y * 8, location.natural->centre.x,
                                                                location.natural->centre.y, BWAPI::UnitTypes::Protoss_Dragoon);
                    // An area counts as part of the main when going from its top to the natural
                    // leads through the main choke. An area whose path avoids that choke is left
                    // out.
                    if (std::find(path.begin(), path.end(), location.mainChoke->chokePoint) != path.end()) areas.insert(&area);
                }
            }
        }

        void buildEdgeTiles()
        {
            const BWEM::Map &terrain = BWEM::Map::Instance();
            // Scans walk tiles, four to a tile in each direction, because altitude varies within a
            // tile. One matching walk tile is enough to add its whole tile.
            for (int y = 0; y < height * 4; ++y)
                for (int x = 0; x < width * 4; ++x)
                {
                    if (!game().isWalkable(x, y)) continue;
                    const BWAPI::WalkPosition w(x, y);
                    const int altitude = terrain.Altitude(w);
                    const int id = terrain.AreaId(w);
                    // Keeps a thin band a little away from unwalkable ground. Together with the
                    // next test, a walk tile of altitude 28 counts in an area whose highest
                    // altitude is 200, but not in one that peaks at 100.
                    if (altitude < 24 || altitude > 31 || id <= 0) continue;
                    const BWEM::Area *area = terrain.GetArea(BWEM::Area::id(id));
                    if (!area || area->MaxAltitude() < 128) continue;
                    const BWAPI::TilePosition t(x / 4, y / 4);
                    edgeTilesByArea[area].insert(t);
                    // A tile can hold matching walk tiles of two areas. It is then listed under
                    // both in edgeTilesByArea, while this map keeps just the one scanned last.
                    areaByEdgeTile[t] = area;
                }
        }

        void buildNarrowAndEnclosedTiles()
        {
            narrowChokeTiles.assign(cells(), false);
            for (const auto &[cp, choke] : chokes)
                if (choke->analysed)
                    for (const auto &t : choke->chokeTiles)
                        if (onMap(t.x, t.y)) narrowChokeTiles[size_t(tileIndex(t.x, t.y))] = true;

            enclosedAreaTiles.assign(cells(), false);
            std::set<const BWEM::Area *> enclosed;
            // Starts from the areas of our own main, if one is recorded, so these are enclosed
            // whatever their chokes look like.
            if (Base *main = getMyMain())
                if (auto it = baseAreas.find(main); it != baseAreas.end()) enclosed = it->second;
            for (const BWEM::Area &area : BWEM::Map::Instance().Areas())
            {
                if (topUnreachable(&area)) continue;
                // An area is open when at least one of its chokes is not analysed and has
                // reachable areas on both sides. Analysed chokes and those leading to unreachable
                // ground do not open it, so an area with no other chokes, or with none at all,
                // ends up enclosed.
                bool open = false;
                for (const BWEM::ChokePoint *cp : area.ChokePoints())
                {
                    const Choke *choke = chokeOf(cp);
                    if (!choke || choke->analysed) continue;
                    const auto &pair = cp->GetAreas();
                    if (!topUnreachable(pair.first) && !topUnreachable(pair.second)) open = true;
                }
                if (!open) enclosed.insert(&area);
            }
            markAreaTiles(enclosedAreaTiles, enclosed);
        }

        void stampLastSeen()
        {
            // Each call covers half of the rows to spread the cost: with a height of 128, even
            // frames stamp rows 0 to 63 and odd frames rows 64 to 127. A visible tile's stamp can
            // therefore be a frame old. With an odd height the extra row falls to the odd frames.
            const int half = height / 2;
            const int from = currentFrame % 2 == 0 ? 0 : half;
            const int to = currentFrame % 2 == 0 ? half : height;
            // Read once: the compiler cannot tell that asking the game leaves them alone.
            BWAPI::Game &g = game();
            int *seen = lastSeenFrame.data();
            const int frame = currentFrame;
            for (int y = from; y < to; ++y)
                for (int x = 0; x < width; ++x)
                    if (g.isVisible(x, y)) seen[tileIndex(x, y)] = frame;
        }

        // Off the map the answer is INT_MAX, so that a minimum over several tiles ignores such
        // tiles.
        int seenAt(int x, int y) { return onMap(x, y) ? lastSeenFrame[size_t(tileIndex(x, y))] : INT_MAX; }

        void updateBase(Base *base)
        {
            base->updateResources();
            // The depot is forgotten once the registry yields no game unit for it; the owner is
            // not touched here.
            if (base->depot && !RegistryView::gameUnit(*base->depot)) base->depot.reset();
            const int x = base->depotTile.x, y = base->depotTile.y;
            if (base->owner)
            {
                // For an owned base the oldest stamp on the ring around the 4 x 3 depot counts, so
                // the whole ring must be seen to refresh it. If 17 tiles were seen at frame 900
                // and one at frame 400, the result is 400; one tile never seen gives -1. INT_MAX
                // survives only when the entire ring is off the map.
                int least = INT_MAX;
                for (int dx = -1; dx <= 4; ++dx) least = std::min({least, seenAt(x + dx, y - 1), seenAt(x + dx, y + 3)});
                for (int dy = 0; dy <= 2; ++dy) least = std::min({least, seenAt(x - 1, y + dy), seenAt(x + 4, y + dy)});
                base->lastScouted = least == INT_MAX ? -1 : least;
            }
            else
            {
                // For a free base, seeing either of two middle tiles is enough: for a depot tile
                // of (10, 20) these are (11, 21) and (12, 21). The newer stamp wins, so off-map
                // tiles must become -1 here; the INT_MAX of seenAt() would win the maximum.
                const int a = onMap(x + 1, y + 1) ? seenAt(x + 1, y + 1) : -1;
                const int b = onMap(x + 2, y + 1) ? seenAt(x + 2, y + 1) : -1;
                base->lastScouted = std::max(a, b);
                // Creep gives a free base to the enemy, but not within 2500 frames of ownedSince:
                // with a value of 1000, frame 3501 is the first that qualifies.
                if ((base->ownedSince == -1 || currentFrame - base->ownedSince > 2500) && game().enemy() && base->hasEnemyCreep())
                    setBaseOwner(base, game().enemy(), nullptr);
            }
        }

        void findEnemyMainByElimination()
        {
            const auto enemies = game().enemies();
            // Elimination proves something only with exactly one enemy whose main is still
            // unknown. With two or more unscouted starts nothing is decided, and with none left
            // there is nothing to assign.
            if (enemies.size() != 1 || !game().enemy()) return;
            if (getPlayerBases(game().enemy()).main) return;
            const auto unscouted = getUnscoutedStartingBases();
            if (unscouted.size() == 1) setBaseOwner(*unscouted.begin(), game().enemy(), nullptr);
        }
    }

    void initialize()
    {
        initializing = true;
        width = game().mapWidth();
        height = game().mapHeight();
        widthPixels = width * 32;
        heightPixels = height * 32;

        // Clearing the two storage vectors destroys the previous game's bases and chokes, so the
        // containers pointing at them are emptied along with them. A Base or Choke pointer kept
        // from an earlier game is invalid from here on.
        mapSpecificOverride.reset();
        bases.clear();
        baseStorage.clear();
        startLocations.clear();
        chokes.clear();
        chokeStorage.clear();
        minChokeWidth = 0;
        baseAreas.clear();
        edgeTilesByArea.clear();
        areaByEdgeTile.clear();

        myMiningAreaTiles.assign(cells(), false);
        narrowChokeTiles.clear();
        enclosedAreaTiles.clear();
        unreachableTiles.clear();
        lastSeenFrame.assign(cells(), -1);

        TileZones::initialize();
        TileZones::update();
        playerBases.clear();

        // The analysis is a single shared instance, so the old one is destroyed before a reference
        // to the new one is taken. The base creation callback is installed before bases are
        // searched for, and path analysis is enabled only after the instance has been initialised.
        BWEM::Map::Destroy();
        BWEM::Map &terrain = BWEM::Map::Instance();
        terrain.SetBaseCreation(BaseFinder::createBases);
        terrain.Initialize(game());
        terrain.EnableAutomaticPathAnalysis();
        terrain.FindBasesForStartingLocations();

        // Needed from here on: the steps below call the override without a null check.
        mapSpecificOverride = createMapSpecificOverride(game().mapHash());
        buildMineralBorder();
        Walkability::initialize();

        Choke::readWalkability();
        // A chokepoint is listed by both areas it joins. The count check keeps the second listing
        // from creating another Choke for it, which would replace the pointer in the map.
        for (const BWEM::Area &area : terrain.Areas())
            for (const BWEM::ChokePoint *cp : area.ChokePoints())
                if (!chokes.count(cp))
                {
                    chokeStorage.push_back(std::make_unique<Choke>(cp));
                    chokes[cp] = chokeStorage.back().get();
                }
        // Runs before the minimum is taken, so widths changed by the override are counted.
        mapSpecificOverride->initializeChokes(chokes);

        minChokeWidth = INT_MAX;
        for (const auto &[cp, choke] : chokes) minChokeWidth = std::min(minChokeWidth, choke->width);

        buildUnreachableTiles();

        for (const BWEM::Area &area : terrain.Areas())
            for (const BWEM::Base &libraryBase : area.Bases())
            {
                baseStorage.push_back(std::make_unique<Base>(libraryBase.Location().x, libraryBase.Location().y, libraryBase));
                bases.push_back(baseStorage.back().get());
            }
        // Marks where the override's own bases begin. With 12 library bases and two appended,
        // entries 12 and 13 are taken into ownership. An override must add at the end: inserting
        // earlier would push a library base past this mark, and it would then be owned, and
        // deleted, twice.
        const size_t libraryBases = bases.size();
        mapSpecificOverride->adjustBases(bases);
        // Bases the override appended are owned here too.
        for (size_t i = libraryBases; i < bases.size(); ++i) baseStorage.emplace_back(bases[i]);

        buildStartLocations();

        // The narrow and enclosed grids below depend on whether this choke is analysed, so it
        // cannot be left until later.
        if (Choke *mainChoke = getPlayerBases(game().self()).mainChoke; mainChoke && !mainChoke->analysed) mainChoke->analyse();

        // The base areas read the unreachable grid and the start locations; the enclosed grid then
        // reads the base areas.
        buildBaseAreas();
        buildEdgeTiles();
        buildNarrowAndEnclosedTiles();
        update();
        initializing = false;
    }

    void update()
    {
        // Stamps come first because updateBase() computes lastScouted from them, and the
        // elimination after it relies on lastScouted.
        stampLastSeen();
        for (Base *base : bases) updateBase(base);
        findEnemyMainByElimination();
        // Owner checks run on one frame in 24: 17, 41, 65 and so on.
        if (currentFrame % 24 == 17)
            for (Base *base : bases) checkBaseOwner(base, nullptr);
        TileZones::update();
    }

    void onUnitDestroy(BWAPI::Unit unit)
    {
        if (!unit) return;
        const BWAPI::UnitType type = unit->getType();
        BWEM::Map &terrain = BWEM::Map::Instance();
        // The terrain analysis has separate handlers for minerals and for static buildings. A
        // building that nothing builds is taken as static; the infested command centre is named so
        // that it does not reach that handler.
        if (type.isMineralField())
            terrain.OnMineralDestroyed(unit);
        else if (type.isBuilding() && type.whatBuilds().first == BWAPI::UnitTypes::None &&
                 type != BWAPI::UnitTypes::Zerg_Infested_Command_Center)
            terrain.OnStaticBuildingDestroyed(unit);
        Walkability::onUnitDestroy(unit);
        // The override does not exist before the first initialize().
        if (mapSpecificOverride) mapSpecificOverride->onUnitDestroy(unit);
    }

    // The reference stays valid while records for other players are added, but not across
    // initialize(), which clears the map.
    PlayerBases &getPlayerBases(BWAPI::Player player) { return playerBases[player]; }

    std::set<Base *> &getOwnedBases(BWAPI::Player player) { return getPlayerBases(player).ownedBases; }

    std::set<Base *> getEnemyBases(BWAPI::Player player)
    {
        std::set<Base *> result;
        if (!player) return result;
        for (Base *base : bases)
            if (base->owner && player->isEnemy(base->owner)) result.insert(base);
        return result;
    }

    Base *getMyMain() { return game().self() ? getPlayerBases(game().self()).main : nullptr; }

    // Picks the free base with at least 2000 gas left that lies farthest from both mains by summed
    // ground distance. It must be reachable from our main; being cut off from the enemy's counts
    // as 10000. So a base at 3000 and 4000 scores 7000 and loses to one at 2500 with no enemy
    // path, which scores 12500. Ties keep the earlier base, and null is returned while either main
    // is unknown.
    Base *getHiddenBase()
    {
        Base *myMain = getMyMain();
        Base *enemyMain = game().enemy() ? getPlayerBases(game().enemy()).main : nullptr;
        if (!enemyMain || !myMain) return nullptr;
        Base *best = nullptr;
        int bestScore = INT_MIN;
        for (Base *base : bases)
        {
            if (base->owner || base->gasLeft < 2000) continue;
            const int d1 = groundDistance(1, base->centre, myMain->centre, BWAPI::UnitTypes::Protoss_Probe);
            if (d1 == -1) continue;
            int d2 = groundDistance(1, base->centre, enemyMain->centre, BWAPI::UnitTypes::Protoss_Probe);
            if (d2 == -1) d2 = 10000;
            if (d1 + d2 > bestScore)
            {
                bestScore = d1 + d2;
                best = base;
            }
        }
        return best;
    }

    Base *baseNear(int x, int y)
    {
        // Off-map points have no area.
        if (x < 0 || y < 0 || x >= widthPixels || y >= heightPixels) return nullptr;
        const BWEM::Area *area = BWEM::Map::Instance().GetArea(BWAPI::WalkPosition(x / 8, y / 8));
        if (!area) return nullptr;
        Base *best = nullptr;
        // The comparison is strict, so a base at exactly 500 is not accepted. The area test means
        // a closer base across a cliff or choke, in another area, is ignored.
        int bestDistance = 500;
        for (Base *base : bases)
        {
            if (base->area != area) continue;
            const int d = approx(base->centre, BWAPI::Position(x, y));
            if (d < bestDistance)
            {
                bestDistance = d;
                best = base;
            }
        }
        return best;
    }

    Choke *chokeNear(int x, int y)
    {
        Choke *best = nullptr;
        // With whole numbers and a strict comparison, 160 is the largest distance accepted. Equal
        // distances keep the choke that comes first in the map's order.
        int bestDistance = 161;
        for (const auto &[cp, choke] : chokes)
        {
            const int d = approx(choke->centre, BWAPI::Position(x, y));
            if (d < bestDistance)
            {
                bestDistance = d;
                best = choke;
            }
        }
        return best;
    }

    std::vector<Base *> getStartingBases()
    {
        std::vector<Base *> result;
        for (const StartLocation &s : startLocations) result.push_back(s.main);
        return result;
    }

    std::set<Base *> getUnscoutedStartingBases()
    {
        std::set<Base *> result;
        // Negative means never seen; for an owned base a single unseen tile of its ring is enough
        // to keep it in this set.
        for (const StartLocation &s : startLocations)
            if (s.main->lastScouted < 0) result.insert(s.main);
        return result;
    }

    std::vector<Choke *> getAllChokes()
    {
        std::vector<Choke *> result;
        for (const auto &[cp, choke] : chokes) result.push_back(choke);
        return result;
    }

    bool isAreaUnreachable(const BWEM::Area *area) { return area && topUnreachable(area); }

    Choke *chokeOf(const BWEM::ChokePoint *chokePoint)
    {
        const auto it = chokes.find(chokePoint);
        return it == chokes.end() ? nullptr : it->second;
    }

    bool pathCrossesChoke(BWAPI::Position from, BWAPI::Position to, Choke *choke)
    {
        if (!choke) return false;
        // Uses the same mode and unit type as buildBaseAreas(), so both agree on which choke a
        // route takes.
        const auto path = PathFinding::getChokePath(1, from.x, from.y, to.x, to.y, BWAPI::UnitTypes::Protoss_Dragoon);
        return std::find(path.begin(), path.end(), choke->chokePoint) != path.end();
    }

    void setMyMainChoke(Choke *choke)
    {
        // Analysed before it is stored, so that building placement, notified below, finds a
        // finished choke in the record.
        if (choke && !choke->analysed) choke->analyse();
        getPlayerBases(game().self()).mainChoke = choke;
        // During start-up building placement has not started; its own start-up reads the choke.
        if (initializing) return;
        BuildingPlacement::updateMainChokeCannon();
        BuildingPlacement::dirty = true;
    }

    void setEnemyMainChoke(Choke *choke)
    {
        // Does nothing without a current enemy. Unlike our own main choke, this one is not
        // analysed here.
        if (game().enemy()) getPlayerBases(game().enemy()).mainChoke = choke;
    }
}
