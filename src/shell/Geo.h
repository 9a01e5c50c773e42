#pragma once

#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// Integer geometry shared by every subsystem. Positions are pixels (32 per tile, 8 per walk tile),
// x to the right and y downward. Functions that find nothing answer BWAPI::Positions::Invalid, and
// that value passed as an argument means "not given".
namespace Geo
{
    // The game's octagonal approximation of the length of (dx, dy), as BWAPI::approxDistance
    // computes it; written out here so that the start-up's millions of calls are inlined.
    inline unsigned int approxDistance(int dx, int dy)
    {
        unsigned int a = unsigned(dx < 0 ? -dx : dx);
        unsigned int b = unsigned(dy < 0 ? -dy : dy);
        if (a < b) std::swap(a, b);
        if (b <= (a >> 2)) return a;
        return a - (a >> 4) - (a >> 6) + ((3 * b) >> 3) + ((3 * b) >> 8);
    }

    // A unit type's tile size and the pixel extents of its box around the unit's position.
    struct UnitDimensions
    {
        int tileWidth;
        int tileHeight;
        int left;
        int up;
        int right;
        int down;
    };

    constexpr int unitTypeCount = 234;

    // One row per unit type id, from the type data (all zero for the special types).
    const std::array<UnitDimensions, unitTypeCount> &dimensionTable();
    inline const UnitDimensions &dimensions(BWAPI::UnitType type) { return dimensionTable()[type.getID()]; }

    // Gap between two footprints by approximate distance; 0 when they touch or overlap.
    int edgeToEdgeDistance(BWAPI::UnitType typeA, int xA, int yA, BWAPI::UnitType typeB, int xB, int yB);
    // The same from the types' rows, inline for loops that hold the table (the combat simulation).
    inline int edgeToEdgeDistance(const UnitDimensions &a, int xA, int yA, const UnitDimensions &b, int xB, int yB)
    {
        const int gapX = std::max({0, (xB - b.left) - (xA + a.right) - 1, (xA - a.left) - (xB + b.right) - 1});
        const int gapY = std::max({0, (yB - b.up) - (yA + a.down) - 1, (yA - a.up) - (yB + b.down) - 1});
        return int(approxDistance(gapX, gapY));
    }
    // Gap from a footprint to a point by approximate distance.
    int edgeToPointDistance(BWAPI::UnitType type, int x, int y, int px, int py);
    // Touching edges count as overlap.
    bool footprintsOverlap(BWAPI::UnitType typeA, int xA, int yA, BWAPI::UnitType typeB, int xB, int yB);
    // Every walk tile under the footprint is walkable.
    bool footprintWalkable(BWAPI::UnitType type, int x, int y);

    // One entry of the offset table: a pixel offset and its approximate distance from (0, 0).
    struct Offset
    {
        int distance;
        int dx;
        int dy;
    };

    // Every offset within 256 pixels by approximate distance, ordered by distance, then dx, then dy.
    extern std::vector<Offset> offsetTable;
    // Rebuilds the offset table (every game start).
    void buildOffsetTable();

    // Nearest point around (x, y) within radius that is off the map or unwalkable, walking the
    // offset table; with away given, only points within 45 degrees of the direction from away
    // through (x, y). Radii above 256 use the wide search.
    BWAPI::Position nearestUnwalkablePosition(int radius, int x, int y, BWAPI::Position away = BWAPI::Positions::Invalid);
    // Scans the whole square of the radius for the unwalkable point nearest to from; with away
    // given, only points within 90 degrees of the direction from away through (x, y).
    BWAPI::Position nearestUnwalkablePositionWide(int radius, int x, int y, BWAPI::Position from, BWAPI::Position away);

    // Appends the distinct walkable pixels on the segment, in order from the first point.
    void walkablePositionsOnLine(int x1, int y1, int x2, int y2, std::vector<BWAPI::Position> &out);
    // Appends the distinct map tiles on the segment between two tiles, in order from the first.
    void tilesOnLine(int tx1, int ty1, int tx2, int ty2, std::vector<BWAPI::TilePosition> &out);

    // (dx, dy) scaled to the approximate length; Invalid for a zero vector.
    BWAPI::Position scaleToLength(int length, int dx, int dy);

    // The 344 offsets of the outline of a rounded 108 x 76 rectangle around (0, 0), in order.
    const std::vector<BWAPI::Position> &outlinePattern();
    // Appends the outline pattern moved to (x, y).
    void offsetPattern(int x, int y, std::vector<BWAPI::Position> &out);

    // Side of a tile rectangle a point lies on: 0 above, 1 below, 2 left, 3 right, 8 inside.
    int sideOfRectangle(int tileX, int tileY, int width, int height, int px, int py);

    // The game's 256-step directions: 0 up, 64 right, -128 down, -64 left.
    // Entry k: the least integer not below 256 x tan((k + 1) x pi / 128); the last is the largest value.
    const std::array<std::uint32_t, 64> &arctanTable();
    // Entry d: the unit vector of direction d, scaled by 256.
    const std::array<BWAPI::Position, 256> &directionVectors();
    // Direction of (dx, dy), -128..127.
    int direction(int dx, int dy);

    // One frame of unit movement: moves by the current heading and speed, turns toward the wanted
    // heading by at most turnRate, then accelerates within 0..topSpeed.
    void movementStep(int &x, int &y, int &heading, int wantedHeading, int turnRate, int &speed, int acceleration,
                      int topSpeed);
}
