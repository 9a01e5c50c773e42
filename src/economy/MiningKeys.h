#pragma once

#include <cstdint>
#include <memory>

class MyWorkerImpl;

namespace WorkerMiningOptimization
{
    // The tile of a mineral field as the mining observations key it: two bytes, ordered by x then y.
    // Kept apart from the game's tile type, whose coordinates are 32-bit.
    struct TilePosition
    {
        std::uint8_t x = 0;
        std::uint8_t y = 0;

        TilePosition() = default;
        TilePosition(std::uint8_t x, std::uint8_t y) : x(x), y(y) {}
        // From a game tile; throws std::runtime_error when either coordinate is outside 0..255.
        static TilePosition fromTile(int tileX, int tileY);

        auto operator<=>(const TilePosition &) const = default;
    };
}

// A worker's movement state in one frame: position, velocity and facing, as the mining
// observations record it. Equal states hash equally; the hash is cached once computed.
struct PositionAndVelocity
{
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int8_t velocityX = 0;
    std::int8_t velocityY = 0;
    std::uint8_t angle = 255;

    PositionAndVelocity() = default;
    PositionAndVelocity(std::int16_t x, std::int16_t y, std::int8_t velocityX, std::int8_t velocityY, std::uint8_t angle)
        : x(x), y(y), velocityX(velocityX), velocityY(velocityY), angle(angle)
    {
    }

    // The worker's present state, in a new shared key.
    static std::shared_ptr<PositionAndVelocity> fromWorker(const MyWorkerImpl &worker);

    // CRC-16/CCITT-FALSE of the seven data bytes (x, y little-endian, then the three movement bytes).
    std::uint16_t hash() const;

    bool operator==(const PositionAndVelocity &other) const
    {
        return x == other.x && y == other.y && velocityX == other.velocityX && velocityY == other.velocityY && angle == other.angle;
    }
    // The plan comparisons' order: x and y as unsigned 16-bit numbers, then the velocities (signed),
    // then the angle.
    bool before(const PositionAndVelocity &other) const;

private:
    mutable bool hashCached = false;
    mutable std::uint16_t hashValue = 0;
};

struct PositionAndVelocityHash
{
    std::size_t operator()(const PositionAndVelocity &key) const { return key.hash(); }
};

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, not reflected, no final xor).
std::uint16_t crc16CcittFalse(const std::uint8_t *bytes, std::size_t count);
