/*
 * Moves units over the map each frame and answers distance and openness questions for the other
 * dynamics code. walkTo and walkToUnit only record a goal in the unit's UnitState; moveUnits later
 * plans a path for it, advances the unit along the path and finally pushes overlapping units
 * apart. A goal of Positions::None means no walk is under way, and that is what `arrived` reports.
 * The tile grid is shared by all units and rebuilt when the set of standing buildings changes; its
 * version number tells which paths and failed searches are out of date.
 */
#include "World.h"

#include "FinePath.h"
#include "GridSearch.h"

#include <BWAPI/Player.h>

#include <algorithm>
#include <cmath>
#include <queue>

namespace host::dynamics
{
    using namespace BWAPI;

    namespace
    {
        constexpr int tile = 32;

        // A lifted building counts as a flyer here: it goes straight to its goal and takes no part
        // in the pushing.
        bool walksOnGround(const HostUnit &u) { return !u.type.isFlyer() && !u.lifted; }

        // A tile is open to ground paths when most of its walk cells are walkable and no building or
        // static neutral stands on it.
        void rebuildBlocked(World &world, int signature)
        {
            const HostGame &game = world.game;
            const MapData &map = game.map();
            // Two grids are kept: `blocked` joins rough terrain and footprints for the tile
            // search, while `occupied` holds footprints alone, since the fine search tests the
            // terrain by walk cell itself.
            world.blocked.assign(std::size_t(map.width) * map.height, 0);
            world.occupied.assign(std::size_t(map.width) * map.height, 0);
            for (int ty = 0; ty < map.height; ++ty)
            {
                for (int tx = 0; tx < map.width; ++tx)
                {
                    int walkable = 0;
                    for (int wy = 0; wy < 4; ++wy)
                        for (int wx = 0; wx < 4; ++wx) walkable += map.isWalkable(tx * 4 + wx, ty * 4 + wy) ? 1 : 0;
                    // A tile has 16 walk cells: with 10 walkable it stays open, with 9 it is
                    // closed. Narrow gaps lost this way are left to findFinePath.
                    if (walkable < 10) world.blocked[std::size_t(ty) * map.width + tx] = 1;
                }
            }
            for (const HostUnit &u : game.units())
            {
                if (!u.alive || u.lifted || u.type.isFlyer() || !(u.type.isBuilding() || u.presentAtStart)) continue;
                // Critters wander, so the tile they stand on at this moment must not be closed.
                if (u.type.isCritter()) continue;
                const TilePosition t = u.tilePosition();
                // A footprint may reach past the map's edge, so each tile is tested before it is
                // written to the grids.
                for (int y = t.y; y < t.y + u.type.tileHeight(); ++y)
                    for (int x = t.x; x < t.x + u.type.tileWidth(); ++x)
                        if (map.tileInside(x, y)) world.blocked[std::size_t(y) * map.width + x] = world.occupied[std::size_t(y) * map.width + x] = 1;
            }
            // A signature can come back (a building lifts and lands elsewhere), so what was made for
            // the grid is keyed by the count of rebuilds instead.
            world.blockedSignature = signature;
            ++world.blockedVersion;
            // Must come after all tiles are marked, since findPath trusts these numbers to rule
            // out a goal without searching.
            world.tilePieces = connectedPieces(map.width, map.height, [&](int x, int y) { return world.blocked[std::size_t(y) * map.width + x] == 0; });
        }

        // Changes whenever a building or static neutral appears or goes.
        int blockSignature(const HostGame &game)
        {
            int alive = 0, ids = 0;
            for (const HostUnit &u : game.units())
            {
                // Lifted buildings are left out, so lifting and landing change the signature too.
                // Standing buildings with ids 3 and 5 give 2 * 65521 + 8 = 131050; once number 5
                // lifts, 65524 remains.
                if (!u.alive || u.lifted || !(u.type.isBuilding() || u.presentAtStart)) continue;
                ++alive;
                ids += u.id;
            }
            return alive * 65521 + ids;
        }

        bool isBlocked(const World &world, int tx, int ty)
        {
            const MapData &map = world.game.map();
            // Everything off the map counts as blocked. The bounds test has to come first, as it
            // guards the index into the grid.
            return !map.tileInside(tx, ty) || world.blocked[std::size_t(ty) * map.width + tx] != 0;
        }

