/*
 * Decides where a main's wall goes and turns a Forge, a Gateway and two rough gap ends into a
 * complete layout. findWall first stores the site in the shared state, then either completes the
 * map override's fixed layout or resets the tile sets and runs the search steps, which work on
 * that same state. Completion does the geometry: it snaps the gap ends, measures the gap, spaces
 * units across it and floods the tiles on both sides. Its steps feed one another through the
 * layout, so their order matters.
 */
#include "placement/WallFinder.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PlayerBases.h"
#include "map/Walkability.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <BWEM/Map.h>

#include <cmath>
#include <deque>
#include <utility>

namespace WallFinder
{
    // findWall overwrites these three before its first early return, so they can be null after a
    // call that found no site.
    Base *natural = nullptr;
    Choke *mainChoke = nullptr;
    Choke *naturalChoke = nullptr;
    std::set<BWAPI::TilePosition> placedTiles;
    std::set<BWAPI::TilePosition> reservedTiles;
    std::set<BWAPI::TilePosition> naturalMineralTiles;
    std::set<BWAPI::WalkPosition> obstacleWalkTiles;
    BWAPI::TilePosition pathStart = BWAPI::TilePositions::Invalid;
    BWAPI::TilePosition pathTarget = BWAPI::TilePositions::Invalid;

    namespace
    {
        // Validity is checked against the map bounds, so the (1000, 1000) marker of a map without
        // a wall fails here, as does the Invalid default.
        bool isUsable(const WallLayout &layout)
        {
            return layout.forge.isValid() && layout.gateway.isValid() && layout.pylon.isValid();
        }

        // The pixels a building covers at its tile, inclusive.
        struct PixelBox
        {
            int left, top, right, bottom;
            bool contains(BWAPI::Position p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
        };

        // The centre is the middle of the tile footprint, and the box reaches out from it by the
        // unit's own dimensions. A 3x2 building at tile (10, 10) has its centre at pixel (368,
        // 352).
        PixelBox pixelBox(BWAPI::UnitType type, BWAPI::TilePosition tile)
        {
            const Geo::UnitDimensions &d = Geo::dimensions(type);
            const int cx = tile.x * 32 + d.tileWidth * 16;
            const int cy = tile.y * 32 + d.tileHeight * 16;
            return {cx - d.left, cy - d.up, cx + d.right, cy + d.down};
        }

        bool isTileWalkable(BWAPI::TilePosition tile) { return Map::tileSet(Walkability::walkable, tile.x, tile.y); }

        void addFootprint(std::set<BWAPI::TilePosition> &tiles, BWAPI::UnitType type, BWAPI::TilePosition tile)
        {
            for (int x = tile.x; x < tile.x + type.tileWidth(); ++x)
                for (int y = tile.y; y < tile.y + type.tileHeight(); ++y) tiles.insert(BWAPI::TilePosition(x, y));
        }

        constexpr std::array<std::pair<int, int>, 4> neighbours{{{-1, 0}, {1, 0}, {0, -1}, {0, 1}}};

        // Goes k/n of the way from p to the other point, or as far directly away from it when sign
        // is -1. With the other point 40 pixels to the right, k = 1 and n = 4 give 10 pixels right
        // or 10 left. n must not be zero.
        BWAPI::Position moved(BWAPI::Position p, BWAPI::Position towards, int k, int n, int sign)
        {
            const double fraction = double(k) / double(n);
            return {p.x + sign * int(std::lround(fraction * (towards.x - p.x))), p.y + sign * int(std::lround(fraction * (towards.y - p.y)))};
        }

        class Completion
        {
        public:
            explicit Completion(WallLayout &layout)
                : layout(layout),
                  forgeBox(pixelBox(BWAPI::UnitTypes::Protoss_Forge, layout.forge)),
                  gatewayBox(pixelBox(BWAPI::UnitTypes::Protoss_Gateway, layout.gateway))
            {
            }

            // The second end is snapped against the already snapped first one. setGap then
            // supplies the length for the plug positions and the centre for the inside flood. The
            // outside steps take walkable ground that is not inside as outside, so the inside set
            // must be complete before them.
            void run()
            {
                layout.gapEnd1 = snap(layout.gapEnd1, layout.gapEnd2);
                layout.gapEnd2 = snap(layout.gapEnd2, layout.gapEnd1);
                setGap();
                setPlugPositions();
                floodInside();
                addOuterFaces();
                floodOutside();
            }

        private:
            WallLayout &layout;
            PixelBox forgeBox;
            PixelBox gatewayBox;
            std::vector<BWAPI::TilePosition> gapLine;
            double gapLength = 0.0;

            // The two buildings are tested from the layout, so they block whether or not they
            // stand on the map yet. A point off the map counts as blocked, which makes an outward
            // snap stop at the map edge.
            bool isFree(BWAPI::Position p) const
            {
                if (!p.isValid() || forgeBox.contains(p) || gatewayBox.contains(p)) return false;
                const BWAPI::WalkPosition walk(p.x / 8, p.y / 8);
                return !obstacleWalkTiles.contains(walk) && BWAPI::BroodwarPtr->isWalkable(walk);
            }

