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
        // Without one the map has no bases.
        void SetBaseCreation(std::function<void()> createBases) { baseCreation = std::move(createBases); }

        // Analyses the game's map. The game must outlive the analysis.
        void Initialize(const BWAPI::Game &game);
        bool Initialized() const { return game != nullptr; }
        // Paths always follow the blocked state of the chokepoints; kept for the start-up sequence.
        void EnableAutomaticPathAnalysis() {}
        // Gives every start location a base exactly on its tile, moving the nearest base within
        // three tiles onto it. True when every start location has its base.
        bool FindBasesForStartingLocations();

        const BWAPI::Game &GetGame() const { return *game; }
        // Map size in tiles and in walk tiles, and the map centre in pixels.
        BWAPI::TilePosition Size() const { return tileSize; }
        BWAPI::WalkPosition WalkSize() const { return walkSize; }
        BWAPI::Position Center() const { return BWAPI::Position(tileSize) / 2; }

        // Pixel distance to the nearest unwalkable ground (the map edge counting as unwalkable, and
        // the ground under walls of static neutrals as it was at game start); 0 on unwalkable ground
        // and off the map.
        int16_t Altitude(BWAPI::WalkPosition w) const { return onMap(w) ? altitudes[index(w)] : 0; }
        // Id of the area of the walk tile: above 0 inside an area, 0 on unwalkable ground and off
        // the map, negative on walkable pockets too small to be areas.
        Area::id AreaId(BWAPI::WalkPosition w) const { return onMap(w) ? areaIds[index(w)] : 0; }

        // Every area, ids 1 to N in order.
        const std::vector<Area> &Areas() const { return areas; }
        std::vector<Area> &Areas() { return areas; }
        // Every chokepoint: the passages in order of the pairs of areas they join, then the walls.
        const std::vector<ChokePoint> &ChokePoints() const { return chokePoints; }

        // The area there; null on unwalkable or unassigned ground and off the map.
        const Area *GetArea(Area::id id) const;
        const Area *GetArea(BWAPI::WalkPosition w) const { return GetArea(AreaId(w)); }
        // The area holding most of the tile's walk tiles.
        const Area *GetArea(BWAPI::TilePosition t) const;
        // The area there, or the nearest one; null only when the map has no area.
        const Area *GetNearestArea(BWAPI::WalkPosition w) const;
        const Area *GetNearestArea(BWAPI::TilePosition t) const;

        // The chokepoints a ground path from a to b crosses, and its length in pixels: empty with
        // the straight distance when both lie in one area, empty with -1 when no ground path
        // exists. Blocked chokepoints are never crossed.
        CPPath GetPath(const BWAPI::Position &a, const BWAPI::Position &b, int *pLength = nullptr) const;

        void OnMineralDestroyed(BWAPI::Unit unit);
        void OnStaticBuildingDestroyed(BWAPI::Unit unit);

        // Every static mineral field (any amount), geyser and blocking neutral building, in host order.
        const std::vector<std::unique_ptr<Mineral>> &Minerals() const { return minerals; }
        const std::vector<std::unique_ptr<Geyser>> &Geysers() const { return geysers; }
        const std::vector<std::unique_ptr<StaticBuilding>> &StaticBuildings() const { return staticBuildings; }

        // Number of bases over all areas, kept by the base creation.
        int BaseCount() const { return baseCount; }
        void SetBaseCount(int count) { baseCount = count; }

    private:
        // Static neutrals that touch each other and wall off the ground between areas.
        struct Wall
        {
            std::vector<const Neutral *> members;
            std::vector<int> chokePoints;
        };

        bool onMap(BWAPI::WalkPosition w) const { return w.x >= 0 && w.y >= 0 && w.x < walkSize.x && w.y < walkSize.y; }
        int index(BWAPI::WalkPosition w) const { return w.x + w.y * walkSize.x; }

        void reset();
        void collectNeutrals();
        std::vector<uint8_t> analysisWalkability() const;
        void buildAreasAndChokePoints(const std::vector<uint8_t> &walkable, const std::vector<int16_t> &floodAltitudes);
        void buildWalls(const std::vector<uint8_t> &walkable);
        void buildLookups();
        void onNeutralDestroyed(BWAPI::Unit unit);

        const BWAPI::Game *game = nullptr;
        std::function<void()> baseCreation;
        BWAPI::TilePosition tileSize;
        BWAPI::WalkPosition walkSize;
        std::vector<int16_t> altitudes;
        std::vector<Area::id> areaIds;
        std::vector<Area::id> nearestAreaIds;
        std::vector<Area::id> tileAreaIds;
        std::vector<Area> areas;
        std::vector<ChokePoint> chokePoints;
        std::vector<std::unique_ptr<Mineral>> minerals;
        std::vector<std::unique_ptr<Geyser>> geysers;
        std::vector<std::unique_ptr<StaticBuilding>> staticBuildings;
        // Blocking neutrals (small mineral fields and static buildings) in host order.
        std::vector<const Neutral *> blockers;
        std::vector<Wall> walls;
        std::unique_ptr<PathGraph> paths;
        int baseCount = 0;
    };
}
