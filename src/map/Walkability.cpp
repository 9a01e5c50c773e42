/*
 * Reduces the game's walk tiles to one flag per build tile and derives from it the distances to
 * obstacles and a push away from them. initialize builds the grids from the terrain in full, then
 * lays the start location and the static neutral units on top through setWalkable. From then on
 * setWalkable changes the flags and repairs just the cells whose run lengths are affected. Unit
 * events end in the same call, and PathFinding is told only when it reports that a tile really
 * changed.
 */
#include "map/Walkability.h"

#include "map/Map.h"
#include "map/PathFinding.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitType.h>

#include <algorithm>
#include <map>
#include <set>

namespace Walkability
{
    std::vector<bool> terrainWalkable;
    std::vector<bool> walkable;
    std::vector<std::array<uint16_t, 8>> runLengths;
    std::vector<uint16_t> passageWidth;
    std::vector<uint16_t> clearance;
    std::vector<Vector> wallRepulsion;

    namespace
    {
        // Opposite directions are 0 and 1, 2 and 3, 4 and 7, 5 and 6; updateDerived adds the runs
        // of these pairs, so the order must not change.
        constexpr int stepX[8] = {0, 0, 1, -1, 1, -1, 1, -1};
        constexpr int stepY[8] = {1, -1, 0, 0, 1, 1, -1, -1};
        constexpr int maxClearance = 20;

        struct Rect
        {
            int x, y, w, h;
        };
        // The rectangle each neutral egg blocked at start-up, so its death frees exactly that.
        std::map<BWAPI::Unit, Rect> eggFootprints;

        int width() { return Map::width; }
        int height() { return Map::height; }
        size_t cell(int x, int y) { return size_t(x + y * width()); }
        bool inside(int x, int y) { return x >= 0 && y >= 0 && x < width() && y < height(); }

        // Pushes the eight neighbours of an obstacle at (x, y) away from it (sign -1 undoes it).
        void applyRepulsion(int x, int y, int sign)
        {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    if ((dx == 0 && dy == 0) || !inside(x + dx, y + dy)) continue;
                    // Diagonal neighbours get 10 on both axes, a length of about 14, which matches
                    // the 14 on a single axis.
                    const int push = dx != 0 && dy != 0 ? 10 : 14;
                    Vector &v = wallRepulsion[cell(x + dx, y + dy)];
                    v.x += sign * push * dx;
                    v.y += sign * push * dy;
                }
        }

        void updateDerived(size_t c)
        {
            const auto &r = runLengths[c];
            // Both runs of an axis count the tile itself, so each tile of a corridor 3 tiles wide
            // gets 4 across it, as 2 + 2 in the middle or 1 + 3 at the side. A blocked tile gets
            // 0.
            passageWidth[c] = uint16_t(std::min({r[0] + r[1], r[2] + r[3], r[5] + r[6], r[4] + r[7]}));
            int least = maxClearance;
            for (const uint16_t v : r) least = std::min<int>(least, v);
            clearance[c] = uint16_t(least);
        }

        // Recounts direction d along its line from (x, y) on, continuing the count of the tile before.
        // With stopWhenUnchanged, stops at the first tile outside the rectangle whose run stays the
        // same, since every later tile of the line depends only on that one.
        void sweep(int d, int x, int y, const Rect *rect, std::set<size_t> *changed)
        {
            const int px = x - stepX[d];
            const int py = y - stepY[d];
            // Starting from 0 off the map makes the edge act like an obstacle. In a row with runs
            // 1 2 3 4 5, blocking the third tile starts here with 2 and rewrites the rest as 0 1
            // 2.
            int count = inside(px, py) ? runLengths[cell(px, py)][size_t(d)] : 0;
            for (; inside(x, y); x += stepX[d], y += stepY[d])
            {
                const size_t c = cell(x, y);
                count = walkable[c] ? count + 1 : 0;
                const bool inRect = rect && x >= rect->x && x < rect->x + rect->w && y >= rect->y && y < rect->y + rect->h;
                if (runLengths[c][size_t(d)] == count)
                {
                    // Inside the rectangle an equal run proves nothing, as a later tile there may
                    // have changed too.
                    if (rect && !inRect) return;
                    continue;
                }
                runLengths[c][size_t(d)] = uint16_t(count);
                if (changed) changed->insert(c);
            }
        }

