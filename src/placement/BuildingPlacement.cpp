/*
 * Sets up building placement for a game and answers which ground belongs to which neighbourhood.
 * initialize resets shared state, fills the tile-state grid, works out the areas of each
 * neighbourhood and then places blocks and static defence. updateNeighbourhoods runs again
 * whenever the site lists are rebuilt, and gives each area a builder origin and a distance target.
 * getWall settles the wall once, drops the blocks in its way and marks the lists dirty, so it has
 * to come after the blocks are placed.
 */
#include "placement/BuildingPlacement.h"

#include "plays/Director.h"
#include "strategy/StrategyEngine.h"

#include "placement/WallFinder.h"
#include "placement/WallPreparation.h"

#include "economy/Builder.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/Walkability.h"
#include "shell/Geo.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Race.h>
#include <BWEM/Area.h>
#include <BWEM/ChokePoint.h>
#include <BWEM/Map.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace BuildingPlacement
{
    const std::array<Neighbourhood, 3> neighbourhoods{Neighbourhood::MainBase, Neighbourhood::AllMyBases,
                                                      Neighbourhood::HiddenBase};

    std::function<std::vector<PendingBuilding>()> pendingBuildings = &Builder::placementViews;
    std::function<bool()> isEnemyRushing = [] {
        const StrategyEngine *engine = Director::strategyEngine();
        return engine && engine->isEnemyRushing();
    };

    TileStateGrid tileStateGrid;
    std::vector<std::shared_ptr<BuildBlock>> blocks;
    std::shared_ptr<BuildBlock> startBlock;
    std::map<Neighbourhood, std::set<const BWEM::Area *>> neighbourhoodAreas;
    // Where a worker is assumed to start for sites in this area; the distance target below is the
    // point that site distances are measured to.
    std::map<const BWEM::Area *, BWAPI::Position> builderOrigins;
    std::map<const BWEM::Area *, BWAPI::Position> distanceTargets;
    Base *hiddenBase = nullptr;
    bool dirty = false;
    bool mainUnderThreat = false;
    BWAPI::TilePosition mainChokeCannon = BWAPI::TilePositions::Invalid;
    std::shared_ptr<BuildBlock> mainChokeCannonBlock;
    BuildLocationSet buildLocations;
    std::vector<BuildLocation> geyserLocations;
    std::map<Base *, BaseStaticDefenseLocations> staticDefenseLocations;

    namespace
    {
        // Returned by reference for bases with no record, so it has to outlive every call.
        const BaseStaticDefenseLocations noStaticDefense;

        // The natural wall of this game, once asked for.
        std::unique_ptr<WallLayout> wall;

        // Replaces every bit of the tile, unlike addBits, which keeps what is there. Both ignore
        // tiles off the map.
        void setExactly(int x, int y, int32_t value)
        {
            if (tileStateGrid.inside(x, y)) tileStateGrid.at(x, y) = value;
        }

        void addBits(int x, int y, int32_t bits)
        {
            if (tileStateGrid.inside(x, y)) tileStateGrid.at(x, y) |= bits;
        }

        BWAPI::Player self() { return BWAPI::BroodwarPtr->self(); }
    }

    std::vector<PendingBuilding> pendingBuildingsOfType(BWAPI::UnitType type)
    {
        std::vector<PendingBuilding> result;
        for (const PendingBuilding &building : pendingBuildings())
            if (building.type == type) result.push_back(building);
        return result;
    }

    void initialize()
    {
        neighbourhoodAreas.clear();
        builderOrigins.clear();
        distanceTargets.clear();
        tileStateGrid = TileStateGrid{};
        startBlock.reset();
        blocks.clear();
        staticDefenseLocations.clear();
        mainChokeCannonBlock.reset();
        mainChokeCannon = BWAPI::TilePositions::Invalid;
        dirty = true;
        geyserLocations.clear();
        mainUnderThreat = false;
        hiddenBase = nullptr;
        wall.reset();
        WallPreparation::forget();

        // The grid comes first because the fit tests read and mark it. The start block is tried
        // before the regular ones, so it has the first pick of the ground around the depot.
        buildTileStateGrid();
        updateNeighbourhoods();
        if (Base *main = Map::getPlayerBases(self()).main) placeStartBlock(main);
        planBaseStaticDefense();
        placeBlocks();
        updateMainChokeCannon();
        const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
        if (enemy && enemy->getRace() == BWAPI::Races::Zerg) getWall();
        // The engine against Protoss asks for the wall on its first frame: search it now, within
        // the start-up's time, and let that first request take it.
        else if (enemy && enemy->getRace() == BWAPI::Races::Protoss)
            WallPreparation::prepare(Map::getPlayerBases(self()).main);
    }

    void buildTileStateGrid()
    {
        const int width = BWAPI::BroodwarPtr->mapWidth();
        const int height = BWAPI::BroodwarPtr->mapHeight();
        tileStateGrid = TileStateGrid(width, height);

        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
            {
                if (Map::tileSet(Walkability::walkable, x, y) && BWAPI::BroodwarPtr->isBuildable(x, y, false)) continue;
                // The assignment drops a NearUnusable left by an earlier neighbour, but later
                // neighbours add it again. Of two adjacent unusable tiles on otherwise free
                // ground, the first visited ends at 3 and the second at 1, so test the bit and not
                // the value.
                tileStateGrid.at(x, y) = Unusable;
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy)
                        if (dx != 0 || dy != 0) addBits(x + dx, y + dy, NearUnusable);
            }

        for (Base *base : Map::bases)
        {
            const int dx = base->depotTile.x;
            const int dy = base->depotTile.y;
            for (int x = dx - 1; x <= dx + 4; ++x)
                for (int y = dy - 1; y <= dy + 3; ++y)
                {
                    const bool ring = x == dx - 1 || x == dx + 4 || y == dy - 1 || y == dy + 3;
                    // With the depot at (10, 20), columns 10 to 13 and rows 20 to 22 become
                    // Unusable and the ring from (9, 19) to (14, 23) becomes NearUnusable. A
                    // regular block is refused on both, while a start layout around this depot may
                    // use the ring.
                    setExactly(x, y, ring ? NearUnusable : Unusable);
                }

            // Keeps the lane between a geyser left of the depot and the depot free for the workers.
            for (const auto &geyser : base->geysers)
            {
                const int gx = geyser->tile.x;
                const int gy = geyser->tile.y;
                if (gx >= dx - 2 || gy < dy || gy > dy + 3) continue;
                // A geyser is 4 tiles wide, so gx + 4 is the first column to its right. With the
                // depot at (20, 30) and a geyser at (13, 31), columns 17 to 19 are closed on rows
                // 30 and 31.
                for (int x = gx + 4; x <= gx + 6; ++x)
                {
                    setExactly(x, gy, Unusable);
                    setExactly(x, gy - 1, Unusable);
                }
            }
        }
    }

    void updateNeighbourhoods()
    {
        neighbourhoodAreas.clear();
        builderOrigins.clear();
        distanceTargets.clear();

        const PlayerBases &mine = Map::getPlayerBases(self());
        Base *main = mine.main;
        // With no main the maps stay empty, and isInNeighbourhood then accepts every valid tile.
        if (!main) return;

        auto &mainAreas = neighbourhoodAreas[Neighbourhood::MainBase];
        if (auto it = Map::baseAreas.find(main); it != Map::baseAreas.end()) mainAreas = it->second;
        // Runs before the loop below, so areas the map override adds also get an origin and a
        // target.
        if (Map::mapSpecificOverride) Map::mapSpecificOverride->adjustMainAreas(mainAreas);

        const BWAPI::Position mainTarget = mine.mainChoke ? mine.mainChoke->centre : main->centre;
        for (const BWEM::Area *area : mainAreas)
        {
            builderOrigins[area] = main->mineralLinePoint;
            distanceTargets[area] = mainTarget;
        }

        auto &allAreas = neighbourhoodAreas[Neighbourhood::AllMyBases];
        // mainAreas is still valid here, because inserting into a std::map does not move its other
        // elements.
        allAreas = mainAreas;
        for (Base *base : mine.ownedBases)
        {
            if (base == main || base->island || !base->depot) continue;
            allAreas.insert(base->area);
            builderOrigins[base->area] = base->mineralLinePoint;
            distanceTargets[base->area] = mainTarget;
        }

        // An absent HiddenBase entry differs from an empty one: isInNeighbourhood answers true for
        // it.
        if (!hiddenBase) return;
        auto &hiddenAreas = neighbourhoodAreas[Neighbourhood::HiddenBase];
        const BWAPI::Position origin = hiddenBase->mineralLinePoint;
        auto addHidden = [&](const BWEM::Area *area) {
            if (!area) return;
            hiddenAreas.insert(area);
            builderOrigins[area] = origin;
            distanceTargets[area] = origin;
        };
        addHidden(hiddenBase->area);
        if (!hiddenBase->area) return;
        for (const BWEM::ChokePoint *chokePoint : hiddenBase->area->ChokePoints())
        {
            const BWAPI::WalkPosition middle = chokePoint->Pos(BWEM::ChokePoint::middle);
            const int mx = middle.x * 8 + 4;
            const int my = middle.y * 8 + 4;
            if (int(Geo::approxDistance(mx - hiddenBase->centre.x, my - hiddenBase->centre.y)) >= 640) continue;
            addHidden(chokePoint->GetAreas().first);
            addHidden(chokePoint->GetAreas().second);
        }
    }

    // The area under the middle of the block stands for the whole block. Null when the top-left
    // tile or the centre is off the map or no area lies there, so callers must allow for it.
    const BWEM::Area *blockArea(const BuildBlock &block)
    {
        const BWAPI::TilePosition tile(block.x, block.y);
        BWAPI::Position centre = BWAPI::Positions::Invalid;
        if (tile.isValid()) centre = BWAPI::Position(block.x * 32 + block.width() * 16, block.y * 32 + block.height() * 16);
        if (!centre.isValid()) return nullptr;
        return BWEM::Map::Instance().GetArea(BWAPI::WalkPosition(centre));
    }

    bool isInNeighbourhood(BWAPI::TilePosition tile, Neighbourhood neighbourhood)
    {
        if (!tile.isValid()) return false;
        const auto areas = neighbourhoodAreas.find(neighbourhood);
        if (areas == neighbourhoodAreas.end()) return true;

        // The block's area decides for all of its tiles, so a tile near an area border gets the
        // same answer as the rest of its block.
        for (const auto &block : blocks)
            if (BuildBlock::overlaps(tile.x, tile.y, 1, 1, block->x, block->y, block->width(), block->height()))
                return areas->second.contains(blockArea(*block));

        for (Base *base : Map::bases)
        {
            if (base->depotTile != tile) continue;
            switch (neighbourhood)
            {
                case Neighbourhood::MainBase: return base == Map::getPlayerBases(self()).main;
                case Neighbourhood::AllMyBases: return true;
                case Neighbourhood::HiddenBase: return base == Map::getHiddenBase();
            }
        }
        return false;
    }

    void addBaseStaticDefense(Base *base, BaseStaticDefenseLocations locations)
    {
        // For a tile at (10, 10) the inside is 10 to 11 and the ring 9 to 12 in both directions.
        // An invalid tile means no spot and marks nothing.
        auto reserve = [](BWAPI::TilePosition tile) {
            if (!tile.isValid()) return;
            for (int x = tile.x - 1; x <= tile.x + 2; ++x)
                for (int y = tile.y - 1; y <= tile.y + 2; ++y)
                {
                    const bool inside = x >= tile.x && x <= tile.x + 1 && y >= tile.y && y <= tile.y + 1;
                    addBits(x, y, inside ? BlockInterior : BlockBorder);
                }
        };
        reserve(locations.pylon);
        for (BWAPI::TilePosition cannon : locations.cannons) reserve(cannon);
        // Keeps an existing record, though the grid has been marked for the new one either way.
        // The move must stay last, as reserve reads the locations.
        staticDefenseLocations.try_emplace(base, std::move(locations));
    }

    const BaseStaticDefenseLocations &getBaseStaticDefenseLocations(Base *base)
    {
        const auto it = staticDefenseLocations.find(base);
        return it == staticDefenseLocations.end() ? noStaticDefense : it->second;
    }

    WallLayout &getWall()
    {
        // The result is kept even when no wall was found, so the search runs at most once until
        // initialize resets it.
        if (wall) return *wall;
        Base *main = Map::getPlayerBases(self()).main;
        std::optional<WallLayout> prepared = WallPreparation::take(main);
        wall = std::make_unique<WallLayout>(prepared ? std::move(*prepared) : WallFinder::findWall(main));
        const WallLayout &layout = *wall;
        if (!layout.forge.isValid() || !layout.gateway.isValid() || !layout.pylon.isValid()) return *wall;

        std::vector<BuildBlock::Footprint> pieces{{layout.pylon.x, layout.pylon.y, 2, 2},
                                                  {layout.forge.x, layout.forge.y, 3, 2},
                                                  {layout.gateway.x, layout.gateway.y, 4, 3}};
        for (BWAPI::TilePosition cannon : layout.cannons) pieces.push_back({cannon.x, cannon.y, 2, 2});
        for (BWAPI::TilePosition cannon : layout.naturalCannons) pieces.push_back({cannon.x, cannon.y, 2, 2});
        // Grown by a tile, so a block touching a piece even at a corner goes too.
        std::erase_if(blocks, [&](const std::shared_ptr<BuildBlock> &block) {
            return std::any_of(pieces.begin(), pieces.end(), [&](const BuildBlock::Footprint &piece) {
                // A block at column 10 of width 4 is tested over columns 9 to 14, so on shared
                // rows a piece starting at 14 removes it and one at 15 does not.
                return BuildBlock::overlaps(block->x - 1, block->y - 1, block->width() + 2, block->height() + 2, piece.x,
                                            piece.y, piece.width, piece.height);
            });
        });
        // The site lists may still hold slots of the removed blocks until they are rebuilt.
        dirty = true;

        if (layout.naturalCannons.empty()) return *wall;
        Base *natural = Map::mapSpecificOverride ? Map::mapSpecificOverride->getNatural(main) : nullptr;
        if (!natural) natural = Map::getPlayerBases(self()).natural;
        if (!natural) return *wall;
        // A record created here starts from the "none" values, like every other record.
        BaseStaticDefenseLocations &record = staticDefenseLocations[natural];
        // Replaces the Pylon and cannons planned earlier for the natural; only these two fields
        // are changed.
        record.pylon = layout.pylon;
        record.cannons = layout.naturalCannons;
        return *wall;
    }
}
