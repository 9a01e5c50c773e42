#pragma once

#include "draw/Raster.h"

// The colours of the map picture; the README's table of them follows this file.
namespace host::draw::palette
{
    constexpr Rgb unwalkable{20, 20, 24};
    // Walkable ground: grey by ground level (low, high, very high); doodad heights and unbuildable
    // ground a little darker, then tinted with the colour of its area.
    constexpr Rgb groundLevels[3] = {{105, 105, 105}, {155, 155, 155}, {205, 205, 205}};
    constexpr double doodadDarkening = 0.12;
    constexpr double unbuildableDarkening = 0.22;
    constexpr double areaTint = 0.35;

    constexpr Rgb baseMineral{60, 220, 255};
    constexpr Rgb otherMineral{30, 105, 125};   // not mined from any base: blockers, stray fields
    constexpr Rgb baseGeyser{0, 200, 110};
    constexpr Rgb otherGeyser{0, 95, 55};
    constexpr Rgb staticBuilding{125, 80, 40};
    constexpr Rgb depot{255, 255, 255};

    constexpr Rgb choke{255, 150, 0};
    constexpr Rgb blockedChoke{255, 40, 40};
    constexpr Rgb chokeMiddle{255, 255, 0};

    constexpr Rgb pylonSlot{60, 130, 255};
    constexpr Rgb mediumSlot{90, 230, 60};
    constexpr Rgb largeSlot{190, 90, 255};
    constexpr Rgb cannon{255, 70, 150};
    constexpr Rgb defencePylon{150, 200, 255};
    constexpr Rgb wallBuilding{255, 200, 0};
    constexpr Rgb wallGap{0, 0, 0};

    // Game pictures: players' units and sight by player index (repeating after four), ground a
    // player sees tinted with its colour, ground nobody sees darkened, other neutrals brown.
    constexpr Rgb players[4] = {{40, 110, 255}, {235, 45, 35}, {245, 210, 0}, {0, 190, 90}};
    constexpr double sightTint = 0.3;
    constexpr double fogDarkening = 0.45;
    constexpr double unfinishedLightening = 0.5;
    constexpr double groundUnitLightening = 0.35;

    // A distinct muted colour per area id, stepping round the colour wheel by the golden angle.
    Rgb areaColour(int areaId);
}
