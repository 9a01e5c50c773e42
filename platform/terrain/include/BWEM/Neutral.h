#pragma once

#include "BWAPI/Position.h"
#include "BWAPI/Unit.h"
#include "BWAPI/UnitType.h"

#include <cstdint>
#include <vector>

namespace BWEM
{
    // A static neutral unit of the map as it stood at game start.
    class Neutral
    {
    public:
        Neutral(BWAPI::Unit unit, BWAPI::UnitType type, BWAPI::TilePosition topLeft, BWAPI::TilePosition size);
        virtual ~Neutral() = default;
        Neutral(const Neutral &) = delete;
        Neutral &operator=(const Neutral &) = delete;

        BWAPI::Unit Unit() const { return unit; }
        BWAPI::UnitType Type() const { return type; }
        // Top-left tile of the footprint.
        BWAPI::TilePosition TopLeft() const { return topLeft; }
        // Footprint size in tiles.
        BWAPI::TilePosition Size() const { return size; }
        BWAPI::TilePosition BottomRight() const { return topLeft + size - BWAPI::TilePosition(1, 1); }
        // Centre of the footprint in pixels.
        BWAPI::Position Pos() const;

        // Neutrals of one type on one spot form a stack; this is the one above (null at the top).
        const Neutral *NextStacked() const { return nextStacked; }
        const Neutral *PreviousStacked() const { return previousStacked; }
        // It stands between two or more areas, so its chokepoints are blocked while it stands.
        bool Blocking() const { return blocking; }
        // The areas it stands between, in the order its doors were found.
        const std::vector<int16_t> &BlockedAreas() const { return blockedAreas; }

    private:
        friend class Map;

        Neutral *nextStacked = nullptr;
        Neutral *previousStacked = nullptr;
        bool blocking = false;
        std::vector<int16_t> blockedAreas;
        std::vector<BWAPI::WalkPosition> trueDoors;
        int wall = -1;   // blocking neutrals that touch share a wall number
        BWAPI::Unit unit;
        BWAPI::UnitType type;
        BWAPI::TilePosition topLeft;
        BWAPI::TilePosition size;
    };

    class Ressource : public Neutral
    {
    public:
        Ressource(BWAPI::Unit unit, BWAPI::UnitType type, BWAPI::TilePosition topLeft, BWAPI::TilePosition size,
                  int initialAmount);
        int InitialAmount() const { return initialAmount; }

    private:
        int initialAmount;
    };

    class Mineral : public Ressource
    {
    public:
        using Ressource::Ressource;
    };

    class Geyser : public Ressource
    {
    public:
        using Ressource::Ressource;
    };

    // A neutral building of the map (or a pit door); it stands on the ground until destroyed.
    class StaticBuilding : public Neutral
    {
    public:
        using Neutral::Neutral;
    };

    // Mineral fields this small are walls that workers mine out, not a base's resources.
    constexpr int smallMineralAmount = 8;
}
