/*
 * Turns an area id into a repeatable colour by hue conversion at fixed saturation and full
 * brightness.
 */
#include "draw/Palette.h"

#include <cmath>

namespace host::draw::palette
{
    Rgb areaColour(int areaId)
    {
        // Id 1 gives 137.508 degrees, hue 2.29 and so case 2: g is 0.75, b about 0.22, and adding
        // m = 0.25 yields {64, 255, 120}.
        const double hue = std::fmod(double(areaId) * 137.508, 360.0) / 60.0;
        const double saturation = 0.75, value = 1.0;
        const double chroma = value * saturation;
        const double x = chroma * (1.0 - std::fabs(std::fmod(hue, 2.0) - 1.0));
        double r = 0, g = 0, b = 0;
        switch (int(hue))
        {
        case 0: r = chroma, g = x; break;
        case 1: r = x, g = chroma; break;
        case 2: g = chroma, b = x; break;
        case 3: g = x, b = chroma; break;
        case 4: r = x, b = chroma; break;
        default: r = chroma, b = x; break;
        }
        const double m = value - chroma;
        auto byte = [m](double c) { return std::uint8_t(std::lround((c + m) * 255.0)); };
        return {byte(r), byte(g), byte(b)};
    }
}