        // Whether a ground unit can walk straight from a to b: every tile the segment crosses is open,
        // apart from the tiles at both ends.
        bool straightLineOpen(const World &world, Position a, Position b)
        {
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double length = std::sqrt(dx * dx + dy * dy);
            // The line is sampled at points no more than 8 pixels apart: a length of 100 gives 13
            // steps of about 7.7 pixels. Equal points give one step, so the loop is skipped and
            // the answer is true.
            const int steps = int(length / 8.0) + 1;
            const int ax = a.x / tile, ay = a.y / tile, bx = b.x / tile, by = b.y / tile;
            for (int i = 1; i < steps; ++i)
            {
                const int x = int(a.x + dx * i / steps) / tile, y = int(a.y + dy * i / steps) / tile;
                // The unit may stand on a blocked tile and its goal may lie in a footprint, such
                // as a depot it walks to, so the tiles at both ends must not veto the line.
                if ((x == ax && y == ay) || (x == bx && y == by)) continue;
                if (isBlocked(world, x, y)) return false;
            }
            return true;
        }

        // A* over tiles, eight neighbours, no cutting of blocked corners. Answers tile centres from
        // start to goal, or nothing when the goal cannot be reached.
        std::vector<Position> findPath(World &world, Position from, Position to)
        {
            const MapData &map = world.game.map();
            const int w = map.width, h = map.height;
            if (!map.tileInside(to.x / tile, to.y / tile) || !map.tileInside(from.x / tile, from.y / tile)) return {};
            // The open tile nearest to a point on a blocked tile, or -1 when none lies within 8 tiles.
            const auto nearestOpen = [&](int index, Position point) {
                int best = -1, bestDistance = 1 << 30;
                // Searches square rings outward and stops after the first ring that holds an open
                // tile. Within that ring the tile whose centre is nearest to the point wins.
                for (int r = 1; r <= 8 && best < 0; ++r)
                {
                    for (int y = index / w - r; y <= index / w + r; ++y)
                    {
                        for (int x = index % w - r; x <= index % w + r; ++x)
                        {
                            // The larger of the two offsets must equal r, which leaves just the
                            // rim of the square; the inner tiles were tried in earlier rings.
                            if (std::max(std::abs(x - index % w), std::abs(y - index / w)) != r || isBlocked(world, x, y)) continue;
                            const int d = (x * tile + 16 - point.x) * (x * tile + 16 - point.x) + (y * tile + 16 - point.y) * (y * tile + 16 - point.y);
                            if (d < bestDistance)
                            {
                                bestDistance = d;
                                best = y * w + x;
                            }
                        }
                    }
                }
                return best;
            };
            int start = (from.y / tile) * w + from.x / tile;
            // A ground unit caught inside a footprint (a building went up over it) walks out to the
            // nearest open tile first, instead of standing there for good.
            if (world.occupied.size() > std::size_t(start) && world.occupied[std::size_t(start)] != 0)
            {
                const int open = nearestOpen(start, from);
                // If no open tile lies within reach, the blocked start is kept; searchGrid takes
                // its start cell as given and can still step out to an open neighbour.
                if (open >= 0) start = open;
            }
            int goal = (to.y / tile) * w + to.x / tile;
            if (isBlocked(world, goal % w, goal / w))
            {
                // A goal inside a building: head for the nearest open tile beside it, then straight on.
                const int best = nearestOpen(goal, to);
                // Nothing open near the goal means no tile path; `plan` then falls back on the
                // fine search.
                if (best < 0) return {};
                goal = best;
            }
            // From an open tile, a goal in another piece is never reached.
            if (!isBlocked(world, start % w, start / w) && world.tilePieces[std::size_t(start)] != world.tilePieces[std::size_t(goal)]) return {};
            const auto chain = searchGrid(world.tileSearch, w, h, start, goal, [&](int x, int y) { return !isBlocked(world, x, y); });
            // An empty chain has two meanings: no way through, or start and goal on the same tile.
            // Only the first is a failure; the second becomes a single waypoint just below.
            if (chain.empty() && start != goal) return {};
            std::vector<Position> tiles;
            for (int i : chain) tiles.push_back(Position(i % w * tile + 16, i / w * tile + 16));
            if (tiles.empty()) return {to};
            // When the goal tile was not moved, the exact point replaces its centre, which spares
            // the unit a detour through the middle of the tile. Otherwise the point is added as a
            // last leg from the open tile.
            if (goal == (to.y / tile) * w + to.x / tile) tiles.back() = to;
            else tiles.push_back(to);
            // Keep only the turns: skip every waypoint that can be reached straight from the last kept one.
            std::vector<Position> path;
            Position last = from;
            for (std::size_t k = 0; k < tiles.size(); ++k)
            {
                // With tiles A, B, C: if B can be reached straight from the unit, A is dropped; if
                // C cannot, B is kept and becomes the next vantage point. The last tile has no
                // successor and is therefore always kept.
                if (k + 1 < tiles.size() && straightLineOpen(world, last, tiles[k + 1])) continue;
                path.push_back(tiles[k]);
                last = tiles[k];
            }
            return path;
        }

