#pragma once

#include <cmath>
#include <cstdlib>
#include <ostream>

namespace BWAPI
{
    // The game's octagonal distance approximation over a vector (dx, dy).
    unsigned int approxDistance(int dx, int dy);

    // Size of the current game's map in tiles; 0 x 0 when no game is attached.
    int currentMapWidth();
    int currentMapHeight();

    // An integer point in units of Scale pixels: 1 for pixels, 8 for walk tiles, 32 for tiles.
    template<int Scale>
    class Point
    {
    public:
        int x = 0;
        int y = 0;

        constexpr Point() = default;
        constexpr Point(int x_, int y_) : x(x_), y(y_) {}

        // Conversion between scales: multiplies, or divides truncating toward zero.
        template<int Other>
        constexpr explicit Point(const Point<Other> &other)
            : x(convert<Other>(other.x)), y(convert<Other>(other.y)) {}

        constexpr bool operator==(const Point &o) const { return x == o.x && y == o.y; }
        constexpr bool operator!=(const Point &o) const { return !(*this == o); }
        constexpr bool operator<(const Point &o) const { return x < o.x || (x == o.x && y < o.y); }
        constexpr bool operator>(const Point &o) const { return o < *this; }
        constexpr bool operator<=(const Point &o) const { return !(o < *this); }
        constexpr bool operator>=(const Point &o) const { return !(*this < o); }

        constexpr Point operator+(const Point &o) const { return {x + o.x, y + o.y}; }
        constexpr Point operator-(const Point &o) const { return {x - o.x, y - o.y}; }
        constexpr Point operator-() const { return {-x, -y}; }
        constexpr Point operator*(int f) const { return {x * f, y * f}; }
        constexpr Point operator/(int d) const { return d == 0 ? Point{} : Point{x / d, y / d}; }
        constexpr Point operator%(int d) const { return d == 0 ? Point{} : Point{x % d, y % d}; }
        Point &operator+=(const Point &o) { return *this = *this + o; }
        Point &operator-=(const Point &o) { return *this = *this - o; }
        Point &operator*=(int f) { return *this = *this * f; }
        Point &operator/=(int d) { return *this = *this / d; }

        // Inside the current map: 0 <= x < width and 0 <= y < height in this point's units.
        bool isValid() const
        {
            return x >= 0 && y >= 0 && x < currentMapWidth() * 32 / Scale && y < currentMapHeight() * 32 / Scale;
        }

        // Clamps the point into the current map.
        Point &makeValid()
        {
            const int w = currentMapWidth() * 32 / Scale;
            const int h = currentMapHeight() * 32 / Scale;
            x = x < 0 ? 0 : (x >= w ? w - 1 : x);
            y = y < 0 ? 0 : (y >= h ? h - 1 : y);
            // A map of size 0 would clamp to -1.
            x = x < 0 ? 0 : x;
            y = y < 0 ? 0 : y;
            return *this;
        }

        // Euclidean distance.
        double getDistance(const Point &o) const
        {
            const double dx = double(x) - o.x;
            const double dy = double(y) - o.y;
            return std::sqrt(dx * dx + dy * dy);
        }
        double getLength() const { return getDistance(Point{}); }

        // The game's approximate distance.
        int getApproxDistance(const Point &o) const { return int(approxDistance(x - o.x, y - o.y)); }

    private:
        template<int Other>
        static constexpr int convert(int v)
        {
            if constexpr (Other > Scale) return v * (Other / Scale);
            else if constexpr (Other < Scale) return v / (Scale / Other);
            else return v;
        }
    };

    template<int Scale>
    std::ostream &operator<<(std::ostream &out, const Point<Scale> &p)
    {
        return out << '(' << p.x << ',' << p.y << ')';
    }

    using Position = Point<1>;
    using WalkPosition = Point<8>;
    using TilePosition = Point<32>;

    namespace Positions
    {
        constexpr Position Invalid{32000, 32000};
        constexpr Position None{32000, 32032};
        constexpr Position Unknown{32000, 32064};
        constexpr Position Origin{0, 0};
    }
    namespace WalkPositions
    {
        constexpr WalkPosition Invalid{4000, 4000};
        constexpr WalkPosition None{4000, 4004};
        constexpr WalkPosition Unknown{4000, 4008};
        constexpr WalkPosition Origin{0, 0};
    }
    namespace TilePositions
    {
        constexpr TilePosition Invalid{1000, 1000};
        constexpr TilePosition None{1000, 1001};
        constexpr TilePosition Unknown{1000, 1002};
        constexpr TilePosition Origin{0, 0};
    }
}
