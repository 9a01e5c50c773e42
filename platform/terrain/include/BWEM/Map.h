#pragma once

#include "BWAPI/Game.h"
#include "BWAPI/Position.h"
#include "BWEM/Area.h"
#include "BWEM/Base.h"
#include "BWEM/ChokePoint.h"
#include "BWEM/Neutral.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace BWEM
{
    class PathGraph;
    namespace detail
    {
        class GridSearch;
    }
    struct ChokePointDraft;

    // Terrain analysis of the current map: altitude per walk tile, areas of walkable ground
    // separated by chokepoints, ground paths through the chokepoints, and the map's bases.
    // Everything is computed once by Initialize and stays as it is for the whole game, except the
    // blocked state of chokepoints (and the paths through them) after the two destroy notifications.
    class Map
    {
    public:
        Map();
        ~Map();
        Map(const Map &) = delete;
        Map &operator=(const Map &) = delete;

        // The one map object of the game, created on first use.
        static Map &Instance();
        // Destroys the map object; the next Instance creates a new one.
        static void Destroy();

        // Base creation, run as the last step of Initialize (the module sets BaseFinder::createBases).
        // Without one the map places a base by each group of resources of an area itself.
        void SetBaseCreation(std::function<void()> createBases) { baseCreation = std::move(createBases); }

        // Analyses the game's map. The game must outlive the analysis.
        void Initialize(const BWAPI::Game &game);
        bool Initialized() const { return game != nullptr; }
        // From now on a chokepoint opens, and paths are recomputed, when the last neutral blocking
        // it is destroyed; before, it stays blocked.
        void EnableAutomaticPathAnalysis() { automaticPathUpdate = true; }
        bool AutomaticPathUpdate() const { return automaticPathUpdate; }
        // Makes the first base within three tiles (Chebyshev) of each start location, in area and
        // base order, its starting base, moved exactly onto the start location. True when every
        // start location has one.
        bool FindBasesForStartingLocations();

        const BWAPI::Game &GetGame() const { return *game; }
        // Map size in tiles and in walk tiles, and the map centre in pixels.
        BWAPI::TilePosition Size() const { return tileSize; }
        BWAPI::WalkPosition WalkSize() const { return walkSize; }
        BWAPI::Position Center() const { return BWAPI::Position(tileSize) / 2; }

        // Pixel distance to the nearest wall (unwalkable ground other than small lakes; the map edge
        // counts as a wall); 0 on walls and off the map.
        int16_t Altitude(BWAPI::WalkPosition w) const { return onMap(w) ? altitudes[index(w)] : 0; }
        // Id of the area of the walk tile: above 0 inside an area, 0 on unwalkable ground and off
        // the map, negative on walkable pockets too small to be areas and (blockedAreaId) on the
        // ground under a blocking neutral.
        Area::id AreaId(BWAPI::WalkPosition w) const { return onMap(w) ? areaIds[index(w)] : 0; }
        static constexpr Area::id blockedAreaId = -32768;
        // Whether the analysis counts the walk tile as walkable (the host's walkability with its
        // walls grown by one walk tile, buildable tiles walkable in full); false off the map.
        bool Walkable(BWAPI::WalkPosition w) const { return onMap(w) && walkable[index(w)] != 0; }
        // Whether the walk tile belongs to a lake: a small unwalkable blot in open ground.
        bool Lake(BWAPI::WalkPosition w) const { return onMap(w) && lakes[index(w)] != 0; }
        // Id of a tile: the one non-zero id among its 16 walk tiles, 0 when they are all 0, and
        // mixedTileAreaId when they hold several.
        Area::id TileAreaId(BWAPI::TilePosition t) const
        {
            return onMap(t) ? tileAreaIds[size_t(t.x + t.y * tileSize.x)] : 0;
        }
        static constexpr Area::id mixedTileAreaId = -1;
        // The lowest neutral standing on the tile (the bottom of its stack); null when none.
        const Neutral *GetNeutral(BWAPI::TilePosition t) const
        {
            return onMap(t) ? tileNeutrals[size_t(t.x + t.y * tileSize.x)] : nullptr;
        }

        // Every area, ids 1 to N in order.
        const std::vector<Area> &Areas() const { return areas; }
        std::vector<Area> &Areas() { return areas; }
        // Every chokepoint, by pair of areas (the pairs ordered by their higher id, then their lower
        // one), within a pair the passages before the pseudo chokepoints.
        const std::vector<ChokePoint> &ChokePoints() const { return chokePoints; }

        // The area there; null on unwalkable or unassigned ground, on a tile of several ids, and
        // off the map.
        const Area *GetArea(Area::id id) const;
        const Area *GetArea(BWAPI::WalkPosition w) const { return GetArea(AreaId(w)); }
        const Area *GetArea(BWAPI::TilePosition t) const { return GetArea(TileAreaId(t)); }
        // The area there, or the first found by a breadth-first search (8-connected) from there;
        // null only when the map has no area.
        const Area *GetNearestArea(BWAPI::WalkPosition w) const;
        const Area *GetNearestArea(BWAPI::TilePosition t) const;

        // The chokepoints a ground path from a to b crosses, and its length in pixels: empty with
        // the straight distance when both lie in one area (the nearest areas of the two points),
        // empty with -1 when no ground path exists. Blocked chokepoints are never crossed.
        CPPath GetPath(const BWAPI::Position &a, const BWAPI::Position &b, int *pLength = nullptr) const;
        // Chokepoint to chokepoint: the ground distance in pixels (-1 when none) and the path.
        int Distance(const ChokePoint &from, const ChokePoint &to) const;
        const CPPath &Path(const ChokePoint &from, const ChokePoint &to) const;

        void OnMineralDestroyed(BWAPI::Unit unit);
        void OnStaticBuildingDestroyed(BWAPI::Unit unit);

        // Every static mineral field (any amount), geyser and static neutral building still
        // standing, in host order.
        const std::vector<std::unique_ptr<Mineral>> &Minerals() const { return minerals; }
        const std::vector<std::unique_ptr<Geyser>> &Geysers() const { return geysers; }
        const std::vector<std::unique_ptr<StaticBuilding>> &StaticBuildings() const { return staticBuildings; }

        // Number of bases over all areas, kept by the base creation.
        int BaseCount() const { return baseCount; }
        void SetBaseCount(int count) { baseCount = count; }

    private:
        bool onMap(BWAPI::WalkPosition w) const { return w.x >= 0 && w.y >= 0 && w.x < walkSize.x && w.y < walkSize.y; }
        bool onMap(BWAPI::TilePosition t) const { return t.x >= 0 && t.y >= 0 && t.x < tileSize.x && t.y < tileSize.y; }
        int index(BWAPI::WalkPosition w) const { return w.x + w.y * walkSize.x; }

        void reset();
        void collectNeutrals();
        void registerNeutral(Neutral &n);
        bool onNeutralTile(BWAPI::WalkPosition w) const { return GetNeutral(BWAPI::TilePosition(w)) != nullptr; }
        std::vector<uint8_t> findBlockingNeutrals();
        void buildAreas(const std::vector<uint8_t> &floodable);
        void buildChokePoints(const std::vector<ChokePointDraft> &drafts);
        void numberWalls(const std::vector<Neutral *> &candidates);
        void makePseudoChokePoints(std::vector<ChokePointDraft> &drafts);
        void setPositionsInAreas();
        void computeTileAreaIds();
        void computeAreaTileFacts();
        void assignResourcesToAreas();
        void createBases();
        void onNeutralDestroyed(BWAPI::Unit unit);

        const BWAPI::Game *game = nullptr;
        std::function<void()> baseCreation;
        bool automaticPathUpdate = false;
        BWAPI::TilePosition tileSize;
        BWAPI::WalkPosition walkSize;
        std::vector<BWAPI::TilePosition> startLocations;
        std::vector<uint8_t> walkable;
        std::vector<uint8_t> lakes;
        std::vector<int16_t> altitudes;
        std::vector<Area::id> areaIds;
        std::vector<Area::id> tileAreaIds;
        std::vector<const Neutral *> tileNeutrals;
        std::vector<Area> areas;
        std::vector<ChokePoint> chokePoints;
        std::vector<std::unique_ptr<Mineral>> minerals;
        std::vector<std::unique_ptr<Geyser>> geysers;
        std::vector<std::unique_ptr<StaticBuilding>> staticBuildings;
        // Destroyed neutrals, kept so that pointers held elsewhere stay valid.
        std::vector<std::unique_ptr<Neutral>> destroyed;
        std::unique_ptr<PathGraph> paths;
        int baseCount = 0;
        // Scratch of the breadth-first searches over walk tiles and over tiles.
        std::unique_ptr<detail::GridSearch> walkSearch;
        std::unique_ptr<detail::GridSearch> tileSearch;
    };
}