        Position nearestPointOf(const HostUnit &target, Position from)
        {
            const int left = target.position.x - target.type.dimensionLeft();
            const int right = target.position.x + target.type.dimensionRight();
            const int top = target.position.y - target.type.dimensionUp();
            const int bottom = target.position.y + target.type.dimensionDown();
            // Clamping gives the closest point of the target's box: for a box from x 100 to 131, a
            // unit at x 90 gets 100. A point already inside the box is returned unchanged.
            return Position(std::clamp(from.x, left, right), std::clamp(from.y, top, bottom));
        }

        // Ends a walk for whatever reason, reached or given up. The order and `stuck` are left
        // alone, so a caller can still see that the last plan failed.
        void stop(HostUnit &u, UnitState &s)
        {
            s.goal = Positions::None;
            s.goalUnit = nullptr;
            s.path.clear();
            s.speed = 0.0;
            u.velocityX = u.velocityY = 0.0;
            u.moving = u.accelerating = u.braking = false;
        }

        void plan(World &world, HostUnit &u, UnitState &s)
        {
            // Goal and grid version are noted with the path, as `step` compares both to decide
            // when the path must be made anew.
            s.pathGoal = s.goal;
            s.pathVersion = world.blockedVersion;
            if (!walksOnGround(u) || straightLineOpen(world, u.position, s.goal))
            {
                s.path = {s.goal};
                return;
            }
            // A goal found unreachable stays so until the buildings change.
            if (s.goal == s.failedGoal && s.failedVersion == world.blockedVersion) s.path.clear();
            else
            {
                // The cheaper tile search goes first. Both searches are skipped above when this
                // same goal already failed on this version of the grid, so repeated commands to an
                // unreachable spot cost little.
                s.path = findPath(world, u.position, s.goal);
                // Passages narrower than the tile grid sees are searched cell by cell.
                if (s.path.empty()) s.path = findFinePath(world.fineGrids, world.game.map(), world.occupied, world.blockedVersion, u.type, u.position, s.goal);
            }
            u.stuck = s.path.empty();
            if (u.stuck)
            {
                // Remembered across walks: walkTo clears `stuck` and the path but not this pair.
                s.failedGoal = s.goal;
                s.failedVersion = world.blockedVersion;
            }
        }

