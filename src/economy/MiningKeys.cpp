/*
 * Builds, hashes and orders the keys under which mining observations are looked up. Tiles are
 * range-checked before they are narrowed to bytes. Movement states are laid out as seven bytes and
 * run through a table-driven CRC, whose result is kept in the key.
 */
#include "economy/MiningKeys.h"

#include <array>
#include <stdexcept>
#include <tuple>

namespace WorkerMiningOptimization
{
    TilePosition TilePosition::fromTile(int tileX, int tileY)
    {
        if (tileX < 0 || tileX >= 256) throw std::runtime_error("Failed to construct TilePosition from BWAPI::TilePosition: x out of bounds");
        // The cast turns a negative y into a huge number, so one test covers both ends: -1 becomes
        // 4294967295.
        if (unsigned(tileY) > 255) throw std::runtime_error("Failed to construct TilePosition from BWAPI::TilePosition: y out of bounds");
        return TilePosition(std::uint8_t(tileX), std::uint8_t(tileY));
    }
}

namespace
{
    // Entry i is the CRC remainder of the single byte i, worked out at compile time, so hashing
    // takes one lookup per byte.
    constexpr std::array<std::uint16_t, 256> crcTable = [] {
        std::array<std::uint16_t, 256> table{};
        for (unsigned i = 0; i < 256; ++i)
        {
            unsigned crc = i << 8;
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
            table[i] = std::uint16_t(crc);
        }
        return table;
    }();
}

std::uint16_t crc16CcittFalse(const std::uint8_t *bytes, std::size_t count)
{
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i) crc = std::uint16_t((crc << 8) ^ crcTable[((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

std::uint16_t PositionAndVelocity::hash() const
{
    // The cached value is not reset when a field changes, so the fields must be final before the
    // first call.
    if (hashCached) return hashValue;
    const auto ux = std::uint16_t(x), uy = std::uint16_t(y);
    const std::uint8_t bytes[7] = {std::uint8_t(ux & 0xFF), std::uint8_t(ux >> 8), std::uint8_t(uy & 0xFF), std::uint8_t(uy >> 8),
                                   std::uint8_t(velocityX), std::uint8_t(velocityY), angle};
    hashValue = crc16CcittFalse(bytes, 7);
    hashCached = true;
    return hashValue;
}

bool PositionAndVelocity::before(const PositionAndVelocity &other) const
{
    // As unsigned numbers, negative coordinates sort last: x = -1 compares as 65535.
    return std::make_tuple(std::uint16_t(x), std::uint16_t(y), velocityX, velocityY, angle) <
           std::make_tuple(std::uint16_t(other.x), std::uint16_t(other.y), other.velocityX, other.velocityY, other.angle);
}