            // Moves a gap end onto the edge of the obstacle it lies at: a free end outwards, away
            // from the other end, until it meets the obstacle; a blocked end inwards to the last
            // blocked point.
            BWAPI::Position snap(BWAPI::Position p, BWAPI::Position other) const
            {
                // The step count also limits an outward move to about the length of the gap. When
                // it is 0, neither loop runs, so moved never divides by zero.
                const int n = int(Geo::approxDistance(p.x - other.x, p.y - other.y));
                if (isFree(p))
                {
                    for (int k = 1; k <= n; ++k)
                        if (const BWAPI::Position q = moved(p, other, k, n, -1); !isFree(q)) return q;
                    return p;
                }
                BWAPI::Position last = p;
                for (int k = 1; k <= n; ++k)
                {
                    const BWAPI::Position q = moved(p, other, k, n, +1);
                    if (isFree(q)) return last;
                    last = q;
                }
                // Everything up to the other end is blocked, so there is no edge to stop at and
                // the end stays as given.
                return p;
            }

            void setGap()
            {
                const BWAPI::Position a = layout.gapEnd1;
                const BWAPI::Position b = layout.gapEnd2;
                layout.gapCenter = BWAPI::Position((a.x + b.x) / 2, (a.y + b.y) / 2);
                gapLength = std::hypot(double(b.x - a.x), double(b.y - a.y));
                // Started units count in full: 100 pixels are 6.25 units and give 7. The small
                // subtraction keeps an exact multiple, such as 96 pixels, from becoming 7 through
                // floating-point error.
                layout.gapSize = int(std::ceil(gapLength / 16.0 - 0.00001));
            }

            // Units 23 pixels wide, spread evenly over the gap.
            void setPlugPositions()
            {
                const double d = gapLength;
                // The smallest count that leaves no space wider than 15 pixels: n units make n + 1
                // spaces, and (d - 23n) / (n + 1) <= 15 means n >= (d - 15) / 38. A gap of 100
                // pixels gives 2.24, so 3 units with spaces of 7.75 pixels.
                const int n = int(std::ceil((d - 15.0) / 38.0 - 0.0001));
                if (n <= 0 || d <= 0.0) return;
                const double spacing = (d - 23.0 * n) / (n + 1);
                const BWAPI::Position a = layout.gapEnd1;
                const BWAPI::Position b = layout.gapEnd2;
                for (int i = 0; i < n; ++i)
                {
                    // The middle of unit i lies after i + 1 spaces, i whole units and half a unit.
                    // In the 100-pixel gap the three middles are at 19.25, 50 and 80.75 pixels
                    // from gapEnd1.
                    const double fraction = ((i + 1) * spacing + 23.0 * i + 11.5) / d;
                    layout.plugPositions.insert(BWAPI::Position(a.x + int(std::lround((b.x - a.x) * fraction)),
                                                                a.y + int(std::lround((b.y - a.y) * fraction))));
                }
            }

            void floodInside()
            {
                auto &inside = layout.insideTiles;
                addFootprint(inside, BWAPI::UnitTypes::Protoss_Forge, layout.forge);
                addFootprint(inside, BWAPI::UnitTypes::Protoss_Gateway, layout.gateway);
                Geo::tilesOnLine(layout.gapEnd1.x / 32, layout.gapEnd1.y / 32, layout.gapEnd2.x / 32, layout.gapEnd2.y / 32, gapLine);
                inside.insert(gapLine.begin(), gapLine.end());
                if (!natural) return;

                // The buildings and the gap line count as visited, so the flood cannot cross them.
                std::set<BWAPI::TilePosition> visited = inside;
                const BWAPI::TilePosition gapTile(layout.gapCenter.x / 32, layout.gapCenter.y / 32);
                const BWEM::Map &terrain = BWEM::Map::Instance();
                // The flood starts diagonally up and left of the depot, just off its footprint. If
                // that tile is not walkable, nothing but the buildings and the gap line ends up
                // inside.
                std::deque<BWAPI::TilePosition> queue{BWAPI::TilePosition(natural->depotTile.x - 1, natural->depotTile.y - 1)};
                while (!queue.empty())
                {
                    const BWAPI::TilePosition tile = queue.front();
                    queue.pop_front();
                    if (!visited.insert(tile).second) continue;
                    if (!tile.isValid() || !isTileWalkable(tile)) continue;
                    // Close to the gap a tile counts whatever area it belongs to, so ground
                    // between the area border and the wall is still inside. Farther away the area
                    // check keeps the flood from running off through other exits of the natural.
                    if (int(Geo::approxDistance(tile.x - gapTile.x, tile.y - gapTile.y)) > 6 &&
                        terrain.GetNearestArea(tile) != natural->area)
                        continue;
                    inside.insert(tile);
                    for (const auto &[dx, dy] : neighbours) queue.emplace_back(tile.x + dx, tile.y + dy);
                }
            }