        void step(World &world, HostUnit &u, UnitState &s)
        {
            if (s.goalUnit)
            {
                // The target is tested before anything reads its position. A walk to a dead unit
                // simply ends, and `arrived` then turns true although nothing was reached.
                if (!s.goalUnit->alive)
                {
                    stop(u, s);
                    return;
                }
                if (edgeDistance(u, *s.goalUnit) <= s.goalReach)
                {
                    stop(u, s);
                    return;
                }
                // The target may move, so the goal is taken afresh each frame from where both
                // units now stand.
                s.goal = nearestPointOf(*s.goalUnit, u.position);
            }
            const double toGoal = u.position.getDistance(s.goal);
            if (toGoal < 1.0)
            {
                stop(u, s);
                return;
            }
            // A chased unit that drifted 30 pixels from the planned goal keeps the old path; past
            // 48 a new one is made. A path used up before the target is within reach is also
            // planned again here.
            if (s.path.empty() || s.pathVersion != world.blockedVersion || s.pathGoal.getApproxDistance(s.goal) > 48) plan(world, u, s);
            if (s.path.empty())
            {
                stop(u, s);
                return;
            }

            // The two effects multiply: a stimmed and ensnared unit moves at 1.5 * 0.5 = 0.75 of
            // its top speed.
            const double top = world.game.playerView(u.owner, u.owner)->topSpeed(u.type) * (u.stimTimer > 0 ? 1.5 : 1.0) * (u.ensnareTimer > 0 ? 0.5 : 1.0); // Stim Packs, Ensnare
            const double acceleration = u.type.acceleration() / 256.0;
            if (u.type.acceleration() <= 1) s.speed = top; // these units start and stop at once
            else if (toGoal * 256 <= u.type.haltDistance()) // the halt distance is kept in 1/256 pixel
            {
                // The floor of twice the acceleration keeps a braking unit creeping forward;
                // without it the speed could fall to zero short of the goal. A halt distance of
                // 5120 starts the braking 20 pixels out.
                s.speed = std::max(acceleration * 2, s.speed - acceleration);
                u.braking = true;
                u.accelerating = false;
            }
            else
            {
                u.accelerating = s.speed < top;
                u.braking = false;
                // The cap also works downward: when the top speed drops below the present speed,
                // the unit slows to it at once.
                s.speed = std::min(top, s.speed + acceleration);
            }

            double budget = s.speed;
            // Positions are whole pixels, so the fractions live in exactX and exactY. At speed 0.5
            // a unit at 10 goes to 10.5, shown as 10, then to 11; without them it would never
            // leave 10. If something else moved the unit since, such as a push, the stored
            // fractions are stale and the walk resumes from its real position.
            if (s.exactAt != u.position)
            {
                s.exactX = u.position.x;
                s.exactY = u.position.y;
            }
            double x = s.exactX, y = s.exactY;
            double vx = 0, vy = 0;
            // One frame may pass several waypoints: with 5 pixels to go and a waypoint 3 away, the
            // unit takes the turn and spends the remaining 2 on the next leg.
            while (budget > 0 && !s.path.empty())
            {
                const Position next = s.path.front();
                const double dx = next.x - x, dy = next.y - y;
                const double d = std::sqrt(dx * dx + dy * dy);
                // A waypoint at distance zero is handled by this branch too, which keeps the
                // divisions by d below from ever dividing by zero.
                if (d <= budget)
                {
                    x = next.x;
                    y = next.y;
                    budget -= d;
                    s.path.erase(s.path.begin());
                    vx += dx;
                    vy += dy;
                }
                else
                {
                    x += dx / d * budget;
                    y += dy / d * budget;
                    vx += dx / d * budget;
                    vy += dy / d * budget;
                    budget = 0;
                }
            }
            const MapData &map = world.game.map();
            s.exactX = std::clamp(x, 0.0, map.width * tile - 1.0);
            s.exactY = std::clamp(y, 0.0, map.height * tile - 1.0);
            // exactAt records the position written here; a difference on the next call reveals
            // that the unit was moved from outside.
            u.position = s.exactAt = Position(int(s.exactX), int(s.exactY));
            u.velocityX = vx;
            u.velocityY = vy;
            // A unit that made no headway keeps facing the way it did.
            if (vx != 0 || vy != 0) u.angle = std::atan2(vy, vx);
            u.moving = true;
            // Walks to a point end here, with the unit set exactly on the goal. Walks to a unit
            // end at the top of the next call, where the edge distance decides.
            if (!s.goalUnit && (s.path.empty() || u.position.getDistance(s.goal) < 1.0))
            {
                u.position = s.goal;
                stop(u, s);
            }
        }

        bool separates(const HostUnit &u, const UnitState &s)
        {
            // Only finished, mobile units on the ground push or are pushed; loaded and burrowed
            // ones take up no room on the surface.
            if (!u.alive || !u.completed || !walksOnGround(u) || u.type.isBuilding() || !u.type.canMove() || u.isLoaded() || u.burrowed) return false;
            // Workers on a resource trip pass through each other, as they do in the game.
            return !(u.type.isWorker() && s.resource);
        }

