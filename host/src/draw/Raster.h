#pragma once

#include <cstdint>
#include <vector>

namespace host::draw
{
    struct Rgb
    {
        std::uint8_t r = 0, g = 0, b = 0;
        bool operator==(const Rgb &) const = default;
    };

    // A picture in memory, rows from the top. Drawing outside it is clipped, so callers can draw
    // shapes that reach over the map's edge.
    class Raster
    {
    public:
        Raster(int width, int height, Rgb background = {});

        int width() const { return width_; }
        int height() const { return height_; }
        bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
        Rgb at(int x, int y) const { return pixels_[index(x, y)]; }
        const std::vector<Rgb> &pixels() const { return pixels_; }

        void set(int x, int y, Rgb colour);
        void fillRect(int x, int y, int w, int h, Rgb colour);
        // The rectangle's border, `thickness` pixels wide, inside the rectangle.
        void outlineRect(int x, int y, int w, int h, Rgb colour, int thickness = 1);
        // The straight line, both ends included, drawn with a square pen `thickness` pixels wide.
        void line(int x0, int y0, int x1, int y1, Rgb colour, int thickness = 1);

    private:
        std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(width_) + std::size_t(x); }

        int width_;
        int height_;
        std::vector<Rgb> pixels_;
    };

    // `amount` of the way from `from` to `to`, 0 to 1.
    Rgb mix(Rgb from, Rgb to, double amount);
}