            bool isOutside(BWAPI::TilePosition tile) const
            {
                return tile.isValid() && isTileWalkable(tile) && !layout.insideTiles.contains(tile);
            }

            void addOutside(BWAPI::TilePosition tile)
            {
                layout.outsideTiles.insert(tile);
                layout.nearOutsideTiles.insert(tile);
            }

            // The face tiles are collected in a first pass and taken out of the inside set in a
            // second. Erasing them at once would make them look like outside ground, and the
            // building tiles behind them would then be taken for face tiles too.
            void addOuterFace(BWAPI::UnitType type, BWAPI::TilePosition building)
            {
                std::set<BWAPI::TilePosition> footprint;
                addFootprint(footprint, type, building);
                for (BWAPI::TilePosition tile : footprint)
                    for (const auto &[dx, dy] : neighbours)
                        if (isOutside(BWAPI::TilePosition(tile.x + dx, tile.y + dy)))
                        {
                            addOutside(tile);
                            break;
                        }
                for (BWAPI::TilePosition tile : footprint)
                    if (layout.outsideTiles.contains(tile)) layout.insideTiles.erase(tile);
            }

            void addOuterFaces()
            {
                addOuterFace(BWAPI::UnitTypes::Protoss_Forge, layout.forge);
                addOuterFace(BWAPI::UnitTypes::Protoss_Gateway, layout.gateway);
                // The gap tiles themselves stay inside and only the open ground beside them
                // becomes outside, so the outside flood cannot come in through the gap.
                for (BWAPI::TilePosition tile : gapLine)
                    for (const auto &[dx, dy] : neighbours)
                        if (const BWAPI::TilePosition next(tile.x + dx, tile.y + dy); isOutside(next)) addOutside(next);
            }

            void floodOutside()
            {
                std::deque<std::pair<BWAPI::TilePosition, int>> queue;
                for (BWAPI::TilePosition tile : layout.outsideTiles) queue.emplace_back(tile, 0);
                // Kept apart from outsideTiles, because the starting tiles are already in that set
                // and would otherwise never spread.
                std::set<BWAPI::TilePosition> visited;
                while (!queue.empty())
                {
                    const auto [tile, depth] = queue.front();
                    queue.pop_front();
                    if (!visited.insert(tile).second) continue;
                    if (!isOutside(tile)) continue;
                    layout.outsideTiles.insert(tile);
                    // All starting tiles enter at depth 0 and the queue is first in, first out, so
                    // a tile is met at its smallest depth. Depths 0 to 2 are also near; depth 10
                    // is still outside but spreads no further.
                    if (depth < 3) layout.nearOutsideTiles.insert(tile);
                    if (depth >= 10) continue;
                    for (const auto &[dx, dy] : neighbours) queue.emplace_back(BWAPI::TilePosition(tile.x + dx, tile.y + dy), depth + 1);
                }
            }
        };

        const StartLocation *startLocationOf(Base *main)
        {
            for (const StartLocation &startLocation : Map::startLocations)
                if (startLocation.main == main) return &startLocation;
            return nullptr;
        }
    }

    Site siteOf(Base *main)
    {
        const StartLocation *startLocation = main ? startLocationOf(main) : nullptr;
        if (!startLocation) return {};

        Site site{nullptr, startLocation->mainChoke, startLocation->naturalChoke};
        if (site.mainChoke == site.naturalChoke)
            site.natural = main;
        else
        {
            // The override's natural wins; a null from it falls back to the start location's own.
            site.natural = Map::mapSpecificOverride ? Map::mapSpecificOverride->getNatural(main) : nullptr;
            if (!site.natural) site.natural = startLocation->natural;
        }
        return site;
    }

    WallLayout findWall(Base *main)
    {
        const Site site = siteOf(main);
        natural = site.natural;
        mainChoke = site.mainChoke;
        naturalChoke = site.naturalChoke;
        // A null main yields an empty site and leaves here, so main can be dereferenced below.
        if (!natural || !mainChoke || !naturalChoke) return {};

        if (Map::mapSpecificOverride)
            if (std::optional<WallLayout> fixed = Map::mapSpecificOverride->getWallLayout(main->depotTile.x, main->depotTile.y))
            {
                if (isUsable(*fixed))
                {
                    // The obstacles must be this map's, not those an earlier search left behind.
                    computeObstacleSets();
                    completeWall(*fixed);
                }
                // An unusable fixed layout is returned uncompleted instead of starting a search,
                // so the caller still sees the marker for a map without a wall.
                return std::move(*fixed);
            }

        placedTiles.clear();
        reservedTiles.clear();
        // Must precede computePathEndpoints, which passes over reserved tiles when it picks the
        // path target.
        addFootprint(reservedTiles, BWAPI::UnitTypes::Protoss_Nexus, natural->depotTile);
        computePathEndpoints();
        computeObstacleSets();
        computeNaturalOptions();
        WallLayout layout = findWallLayout();
        if (!isUsable(layout)) return {};
        return layout;
    }

    void completeWall(WallLayout &layout)
    {
        Completion(layout).run();
    }
}