        // Ground units that overlap push each other apart a little every frame.
        void separate(World &world)
        {
            HostGame &game = world.game;
            const MapData &map = game.map();
            // Two bodies less than 64 pixels apart on both axes lie in the same cell or in
            // adjoining ones, so looking one cell around finds them.
            const int cell = 64;
            const int cw = (map.width * tile + cell - 1) / cell, ch = (map.height * tile + cell - 1) / cell;
            struct Body
            {
                HostUnit *unit;
                // Bodies are treated as circles made from the unit's width; its height plays no
                // part.
                int halfWidth;
            };
            std::vector<Body> bodies;
            std::vector<int> cellOf;
            for (const HostUnit &u : game.units())
            {
                if (!separates(u, world.state(u))) continue;
                cellOf.push_back(std::min(ch - 1, u.position.y / cell) * cw + std::min(cw - 1, u.position.x / cell));
                bodies.push_back({&game.unit(u.id), (u.type.dimensionLeft() + u.type.dimensionRight() + 1) / 2});
            }
            if (bodies.size() < 2) return;
            // The bodies by cell, in the order they were found within a cell; only cells that hold
            // bodies are visited.
            std::vector<std::pair<int, int>> byCell(bodies.size()); // (cell, body)
            for (std::size_t b = 0; b < bodies.size(); ++b) byCell[b] = {cellOf[b], int(b)};
            // Sorting by cell and then by body number puts each cell's bodies side by side, as the
            // binary search below requires, and fixes the order in which pairs are handled.
            std::sort(byCell.begin(), byCell.end());
            auto cellBodies = [&](int cx, int cy) {
                const int c = cy * cw + cx;
                // Body numbers start at 0, so searching with -1 lands on the first body of the
                // cell.
                const auto begin = std::lower_bound(byCell.begin(), byCell.end(), std::pair(c, -1));
                auto end = begin;
                while (end != byCell.end() && end->first == c) ++end;
                return std::pair(begin, end);
            };
            auto shove = [&](HostUnit &u, double sx, double sy) {
                const Position p(int(std::lround(u.position.x + sx)), int(std::lround(u.position.y + sy)));
                // Negative values are tested apart because integer division turns -5 / 32 into 0,
                // which would pass for a tile on the map. A push onto a blocked tile is dropped
                // whole, so units are not squeezed into walls.
                if (p.x < 0 || p.y < 0 || isBlocked(world, p.x / tile, p.y / tile)) return;
                u.position = p;
            };
            for (auto cellStart = byCell.begin(); cellStart != byCell.end();)
            {
                const int cx = cellStart->first % cw, cy = cellStart->first / cw;
                const auto [aBegin, aEnd] = cellBodies(cx, cy);
                // Jumps to the next cell that holds bodies. The current one holds at least one, so
                // the loop always advances.
                cellStart = aEnd;
                for (auto ai = aBegin; ai != aEnd; ++ai)
                {
                    const int a = ai->second;
                    Body &ba = bodies[std::size_t(a)];
                    for (int ny = cy; ny <= std::min(ch - 1, cy + 1); ++ny)
                    {
                        for (int nx = std::max(0, cx - 1); nx <= std::min(cw - 1, cx + 1); ++nx)
                        {
                            // Looking right and down only, this skip leaves out the cell to the
                            // left, which has already dealt with this one. Together with the
                            // number test inside a cell, it makes each pair come up once.
                            if (ny == cy && nx < cx) continue;
                            const auto [bBegin, bEnd] = cellBodies(nx, ny);
                            for (auto bi = bBegin; bi != bEnd; ++bi)
                            {
                                const int b = bi->second;
                                if (ny == cy && nx == cx && b <= a) continue;
                                Body &bb = bodies[std::size_t(b)];
                                HostUnit &ua = *ba.unit, &ub = *bb.unit;
                                // Positions are read live, so a push from an earlier pair in this
                                // frame already counts.
                                const int dx = ub.position.x - ua.position.x, dy = ub.position.y - ua.position.y;
                                const int minGap = ba.halfWidth + bb.halfWidth;
                                const int d2 = dx * dx + dy * dy;
                                if (d2 >= minGap * minGap) continue;
                                const double d = std::sqrt(double(d2));
                                // Coincident units part along a direction fixed by their ids.
                                const int ids = ua.id + ub.id;
                                // Ids 4 and 5 add up to an odd number and part sideways; an even
                                // sum parts them vertically. The fixed rule avoids dividing by
                                // zero and gives the same result on each run.
                                const double ux = d > 0 ? dx / d : (ids % 2 ? 1.0 : 0.0), uy = d > 0 ? dy / d : (ids % 2 ? 0.0 : 1.0);
                                // Each side takes half the overlap, at most 2 pixels: half widths
                                // of 8 and 8 at distance 10 would ask for 3 and get 2. Deep
                                // overlaps thus dissolve over several frames.
                                const double push = std::min(2.0, (minGap - d) / 2);
                                shove(ua, -ux * push, -uy * push);
                                shove(ub, ux * push, uy * push);
                            }
                        }
                    }
                }
            }
        }
    }

