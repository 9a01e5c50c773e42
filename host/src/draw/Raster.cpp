/*
 * Implements clipped drawing on a row-by-row pixel array. Rectangles are clipped once before their
 * loops, and outlines and lines are built from fillRect, so they inherit its clipping. mix works
 * on colours alone.
 */
#include "draw/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace host::draw
{
    // Negative sizes become 0. The factors are widened before multiplying, so a large picture does
    // not overflow int.
    Raster::Raster(int width, int height, Rgb background)
        : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(std::size_t(width_) * std::size_t(height_), background)
    {
    }

    void Raster::set(int x, int y, Rgb colour)
    {
        if (inside(x, y)) pixels_[index(x, y)] = colour;
    }

    void Raster::fillRect(int x, int y, int w, int h, Rgb colour)
    {
        // Right and bottom are exclusive: x = -3 with w = 5 paints columns 0 and 1.
        const int left = std::max(x, 0), right = std::min(x + w, width_);
        const int top = std::max(y, 0), bottom = std::min(y + h, height_);
        for (int py = top; py < bottom; ++py)
            for (int px = left; px < right; ++px) pixels_[index(px, py)] = colour;
    }

    void Raster::outlineRect(int x, int y, int w, int h, Rgb colour, int thickness)
    {
        // Capping the thickness at the sides keeps the strips inside the rectangle; a zero or
        // negative size draws nothing.
        const int t = std::min({thickness, w, h});
        if (t <= 0) return;
        fillRect(x, y, w, t, colour);
        fillRect(x, y + h - t, w, t, colour);
        fillRect(x, y, t, h, colour);
        fillRect(x + w - t, y, t, h, colour);
    }

    void Raster::line(int x0, int y0, int x1, int y1, Rgb colour, int thickness)
    {
        // A pen of 3 is centred on the line, while a pen of 2 extends right and down.
        const int offset = (thickness - 1) / 2;
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        // Integer Bresenham: one error term decides both steps, and both may happen in one turn.
        // From (0,0) to (2,1) it visits (0,0), (1,1), (2,1).
        int error = dx + dy;
        while (true)
        {
            fillRect(x0 - offset, y0 - offset, thickness, thickness, colour);
            if (x0 == x1 && y0 == y1) return;
            const int twice = 2 * error;
            if (twice >= dy)
            {
                error += dy;
                x0 += sx;
            }
            if (twice <= dx)
            {
                error += dx;
                y0 += sy;
            }
        }
    }

    Rgb mix(Rgb from, Rgb to, double amount)
    {
        auto channel = [amount](std::uint8_t a, std::uint8_t b) {
            return std::uint8_t(std::lround(double(a) + (double(b) - double(a)) * std::clamp(amount, 0.0, 1.0)));
        };
        return {channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b)};
    }
}