        void fullSweeps()
        {
            // A line starts where the tile before it is off the map, so each line is swept once
            // per direction.
            for (int d = 0; d < 8; ++d)
                for (int y = 0; y < height(); ++y)
                    for (int x = 0; x < width(); ++x)
                        if (!inside(x - stepX[d], y - stepY[d])) sweep(d, x, y, nullptr, nullptr);
            for (size_t c = 0; c < walkable.size(); ++c) updateDerived(c);
        }

        bool isEgg(BWAPI::UnitType t) { return t == BWAPI::UnitTypes::Zerg_Egg || t == BWAPI::UnitTypes::Zerg_Lurker_Egg; }

        // The geyser under a destroyed refinery goes on blocking its tiles, so onUnitDestroy
        // leaves them closed.
        bool isRefinery(BWAPI::UnitType t)
        {
            return t == BWAPI::UnitTypes::Terran_Refinery || t == BWAPI::UnitTypes::Zerg_Extractor ||
                   t == BWAPI::UnitTypes::Protoss_Assimilator;
        }
    }

    void initialize()
    {
        const size_t cells = size_t(width()) * size_t(height());
        terrainWalkable.assign(cells, false);
        walkable.assign(cells, false);
        runLengths.assign(cells, {});
        passageWidth.assign(cells, 0);
        clearance.assign(cells, 0);
        wallRepulsion.assign(cells, {});
        eggFootprints.clear();

        const BWAPI::Game &game = *BWAPI::BroodwarPtr;
        for (int x = 0; x < width(); ++x)
            for (int y = 0; y < height(); ++y)
            {
                bool ok = true;
                for (int i = 0; i < 4 && ok; ++i)
                    for (int j = 0; j < 4 && ok; ++j) ok = game.isWalkable(4 * x + i, 4 * y + j);
                terrainWalkable[cell(x, y)] = ok;
                walkable[cell(x, y)] = ok;
                if (!ok) applyRepulsion(x, y, 1);
            }
        // Treats the ring around the map as obstacles that push inwards. These rows include the
        // corners, which the columns below leave out so that they count once.
        for (int x = -1; x <= width(); ++x)
        {
            applyRepulsion(x, -1, 1);
            applyRepulsion(x, height(), 1);
        }
        for (int y = 0; y < height(); ++y)
        {
            applyRepulsion(-1, y, 1);
            applyRepulsion(width(), y, 1);
        }
        // Must come before the first setWalkable, whose partial sweeps continue from runs that are
        // already correct.
        fullSweeps();

        if (game.self())
        {
            const BWAPI::TilePosition start = game.self()->getStartLocation();
            // Closes the 4 by 3 tiles of the town hall. terrainWalkable stays as it was, since
            // this is a building and not terrain.
            setWalkable(false, start.x, start.y, 4, 3);
        }

        for (const BWAPI::Unit u : game.getStaticNeutralUnits())
        {
            const BWAPI::UnitType type = u->getInitialType();
            if (type.isCritter() || type.isFlyer() || u->isLifted()) continue;
            const BWAPI::TilePosition t = u->getInitialTilePosition();
            if (isEgg(type))
            {
                const BWAPI::Position p = u->getInitialPosition();
                // With t.x = 10, p.x = 336 and a unit 32 pixels wide this gives 368 / 32 - 10 = 1;
                // at p.x = 352 it gives 2.
                const int w = (p.x + type.dimensionLeft() + type.dimensionRight() + 1) / 32 - t.x;
                const int h = (p.y + type.dimensionUp() + type.dimensionDown() + 1) / 32 - t.y;
                eggFootprints[u] = Rect{t.x, t.y, w, h};
                addStaticBlocker(t.x, t.y, w, h);
            }
            else
                addStaticBlocker(t.x, t.y, type.tileWidth(), type.tileHeight());
        }
    }

    bool setWalkable(bool value, int x, int y, int w, int h)
    {
        // Only the part of the rectangle on the map counts.
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + w, width()), y1 = std::min(y + h, height());
        if (x0 >= x1 || y0 >= y1) return false;

        bool any = false;
        for (int ty = y0; ty < y1; ++ty)
            for (int tx = x0; tx < x1; ++tx)
            {
                const size_t c = cell(tx, ty);
                // Skipping tiles that already have the value keeps wallRepulsion exact: an
                // obstacle must push once when closed and be undone once when opened.
                if (walkable[c] == value) continue;
                walkable[c] = value;
                applyRepulsion(tx, ty, value ? -1 : 1);
                any = true;
            }
        if (!any) return false;

        const Rect rect{x0, y0, x1 - x0, y1 - y0};
        std::set<size_t> changed;
        // The flags are all set by now, which the sweeps rely on. A sweep starts where a line
        // enters the rectangle: for 4 by 3 tiles that is 4 starts downwards and 6 on a diagonal.
        for (int d = 0; d < 8; ++d)
            for (int ty = y0; ty < y1; ++ty)
                for (int tx = x0; tx < x1; ++tx)
                {
                    const int px = tx - stepX[d], py = ty - stepY[d];
                    const bool predecessorInRect = px >= x0 && px < x1 && py >= y0 && py < y1;
                    if (!predecessorInRect) sweep(d, tx, ty, &rect, &changed);
                }
        // Done after the eight directions, since both derived values combine several of them.
        for (const size_t c : changed) updateDerived(c);
        return true;
    }

    void addStaticBlocker(int x, int y, int w, int h)
    {
        for (int ty = std::max(y, 0); ty < std::min(y + h, height()); ++ty)
            for (int tx = std::max(x, 0); tx < std::min(x + w, width()); ++tx) terrainWalkable[cell(tx, ty)] = false;
        setWalkable(false, x, y, w, h);
    }

    void onUnitDiscover(BWAPI::Unit unit)
    {
        // Minerals there at the start are closed by initialize; one seen later on tiles already
        // closed changes nothing, and PathFinding is not called.
        if (currentFrame <= 0 || !unit) return;
        const BWAPI::UnitType type = unit->getType();
        if (!type.isMineralField()) return;
        const BWAPI::TilePosition t = unit->getTilePosition();
        if (setWalkable(false, t.x, t.y, type.tileWidth(), type.tileHeight())) PathFinding::onTilesBlocked(type, t.x, t.y);
    }

    void onUnitDestroy(BWAPI::Unit unit)
    {
        if (!unit) return;
        // A neutral egg of the map frees exactly the rectangle it blocked at start-up.
        if (const auto it = eggFootprints.find(unit); it != eggFootprints.end())
        {
            const BWAPI::Player owner = unit->getPlayer();
            if (owner && owner != BWAPI::BroodwarPtr->neutral()) return;
            const Rect r = it->second;
            eggFootprints.erase(it);
            if (setWalkable(true, r.x, r.y, r.w, r.h)) PathFinding::onTilesFreed(BWAPI::UnitTypes::Zerg_Egg, r.x, r.y);
            return;
        }
        const BWAPI::UnitType type = unit->getType();
        if (type == BWAPI::UnitTypes::Zerg_Egg)
        {
            if (unit->getPlayer() != BWAPI::BroodwarPtr->neutral()) return;
        }
        else if (!type.isMineralField() && !(type.isBuilding() && !type.isFlyer() && !unit->isLifted() && !isRefinery(type)))
            return;
        // Reached by neutral eggs without a recorded rectangle, by mineral fields and by grounded
        // buildings other than refineries.
        const BWAPI::TilePosition t = unit->getTilePosition();
        if (setWalkable(true, t.x, t.y, type.tileWidth(), type.tileHeight())) PathFinding::onTilesFreed(type, t.x, t.y);
    }

    bool isWalkable(int x, int y) { return inside(x, y) && size_t(cell(x, y)) < walkable.size() && walkable[cell(x, y)]; }
}
