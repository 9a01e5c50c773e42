#pragma once

#include <BWAPI/UnitType.h>

#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

// Storage that is zero without being written: memory fresh from the system comes zeroed, so a
// map-sized grid costs nothing when it is made (often in the middle of a frame, on a player's
// first unit) and its pages are filled in as its cells are used. Large storage is mapped from the
// system directly: the heap may hand back memory it had before and then has to clear it, a
// megabyte a grid. New elements are left as the allocation gives them, so storage is only ever
// made at its full size.
namespace ZeroedStorage
{
    void *allocate(std::size_t bytes);
    void release(void *p, std::size_t bytes);
}

template <class T>
struct ZeroedAllocator
{
    using value_type = T;
    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U> &)
    {
    }
    T *allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T *>(ZeroedStorage::allocate(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) { ZeroedStorage::release(p, n * sizeof(T)); }
    template <class U>
    void construct(U *) noexcept
    {
    }
    template <class U, class... Args>
    void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
    bool operator==(const ZeroedAllocator &) const { return true; }
};

// One signed value per walk tile of the map, column-major: walk tile (x, y) is at x x height + y.
struct RangeGrid
{
    int width = 0;  // map width in walk tiles
    int height = 0; // map height in walk tiles
    std::vector<int, ZeroedAllocator<int>> data;

    void resize(int mapWidthTiles, int mapHeightTiles);
    // Adds delta to every walk tile holding a pixel within `range` of the footprint of `type`
    // centred at pixel (x, y); tiles off the map are skipped.
    void add(BWAPI::UnitType type, int range, int delta, int x, int y);
    // The same values as add(type, range, -delta, fromX, fromY) then add(type, range, delta, toX,
    // toY), writing only the walk tiles the two footprints do not share: a unit that stepped one
    // walk tile changes a thin rim of its reach, not all of it. The rim of each short step is
    // worked out once per type and range and kept with its offsets.
    void move(BWAPI::UnitType type, int range, int delta, int fromX, int fromY, int toX, int toY);

    int atWalk(int walkX, int walkY) const { return data[std::size_t(walkX * height + walkY)]; }
    // The value at a pixel inside the map.
    int operator()(int x, int y) const { return atWalk(x >> 3, y >> 3); }

    // The walk-tile offsets (dx, dy), ordered by dx then dy, that `add` touches around the centre's
    // walk tile. They depend only on type and range and are kept for the whole process.
    using Offsets = std::vector<std::pair<int, int>>;
    static const Offsets &footprintOffsets(BWAPI::UnitType type, int range);
    // Drops the kept offsets, so that a benchmark can measure their first use again.
    static void forgetFootprintOffsets();

    struct Column;

private:
    void addColumns(const std::vector<Column> &columns, int delta, int x, int y);
};
