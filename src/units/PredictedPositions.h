#pragma once

#include <BWAPI/Position.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>

// Where a unit will be on each frame of the command latency, first frame first. The list is
// refilled for every unit every frame, so it lives inside the unit's record rather than on the
// heap: writing it then touches memory the frame's update has just touched anyway. The latency
// never comes near the capacity; a longer list keeps its first `capacity` frames.
class PredictedPositions
{
public:
    static constexpr std::size_t capacity = 32;

    void assign(std::size_t count, BWAPI::Position position)
    {
        size_ = std::min(count, capacity);
        std::fill(begin(), end(), position);
    }

    PredictedPositions &operator=(std::initializer_list<BWAPI::Position> positions)
    {
        size_ = std::min(positions.size(), capacity);
        std::copy_n(positions.begin(), size_, items.begin());
        return *this;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    BWAPI::Position *begin() { return items.data(); }
    BWAPI::Position *end() { return items.data() + size_; }
    const BWAPI::Position *begin() const { return items.data(); }
    const BWAPI::Position *end() const { return items.data() + size_; }

    BWAPI::Position &operator[](std::size_t i) { return items[i]; }
    const BWAPI::Position &operator[](std::size_t i) const { return items[i]; }
    const BWAPI::Position &front() const { return items[0]; }
    const BWAPI::Position &back() const { return items[size_ - 1]; }

private:
    std::array<BWAPI::Position, capacity> items{};
    std::size_t size_ = 0;
};