    int edgeDistance(const HostUnit &a, const HostUnit &b)
    {
        const int aLeft = a.position.x - a.type.dimensionLeft(), aRight = a.position.x + a.type.dimensionRight();
        const int aTop = a.position.y - a.type.dimensionUp(), aBottom = a.position.y + a.type.dimensionDown();
        const int bLeft = b.position.x - b.type.dimensionLeft(), bRight = b.position.x + b.type.dimensionRight();
        const int bTop = b.position.y - b.type.dimensionUp(), bBottom = b.position.y + b.type.dimensionDown();
        // Box edges are inclusive pixels, hence the 1: a right edge at 107 and a left edge at 108
        // touch with gap 0, while a left edge at 110 leaves 2. Overlapping boxes give 0 as well.
        const int gapX = std::max({0, bLeft - aRight - 1, aLeft - bRight - 1});
        const int gapY = std::max({0, bTop - aBottom - 1, aTop - bBottom - 1});
        return int(approxDistance(gapX, gapY));
    }

    // Gives 0 for a point inside the unit's box.
    int edgeDistance(const HostUnit &a, Position p)
    {
        const int gapX = std::max({0, a.position.x - a.type.dimensionLeft() - p.x, p.x - a.position.x - a.type.dimensionRight() - 1});
        const int gapY = std::max({0, a.position.y - a.type.dimensionUp() - p.y, p.y - a.position.y - a.type.dimensionDown() - 1});
        return int(approxDistance(gapX, gapY));
    }

    void walkTo(World &world, HostUnit &u, Position goal)
    {
        UnitState &s = world.state(u);
        const MapData &map = world.game.map();
        // Clamped to the last pixel of the map, so later tile lookups for the goal stay inside the
        // grid.
        s.goal = Position(std::clamp(goal.x, 0, map.width * tile - 1), std::clamp(goal.y, 0, map.height * tile - 1));
        s.goalUnit = nullptr;
        // Dropping the old path forces a new plan even when the new goal lies within the 48 pixels
        // that `step` would tolerate. The speed is kept, so a redirected unit does not start from
        // rest.
        s.path.clear();
        u.stuck = false;
    }

    void walkToUnit(World &world, HostUnit &u, HostUnit &target, int reach)
    {
        UnitState &s = world.state(u);
        s.goalUnit = &target;
        s.goalReach = reach;
        // moveUnits passes over units whose goal is None, so a first goal must be set here even
        // though `step` renews it.
        s.goal = nearestPointOf(target, u.position);
        s.path.clear();
        u.stuck = false;
    }

    void halt(World &world, HostUnit &u)
    {
        stop(u, world.state(u));
    }

    bool arrived(World &world, const HostUnit &u)
    {
        // Also true for a unit that never set out, whose target died or that found no path.
        // Callers that need to know it got there must check the distance, as stepMining does.
        return world.state(u).goal == Positions::None;
    }

    bool groundOpen(World &world, Position p)
    {
        const int signature = blockSignature(world.game);
        // Refreshed here too, so that the answer counts buildings that appeared or went since the
        // last moveUnits.
        if (signature != world.blockedSignature) rebuildBlocked(world, signature);
        return p.x >= 0 && p.y >= 0 && !isBlocked(world, p.x / tile, p.y / tile);
    }

    void moveUnits(World &world)
    {
        HostGame &game = world.game;
        const int signature = blockSignature(game);
        if (signature != world.blockedSignature) rebuildBlocked(world, signature);
        for (const HostUnit &cu : game.units())
        {
            if (!cu.alive) continue;
            HostUnit &u = game.unit(cu.id);
            UnitState &s = world.state(u);
            if (s.goal == Positions::None) continue;
            // The goal is kept while the unit is held, so it walks on by itself once the hindrance
            // ends.
            if (!u.completed || u.burrowed || u.isLoaded() || u.constructing || u.stasisTimer > 0 || u.lockdownTimer > 0 || !(u.type.canMove() || u.lifted))
            {
                continue;
            }
            step(world, u, s);
            // Only a plain move is finished by arriving. Other orders stay in place, and the code
            // that runs them reads `arrived` to take the next step.
            if (s.goal == Positions::None && u.order == Orders::Move) becomeIdle(world, u);
        }
        // Runs after all units have moved, so the pushes work on this frame's final positions.
        separate(world);
    }
}
