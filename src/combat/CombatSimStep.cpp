#include "combat/CombatSimClock.h"
#include "combat/CombatSimTargetGrid.h"
#include "combat/SimBattle.h"
#include "shell/Geo.h"

#include <BWAPI/DamageType.h>
#include <BWAPI/Race.h>
#include <BWAPI/UnitSizeType.h>
#include <BWAPI/UnitType.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>

namespace CombatSim
{
    namespace
    {
        namespace Types = BWAPI::UnitTypes::Enum;

        constexpr long long noDistance = 2147483647;

        long long squaredDistance(int ax, int ay, int bx, int by)
        {
            const long long dx = ax - bx;
            const long long dy = ay - by;
            return dx * dx + dy * dy;
        }
        long long squaredDistance(const SimUnit &a, const SimUnit &b) { return squaredDistance(a.x, a.y, b.x, b.y); }
        long long squaredDistance(const SimUnit &a, BWAPI::Position p) { return squaredDistance(a.x, a.y, p.x, p.y); }

        // What a unit fights with against a target of one layer; nothing flies with a minimum range.
        struct Weapon
        {
            int damage;
            int damageType;
            int cooldown;
            int maxRange;
            int minRange;
            long long maxRangeSquared;
            long long minRangeSquared;
        };

        long long maxRangeSquaredAgainst(const SimUnit &u, bool flyingTarget)
        {
            return flyingTarget ? u.airMaxRangeSquared : u.groundMaxRangeSquared;
        }

        Weapon weaponAgainst(const SimUnit &u, bool flyingTarget)
        {
            if (flyingTarget)
                return {u.airDamage, u.airDamageType, u.airCooldown, u.airMaxRange, 0, u.airMaxRangeSquared,
                        u.airMinRangeSquared};
            return {u.groundDamage,   u.groundDamageType,      u.groundCooldown,       u.groundMaxRange,
                    u.groundMinRange, u.groundMaxRangeSquared, u.groundMinRangeSquared};
        }

        // What a living unit of a type gets back each frame: hit points for Zerg, shields for
        // Protoss, nothing for the rest.
        enum class Regeneration : std::uint8_t
        {
            none,
            health,
            shields
        };

        const std::array<Regeneration, Geo::unitTypeCount> &regenerationTable()
        {
            static const std::array<Regeneration, Geo::unitTypeCount> table = [] {
                std::array<Regeneration, Geo::unitTypeCount> rows{};
                for (int id = 0; id < Geo::unitTypeCount; ++id)
                {
                    const BWAPI::UnitType type(id);
                    if (id == Types::Zerg_Larva || id == Types::Zerg_Egg || id == Types::Zerg_Lurker_Egg) continue;
                    if (type.getRace() == BWAPI::Races::Zerg)
                        rows[id] = Regeneration::health;
                    else if (type.getRace() == BWAPI::Races::Protoss)
                        rows[id] = Regeneration::shields;
                }
                return rows;
            }();
            return table;
        }

        bool isSuicideUnit(int type)
        {
            return type == Types::Terran_Vulture_Spider_Mine || type == Types::Zerg_Scourge ||
                   type == Types::Zerg_Infested_Terran || type == Types::Protoss_Scarab;
        }

        // The labels a choke's side grid holds: the end1 side, inside, the end2 side.
        constexpr std::array<int, 3> chokeLabelValues{-2, 0, 1};
        bool chokeLabelKnown(int label) { return label == -2 || label == 0 || label == 1; }
        std::size_t labelSlot(int label) { return label == -2 ? 0 : label == 0 ? 1 : 2; }

        // The enemies of one label and layer in order of (squared distance from a choke end, index),
        // put in order only as far as the searches read: nearly every search stops at the first
        // one or two, so the front is found by selection and the rest sorted only when a search
        // reads deeper.
        class OrderedFromEnd
        {
        public:
            using Entry = std::pair<long long, std::size_t>;

            void reset()
            {
                entries.clear();
                ordered = 0;
                firstLiving = 0;
            }
            void add(long long fromEnd, std::size_t index) { entries.emplace_back(fromEnd, index); }

            // The k-th entry in order, null past the end.
            const Entry *at(std::size_t k)
            {
                if (k < ordered) return &entries[k];
                if (k >= entries.size()) return nullptr;
                orderThrough(k);
                return &entries[k];
            }

            // The place of the first entry not yet seen dead. Units of the side being scanned only
            // lose health during the other side's turn, so a dead entry stays dead until the lists
            // are built again.
            std::size_t firstNotDead(const std::vector<SimUnit> &others)
            {
                if (firstLiving < ordered && others[entries[firstLiving].second].health > 0) return firstLiving;
                while (const Entry *e = at(firstLiving))
                {
                    if (others[e->second].health > 0) break;
                    ++firstLiving;
                }
                return firstLiving;
            }

        private:
            void orderThrough(std::size_t k)
            {
                while (k >= ordered)
                {
                    if (ordered >= selectedAtMost)
                    {
                        std::sort(entries.begin() + std::ptrdiff_t(ordered), entries.end());
                        ordered = entries.size();
                        return;
                    }
                    std::size_t least = ordered;
                    for (std::size_t j = ordered + 1; j < entries.size(); ++j)
                        if (entries[j] < entries[least]) least = j;
                    std::swap(entries[ordered], entries[least]);
                    ++ordered;
                }
            }

            static constexpr std::size_t selectedAtMost = 4;
            std::vector<Entry> entries;
            std::size_t ordered = 0; // entries[0, ordered) are the least, in order
            std::size_t firstLiving = 0;
        };

        // Per side: the (unit id, index) pairs sorted, kept while the side holds the same units in
        // the same order (a side only ever loses units during a simulation).
        // Each id's first place in the sorted pairs is found through a small open-addressing table.
        struct IdIndex
        {
            std::vector<std::pair<int, std::size_t>> byId;
            std::vector<int> firstPlace; // by hashed id: the place in byId of the id's first pair, -1 for none
            unsigned shift = 32;
            bool checked = false; // matched against the side in this turn

            void refresh(const std::vector<SimUnit> &units)
            {
                bool same = byId.size() == units.size();
                for (std::size_t k = 0; same && k < byId.size(); ++k) same = units[byId[k].second].unitId == byId[k].first;
                if (!same) rebuild(units);
                checked = true;
            }

            // The place in byId of the first pair with the id, -1 for none.
            int placeOf(int id) const
            {
                if (firstPlace.empty()) return -1; // never built: no unit seen yet
                const std::size_t mask = firstPlace.size() - 1;
                for (std::size_t h = slotOf(id);; h = (h + 1) & mask)
                {
                    const int k = firstPlace[h];
                    if (k < 0 || byId[std::size_t(k)].first == id) return k;
                }
            }

        private:
            std::size_t slotOf(int id) const { return std::size_t((std::uint32_t(id) * 2654435761u) >> shift); }

            void rebuild(const std::vector<SimUnit> &units)
            {
                byId.clear();
                for (std::size_t i = 0; i < units.size(); ++i) byId.emplace_back(units[i].unitId, i);
                std::sort(byId.begin(), byId.end());
                // At least twice as many slots as units, so that a free slot always ends a probe.
                unsigned bits = 3;
                while ((std::size_t(1) << bits) < 2 * byId.size()) ++bits;
                shift = 32 - bits;
                firstPlace.assign(std::size_t(1) << bits, -1);
                const std::size_t mask = firstPlace.size() - 1;
                for (std::size_t k = 0; k < byId.size(); ++k)
                {
                    if (k > 0 && byId[k - 1].first == byId[k].first) continue;
                    std::size_t h = slotOf(byId[k].first);
                    while (firstPlace[h] >= 0) h = (h + 1) & mask;
                    firstPlace[h] = int(k);
                }
            }
        };

        // The positions of one side's units of one layer, dead ones included, in order of x; taken
        // for a turn, in which that side does not move.
        struct LayerPositions
        {
            std::vector<std::pair<int, int>> byX; // (x, y)
            int widestExtent = 0;                 // the largest extent of any unit's box
            int widestStep = 1;                   // the most any unit moves along x or along y in a turn
            bool anyJumps = false;                // a Medic steps onto the unit it heals, however far

            void build(const std::vector<SimUnit> &units, bool flying, const std::array<Geo::UnitDimensions, Geo::unitTypeCount> &dims)
            {
                byX.clear();
                widestExtent = 0;
                widestStep = 1;
                anyJumps = false;
                for (const SimUnit &u : units)
                {
                    if (u.flying != flying) continue;
                    byX.emplace_back(u.x, u.y);
                    const Geo::UnitDimensions &d = dims[std::size_t(u.unitType)];
                    widestExtent = std::max({widestExtent, d.left, d.right, d.up, d.down});
                    // A step of the unit's speed, truncated per axis, moves it at most int(speed)
                    // + 1 along either axis (one more for the float rounding); a speed without such
                    // a bound counts as a jump.
                    const float speed = std::fabs(u.speed);
                    if (u.unitType == Types::Terran_Medic || !(speed <= 4096.0f))
                        anyJumps = true;
                    else
                        widestStep = std::max(widestStep, int(speed) + 2);
                }
                std::sort(byX.begin(), byX.end());
            }

            // The least over the units of the larger of their x and y distances from (x, y);
            // noDistance for none.
            long long nearestAlongAxes(int x, int y) const
            {
                const auto from = std::lower_bound(byX.begin(), byX.end(), x,
                                                   [](const std::pair<int, int> &p, int v) { return p.first < v; });
                long long best = noDistance;
                for (auto it = from; it != byX.end() && (long long)it->first - x < best; ++it)
                    best = std::min(best, std::max((long long)it->first - x, std::abs((long long)it->second - y)));
                for (auto it = from; it != byX.begin() && x - (long long)std::prev(it)->first < best; --it)
                    best = std::min(best, std::max(x - (long long)std::prev(it)->first, std::abs((long long)std::prev(it)->second - y)));
                return best;
            }
        };

        // Target lists, id indices and positions of the sides, kept between frames for their storage.
        struct ChokeScratch
        {
            std::array<std::array<std::vector<std::size_t>, 2>, 3> byLabel;
            std::array<OrderedFromEnd, 3 * 7 * 2> sorted;
            std::array<bool, 3 * 7 * 2> sortedReady{};
            const std::vector<SimUnit> *builtFor = nullptr;
            std::size_t builtSize = 0;
            bool built = false;
            bool allLabelsKnown = true; // a label outside the three leaves the plain scan
            unsigned nonEmpty = 0;       // bit layer * 3 + label slot set for a list holding an enemy
            // For a searching unit's label slot and a list beyond its label: the ordered list, the
            // unit's end of the choke and the way between the ends; set up at the first such search.
            struct CrossRead
            {
                OrderedFromEnd *ordered; // null until a search reads the list
                BWAPI::Position mine;
                long long between;
            };
            std::array<CrossRead, 3 * 6> crossReads;
            std::uint64_t crossReady = 0; // bit own slot * 6 + list bit
            std::array<IdIndex, 2> ids; // by side - 1
            // The other side's targets by position, per layer (ground, air), for the open-ground search.
            std::array<CombatSimTargetGrid, 2> targetGrids;
            std::array<bool, 2> targetGridReady{};
            int openSearches = 0; // open-ground searches of the turn among enough enemies
            // Every unit of the other side, per layer, for the Spider Mines' test of anything near.
            std::array<LayerPositions, 2> positions;
            std::array<bool, 2> positionsReady{};
            // Whether the other side's units all stand where the simulation left them, once known in a turn.
            bool othersSettled = false;
            bool othersSettledKnown = false;
            // A Medic of the acting side found no one to heal: none of its later Medics will either,
            // since in its own turn a side's units only gain health, unless its own tank splashes them.
            bool noPatients = false;
        };

        ChokeScratch &chokeScratch()
        {
            thread_local ChokeScratch scratch;
            return scratch;
        }

        class FrameStep
        {
        public:
            explicit FrameStep(SimBattle &battle)
                : battle(battle), choke(battle.throughChoke()), dims(Geo::dimensionTable()), regeneration(regenerationTable()),
                  scratch(chokeScratch())
            {
            }

            // Returns whether the frame changed the fight (see `changed`).
            bool run()
            {
                actSide(1);
                actSide(2);
                tidySide(1);
                tidySide(2);
                return changed;
            }

        private:
            SimBattle &battle;
            const bool choke;
            // The type tables, looked up once a frame rather than in every distance test.
            const std::array<Geo::UnitDimensions, Geo::unitTypeCount> &dims;
            const std::array<Regeneration, Geo::unitTypeCount> &regeneration;
            ChokeScratch &scratch; // taken once a frame rather than at every search
            // Set by every write that may alter a unit or a grid, except the marks that only spare
            // work: a waiting Spider Mine's count of quiet turns, and where each unit's turn left it
            // (which differs from its position only before its first turn, so a run never takes its
            // first frame for settled). A frame that leaves it unset started and ended in the same
            // fight, and so does every later one.
            bool changed = false;

            template <class T> void update(T &field, T value)
            {
                changed |= field != value;
                field = value;
            }

            int edgeGap(const SimUnit &a, const SimUnit &b) const
            {
                return Geo::edgeToEdgeDistance(dims[std::size_t(a.unitType)], a.x, a.y, dims[std::size_t(b.unitType)], b.x, b.y);
            }

            bool inRange(const SimUnit &a, const SimUnit &b, int minRange, int maxRange) const
            {
                const int g = edgeGap(a, b);
                return minRange <= g && g <= maxRange;
            }

            // The range test's gap rule between a unit's footprint and a point.
            int gapToPoint(const SimUnit &u, BWAPI::Position w) const
            {
                const Geo::UnitDimensions &d = dims[std::size_t(u.unitType)];
                const int left = u.x - d.left, right = u.x + d.right, top = u.y - d.up, bottom = u.y + d.down;
                const int gx = std::max({0, left - w.x - 1, w.x - right - 1});
                const int gy = std::max({0, top - w.y - 1, w.y - bottom - 1});
                return int(Geo::approxDistance(gx, gy));
            }

            static int label(const SimUnit &u) { return u.cellLabel; }

            // Ground units keep to the map and never crowd a cell of their side above 12.
            void occupancyMove(SimUnit &u, int nx, int ny)
            {
                if (u.flying)
                {
                    update(u.x, nx);
                    update(u.y, ny);
                    update(u.cell, battle.cellOf(nx, ny)); // a flyer weighs nothing, its cell only gives its label
                    update(u.cellLabel, battle.label(u.cell));
                    return;
                }
                nx = std::clamp(nx, 0, battle.mapWidth * 32 - 1);
                ny = std::clamp(ny, 0, battle.mapHeight * 32 - 1);
                const int c = battle.cellOf(nx, ny);
                if (c != u.cell)
                {
                    auto &grid = battle.grid(u.side);
                    if (std::size_t(c) >= grid.size() || std::size_t(u.cell) >= grid.size()) return;
                    if (grid[c] + u.cellWeight > 12) return;
                    grid[u.cell] = std::uint8_t(std::max(0, grid[u.cell] - u.cellWeight));
                    grid[c] = std::uint8_t(grid[c] + u.cellWeight);
                    u.cell = c;
                    u.cellLabel = battle.label(c);
                    changed = true;
                }
                if (nx == u.x && ny == u.y) return;
                u.x = nx;
                u.y = ny;
                changed = true;
            }

            // The position one step of the unit's speed along (dx, dy); none for a null vector.
            static bool stepAlong(const SimUnit &u, long long dx, long long dy, int &nx, int &ny)
            {
                const long long lengthSquared = dx * dx + dy * dy;
                if (lengthSquared < 1) return false;
                const float s = u.speed / std::sqrt(float(lengthSquared));
                nx = u.x + int(float(dx) * s);
                ny = u.y + int(float(dy) * s);
                return true;
            }

            void stepToward(SimUnit &u, int tx, int ty)
            {
                int nx, ny;
                if (stepAlong(u, (long long)tx - u.x, (long long)ty - u.y, nx, ny)) occupancyMove(u, nx, ny);
            }

            void stepAway(SimUnit &u, int tx, int ty)
            {
                int nx, ny;
                if (stepAlong(u, (long long)u.x - tx, (long long)u.y - ty, nx, ny)) occupancyMove(u, nx, ny);
            }

            // Through a choke, a ground unit heads for the waypoint between its label and the goal's.
            void walkToward(SimUnit &u, int x, int y, int cell)
            {
                const int goalLabel = battle.label(cell);
                if (choke && !u.flying && label(u) != goalLabel)
                {
                    const BWAPI::Position w = battle.waypoint(label(u) - goalLabel);
                    stepToward(u, w.x, w.y);
                }
                else
                    stepToward(u, x, y);
            }

            // The holding side waits at its weapon range from the choke end it guards.
            void hold(SimUnit &u, const SimUnit &t, int maxRange)
            {
                const int d = label(u) - label(t);
                if (label(u) != 0)
                {
                    const BWAPI::Position w = battle.waypoint(d);
                    if (gapToPoint(u, w) < maxRange)
                        stepAway(u, w.x, w.y);
                    else
                        stepToward(u, w.x, w.y);
                }
                else
                {
                    const BWAPI::Position dir = battle.direction(d);
                    stepToward(u, u.x + dir.x, u.y + dir.y);
                }
            }

            long long targetDistance(const SimUnit &u, const SimUnit &e) const
            {
                if (!choke || u.flying || label(u) == label(e)) return squaredDistance(u, e);
                const int d = label(u) - label(e);
                const BWAPI::Position mine = battle.waypoint(d);
                const BWAPI::Position theirs = battle.waypoint(-d);
                return squaredDistance(u, mine) + squaredDistance(e, theirs) +
                       squaredDistance(mine.x, mine.y, theirs.x, theirs.y);
            }

            void splash(const SimUnit &tank, const SimUnit &target, std::vector<SimUnit> &units)
            {
                for (auto &q : units)
                {
                    if (q.flying || &q == &target) continue;
                    const long long s = squaredDistance(q, BWAPI::Position(target.x, target.y));
                    int damage = 0;
                    if (s <= 403)
                        damage = tank.groundDamage;
                    else if (s <= 2503)
                        damage = tank.groundDamage >> 1;
                    else if (s <= 6403)
                        damage = tank.groundDamage >> 2;
                    else
                        continue;
                    applyDamage(q, damage, tank.groundDamageType, tank);
                    changed = true;
                }
            }

            // Through a choke, the distance from a ground unit to an enemy beyond its own label is
            // its way to its end of the choke, plus the way between the ends, plus the enemy's way
            // from its end: for every enemy of one label and layer only the last part differs. So
            // those enemies are ordered by that part once per side's turn (as far as searches read),
            // and the nearest one a unit may pick is the first of the list that is alive, not its
            // current target and outside its minimum range. Enemies on its own label are measured
            // directly. The pick is the one the plain scan in index order makes: least distance, then
            // lowest index, and the current target `t` keeps a tie.
            void nearestThroughChoke(const SimUnit &u, const ChokeScratch &lists, std::vector<SimUnit> &others, SimUnit *t,
                                     SimUnit *&c, long long &dC)
            {
                const int ownLabel = label(u);
                const bool hitsGround = u.groundDamage > 0, hitsAir = u.airDamage > 0;
                // A unit with a target changes it only for an enemy within its weapons' reach, and
                // the nearest enemy of all is the one that would: so with a target, the lists
                // whose every enemy lies beyond that reach are left unread.
                const long long replacesWithin =
                    t ? std::max(hitsGround ? (long long)u.groundMaxRangeSquared : 0, hitsAir ? (long long)u.airMaxRangeSquared : 0)
                      : std::numeric_limits<long long>::max();
                const auto consider = [&](std::size_t i, long long de) {
                    // c == t (or none) wins ties; otherwise the lower index does (asked only at a tie).
                    if (de < dC || (de == dC && c && c != t && i < std::size_t(c - others.data())))
                    {
                        c = &others[i];
                        dC = de;
                    }
                };
                // The lists to read: those of the layers it hits that hold an enemy. The pick does
                // not depend on the order they are read in.
                unsigned toRead = lists.nonEmpty & ((hitsGround ? 07u : 0u) | (hitsAir ? 070u : 0u));
                for (; toRead != 0; toRead &= toRead - 1)
                {
                    const int bit = std::countr_zero(toRead);
                    const bool flying = bit >= 3;
                    const std::size_t slot = std::size_t(bit % 3);
                    const long long minRangeSquared = flying ? u.airMinRangeSquared : u.groundMinRangeSquared;
                    const int enemyLabel = chokeLabelValues[slot];
                    if (enemyLabel == ownLabel)
                    {
                        for (std::size_t i : lists.byLabel[slot][flying ? 1 : 0])
                        {
                            const SimUnit &e = others[i];
                            if (e.health <= 0 || &e == t) continue;
                            const long long de = squaredDistance(u, e);
                            if (de >= minRangeSquared) consider(i, de);
                        }
                        continue;
                    }
                    ChokeScratch::CrossRead &read = crossRead(labelSlot(ownLabel), bit);
                    const long long base = squaredDistance(u, read.mine) + read.between;
                    if (base > replacesWithin) continue;
                    // Dead entries at the front are passed over at once: had the scan met one
                    // beyond dC it would have stopped there, and every later entry lies farther.
                    OrderedFromEnd &ordered = orderedFor(read, others, labelSlot(ownLabel), bit);
                    for (std::size_t k = ordered.firstNotDead(others);; ++k)
                    {
                        const OrderedFromEnd::Entry *entry = ordered.at(k);
                        if (!entry) break;
                        const auto &[fromEnd, i] = *entry;
                        const long long de = base + fromEnd;
                        if (de > dC) break;
                        const SimUnit &e = others[i];
                        if (e.health <= 0 || &e == t || de < minRangeSquared) continue;
                        consider(i, de);
                        break;
                    }
                }
            }

            // The buckets pay only in big fights, and only for a turn with many searches: below this
            // many enemies, and for the first few searches of a turn, the plain scan costs less
            // (measured on battles recorded in games).
            static constexpr std::size_t bucketedAtLeast = 32;
            static constexpr int plainSearchesFirst = 3;

            // The open-ground pick of the plain scan (least squared distance, then lowest index,
            // the current target `t` keeping a tie) from the buckets near the unit.
            void nearestInOpenGround(const SimUnit &u, std::vector<SimUnit> &others, SimUnit *t, SimUnit *&c, long long &dC)
            {
                for (std::size_t layer = 0; layer < 2; ++layer)
                {
                    const bool flying = layer == 1;
                    if (!(flying ? u.airDamage > 0 : u.groundDamage > 0)) continue;
                    CombatSimTargetGrid &grid = scratch.targetGrids[layer];
                    if (!scratch.targetGridReady[layer])
                    {
                        grid.build(others, flying);
                        scratch.targetGridReady[layer] = true;
                    }
                    grid.nearest(u.x, u.y, flying ? u.airMinRangeSquared : u.groundMinRangeSquared, t, others, c, dC);
                }
            }

            // Whether a Spider Mine has anything near enough to act on. A mine waits while the nearest
            // enemy's edge gap exceeds 96 pixels (and its range); while every unit of the layers it
            // hits lies farther than that, plus both units' extents and a margin for the octagonal
            // gap, along x or y, whichever is nearest does too, and the scan can be left out.
            // Nothing near: the mine also learns for how many coming turns nothing can be, since it
            // stands still while it waits and every enemy comes at most its layer's step nearer a
            // turn (the sides only lose units, so the reach never grows).
            bool somethingNear(SimUnit &mine, const std::vector<SimUnit> &others)
            {
                const Geo::UnitDimensions &own = dims[std::size_t(mine.unitType)];
                const int ownExtent = std::max({own.left, own.right, own.up, own.down});
                long long quiet = maxQuietTurns;
                for (std::size_t layer = 0; layer < 2; ++layer)
                {
                    const bool flying = layer == 1;
                    if (!(flying ? mine.airDamage > 0 : mine.groundDamage > 0)) continue;
                    LayerPositions &side = scratch.positions[layer];
                    if (!scratch.positionsReady[layer])
                    {
                        side.build(others, flying, dims);
                        scratch.positionsReady[layer] = true;
                    }
                    const int reach = std::max(96, mine.groundMaxRange) + ownExtent + side.widestExtent + 8;
                    const long long nearest = side.nearestAlongAxes(mine.x, mine.y);
                    if (nearest <= reach) return true;
                    quiet = side.anyJumps ? 0 : std::min(quiet, (nearest - reach - 1) / side.widestStep);
                }
                mine.quietTurns = int(quiet);
                return false;
            }
            static constexpr long long maxQuietTurns = 1 << 30;

            // The first living unit of the other side with the id, by an index checked once per
            // side's turn (and built again only when the side changed) instead of a scan for every
            // unit that has a target.
            SimUnit *livingWithId(std::vector<SimUnit> &others, int otherSide, int id)
            {
                IdIndex &index = scratch.ids[std::size_t(otherSide - 1)];
                if (!index.checked) index.refresh(others);
                const auto &byId = index.byId;
                const int first = index.placeOf(id);
                if (first < 0) return nullptr;
                for (std::size_t k = std::size_t(first); k < byId.size() && byId[k].first == id; ++k)
                    if (SimUnit &e = others[byId[k].second]; e.health > 0) return &e;
                return nullptr;
            }

            // Per label and layer, the targetable enemies' indices in index order; built once per
            // side's turn (the other side does not move during it, it only loses health).
            const ChokeScratch &chokeLists(const std::vector<SimUnit> &others)
            {
                if (scratch.built && scratch.builtFor == &others && scratch.builtSize == others.size()) return scratch;
                return buildChokeLists(others);
            }

            const ChokeScratch &buildChokeLists(const std::vector<SimUnit> &others)
            {
                ChokeScratch &s = scratch;
                for (auto &layers : s.byLabel)
                    for (auto &list : layers) list.clear();
                s.sortedReady.fill(false);
                s.crossReady = 0;
                s.allLabelsKnown = true;
                for (std::size_t i = 0; i < others.size(); ++i)
                {
                    const SimUnit &e = others[i];
                    if (!chokeLabelKnown(label(e))) s.allLabelsKnown = false;
                    if (e.health <= 0 || e.untargetable || !chokeLabelKnown(label(e))) continue;
                    s.byLabel[labelSlot(label(e))][e.flying ? 1 : 0].push_back(i);
                }
                s.nonEmpty = 0;
                for (std::size_t flying = 0; flying < 2; ++flying)
                    for (std::size_t slot = 0; slot < 3; ++slot)
                        if (!s.byLabel[slot][flying].empty()) s.nonEmpty |= 1u << (flying * 3 + slot);
                s.builtFor = &others;
                s.builtSize = others.size();
                s.built = true;
                return s;
            }

            ChokeScratch::CrossRead &crossRead(std::size_t ownSlot, int bit)
            {
                ChokeScratch &s = scratch;
                const std::size_t key = ownSlot * 6 + std::size_t(bit);
                ChokeScratch::CrossRead &read = s.crossReads[key];
                if (s.crossReady >> key & 1) return read;
                const int d = chokeLabelValues[ownSlot] - chokeLabelValues[std::size_t(bit % 3)];
                read.mine = battle.waypoint(d);
                const BWAPI::Position theirs = battle.waypoint(-d);
                read.between = squaredDistance(read.mine.x, read.mine.y, theirs.x, theirs.y);
                read.ordered = nullptr;
                s.crossReady |= std::uint64_t(1) << key;
                return read;
            }

            OrderedFromEnd &orderedFor(ChokeScratch::CrossRead &read, const std::vector<SimUnit> &others, std::size_t ownSlot, int bit)
            {
                if (read.ordered) return *read.ordered;
                const int d = chokeLabelValues[ownSlot] - chokeLabelValues[std::size_t(bit % 3)];
                read.ordered = &sortedFromEnd(others, chokeLabelValues[std::size_t(bit % 3)], -d, bit >= 3);
                return *read.ordered;
            }

            // The enemies of one label and layer by squared distance from waypoint(endD), then index.
            OrderedFromEnd &sortedFromEnd(const std::vector<SimUnit> &others, int enemyLabel, int endD, bool flying)
            {
                ChokeScratch &s = scratch;
                const std::size_t key = (labelSlot(enemyLabel) * 7 + std::size_t(endD + 3)) * 2 + (flying ? 1 : 0);
                OrderedFromEnd &ordered = s.sorted[key];
                if (s.sortedReady[key]) return ordered;
                ordered.reset();
                const BWAPI::Position end = battle.waypoint(endD);
                for (std::size_t i : s.byLabel[labelSlot(enemyLabel)][flying ? 1 : 0])
                    ordered.add(squaredDistance(others[i], end), i);
                s.sortedReady[key] = true;
                return ordered;
            }

            void simulateUnit(SimUnit &u, int side)
            {
                auto &others = battle.units(3 - side);

                bool kiting = false;
                if (u.cooldown > 0)
                {
                    if (u.unitType == Types::Terran_Vulture || (u.unitType == Types::Protoss_Dragoon && u.cooldown <= 20))
                        kiting = true;
                    else
                        return;
                }
                if (u.groundDamage == 0 && u.airDamage == 0) return;

                SimUnit *t = nullptr;
                long long dT = noDistance;
                if (u.targetId != 0)
                {
                    t = livingWithId(others, 3 - side, u.targetId);
                    if (!t) update(u.targetId, 0);
                }
                if (t)
                {
                    dT = squaredDistance(u, *t);
                    if (dT < u.groundMinRangeSquared) update(u.targetId, 0);
                }

                if (!t || !(dT <= maxRangeSquaredAgainst(u, t->flying) || kiting))
                {
                    SimUnit *c = t;
                    long long dC = dT;
                    // The nearest enemy its weapons can hit: every unit scans the other side
                    // every frame, so the loop keeps only what differs between enemies.
                    const bool byWaypoints = choke && !u.flying;
                    const ChokeScratch *lists = byWaypoints && chokeLabelKnown(label(u)) ? &chokeLists(others) : nullptr;
                    if (lists && lists->allLabelsKnown)
                        nearestThroughChoke(u, *lists, others, t, c, dC);
                    else if (!byWaypoints && others.size() >= bucketedAtLeast && ++scratch.openSearches > plainSearchesFirst)
                        nearestInOpenGround(u, others, t, c, dC);
                    else
                    {
                        const bool hitsGround = u.groundDamage > 0, hitsAir = u.airDamage > 0;
                        const int ownLabel = byWaypoints ? label(u) : 0;
                        for (auto &e : others)
                        {
                            if (e.health <= 0 || e.untargetable || &e == t) continue;
                            if (!(e.flying ? hitsAir : hitsGround)) continue;
                            const long long de = byWaypoints && label(e) != ownLabel ? targetDistance(u, e) : squaredDistance(u, e);
                            if (de < dC && de >= (e.flying ? u.airMinRangeSquared : u.groundMinRangeSquared))
                            {
                                c = &e;
                                dC = de;
                            }
                        }
                    }
                    if (!(t && dC > maxRangeSquaredAgainst(u, c->flying)))
                    {
                        t = c;
                        dT = dC;
                        if (c) update(u.targetId, c->unitId);
                    }
                }

                if (!t)
                {
                    if (!choke)
                        stepToward(u, u.moveX, u.moveY);
                    else if (side == 1)
                        walkToward(u, u.moveX, u.moveY, u.moveCell);
                    return;
                }

                const Weapon weapon = weaponAgainst(u, t->flying);
                if (kiting)
                {
                    kite(u, *t, weapon, side);
                    return;
                }

                if (double(dT) <= double(u.speedSquared) && (u.x != t->x || u.y != t->y))
                {
                    occupancyMove(u, t->x, t->y);
                    dT = 0;
                }
                const int gap = edgeGap(u, *t);
                if (weapon.minRange <= gap && gap <= weapon.maxRange)
                {
                    applyDamage(*t, weapon.damage, weapon.damageType, u);
                    changed = true;
                    if (u.unitType == Types::Terran_Siege_Tank_Siege_Mode && !t->flying)
                    {
                        splash(u, *t, others);
                        splash(u, *t, battle.units(side));
                        scratch.noPatients = false;
                    }
                    update(u.cooldown, weapon.cooldown);
                    return;
                }
                if (dT >= 1 && u.speed >= 1.0f) approach(u, *t, side, gap);
            }

            void kite(SimUnit &u, const SimUnit &t, const Weapon &weapon, int side)
            {
                if (choke && side == 2 && label(u) != label(t))
                {
                    hold(u, t, weapon.maxRange);
                    return;
                }
                if (choke && side == 1 && label(u) == 0)
                {
                    walkToward(u, t.x, t.y, t.cell);
                    return;
                }
                if (inRange(u, t, weapon.minRange, weapon.maxRange) && t.unitType != Types::Terran_Siege_Tank_Siege_Mode)
                {
                    const int theirRange = u.flying ? t.airMaxRange : t.groundMaxRange;
                    if (u.cooldown < 2 || theirRange >= weapon.maxRange) return;
                    stepAway(u, t.x, t.y);
                }
                else if (choke)
                    walkToward(u, t.x, t.y, t.cell);
                else
                    stepToward(u, t.x, t.y);
            }

            // gap: the edge gap between u and t, the same both ways.
            void approach(SimUnit &u, const SimUnit &t, int side, int gap)
            {
                if (!choke)
                {
                    stepToward(u, t.x, t.y);
                    return;
                }
                if (side == 2 && label(u) != label(t))
                {
                    const int d = label(u) - label(t);
                    const bool theyReach = u.flying ? 0 <= gap && gap <= t.airMaxRange : t.groundMinRange <= gap && gap <= t.groundMaxRange;
                    if (!theyReach && squaredDistance(t, battle.waypoint(d)) >= 1024)
                    {
                        hold(u, t, t.flying ? u.airMaxRange : u.groundMaxRange);
                        return;
                    }
                }
                walkToward(u, t.x, t.y, t.cell);
            }

            // Returns whether the unit struck (and so leaves its side).
            bool suicideStep(SimUnit &u, int side)
            {
                auto &others = battle.units(3 - side);
                SimUnit *victim = nullptr;
                long long best = 0;
                if (u.unitType == Types::Terran_Vulture_Spider_Mine)
                {
                    // The count holds while neither the mine nor an enemy was moved from outside.
                    if (u.quietTurns > 0 && u.x == u.settledX && u.y == u.settledY && sideSettled(others))
                    {
                        --u.quietTurns;
                        return false;
                    }
                    if (!somethingNear(u, others)) return false;
                }
                for (auto &e : others)
                {
                    const long long de = squaredDistance(u, e);
                    const bool counts = e.flying ? u.airDamage > 0 && de >= u.airMinRangeSquared
                                                 : u.groundDamage > 0 && de >= u.groundMinRangeSquared;
                    if (counts && (!victim || de < best))
                    {
                        victim = &e;
                        best = de;
                    }
                }
                if (!victim) return false;

                const int g = edgeGap(u, *victim);
                if (g > u.groundMaxRange)
                {
                    if (double(best) <= double(u.speedSquared)) return false;
                    if (u.unitType == Types::Terran_Vulture_Spider_Mine && g > 96) return false;
                    int nx, ny;
                    if (stepAlong(u, (long long)victim->x - u.x, (long long)victim->y - u.y, nx, ny))
                    {
                        update(u.x, nx);
                        update(u.y, ny);
                    }
                    return false;
                }
                const Weapon weapon = weaponAgainst(u, victim->flying);
                applyDamage(*victim, weapon.damage, weapon.damageType, u);
                changed = true;
                return true;
            }

            void medicStep(SimUnit &medic, int side)
            {
                if (scratch.noPatients) return;
                SimUnit *patient = nullptr;
                long long best = 0;
                for (auto &q : battle.units(side))
                {
                    if (!q.organic || q.health >= q.maxHealth || q.healedThisFrame) continue;
                    const long long dq = squaredDistance(medic, q);
                    if (!patient || dq < best)
                    {
                        patient = &q;
                        best = dq;
                    }
                }
                if (!patient)
                {
                    scratch.noPatients = true;
                    return;
                }
                update(medic.x, patient->x);
                update(medic.y, patient->y);
                changed = true; // the patient gains health
                patient->health = std::min(patient->health + 150, patient->maxHealth);
                patient->healedThisFrame = true;
            }

            void forgetTarget(int side, int unitId)
            {
                for (auto &o : battle.units(side))
                    if (o.targetId == unitId) update(o.targetId, 0);
            }

            void actSide(int side)
            {
                scratch.built = false;
                scratch.ids[std::size_t(2 - side)].checked = false;
                scratch.targetGridReady.fill(false);
                scratch.openSearches = 0;
                scratch.positionsReady.fill(false);
                scratch.othersSettledKnown = false;
                scratch.noPatients = false;
                auto &units = battle.units(side);
                for (std::size_t i = 0; i < units.size();)
                {
                    SimUnit &u = units[i];
                    if (u.health <= 0)
                    {
                        ++i;
                        continue;
                    }
                    if (isSuicideUnit(u.unitType))
                    {
                        if (suicideStep(u, side))
                        {
                            const int id = u.unitId;
                            units.erase(units.begin() + std::ptrdiff_t(i));
                            changed = true;
                            forgetTarget(3 - side, id);
                            continue;
                        }
                    }
                    else if (u.unitType == Types::Terran_Medic)
                        medicStep(u, side);
                    else
                        simulateUnit(u, side);
                    // A unit moves only in its own action.
                    u.settledX = u.x;
                    u.settledY = u.y;
                    ++i;
                }
            }

            // Whether every unit of the side stands where its last turn left it: none was placed
            // or moved from outside the simulation since. Asked once a turn.
            bool sideSettled(const std::vector<SimUnit> &units)
            {
                if (!scratch.othersSettledKnown)
                {
                    scratch.othersSettled = std::all_of(units.begin(), units.end(), [](const SimUnit &o) {
                        return o.x == o.settledX && o.y == o.settledY;
                    });
                    scratch.othersSettledKnown = true;
                }
                return scratch.othersSettled;
            }

            void regenerate(SimUnit &u)
            {
                switch (regeneration[std::size_t(u.unitType)])
                {
                case Regeneration::health:
                    if (u.health < u.maxHealth)
                    {
                        u.health = std::min(u.health + 4, u.maxHealth);
                        changed = true;
                    }
                    break;
                case Regeneration::shields:
                    if (u.shields < u.maxShields)
                    {
                        u.shields = std::min(u.shields + 7, u.maxShields);
                        changed = true;
                    }
                    break;
                case Regeneration::none:
                    break;
                }
            }

            void tidySide(int side)
            {
                auto &units = battle.units(side);
                std::vector<int> dead;
                for (auto &u : units)
                {
                    if (u.health > 0)
                    {
                        if (u.cooldown > 0)
                        {
                            --u.cooldown;
                            changed = true;
                        }
                        u.healedThisFrame = false; // a heal already changed the frame
                        regenerate(u);
                    }
                    else
                        dead.push_back(u.unitId);
                }
                if (dead.empty()) return;
                changed = true;
                std::erase_if(units, [](const SimUnit &u) { return u.health <= 0; });
                for (int id : dead) forgetTarget(3 - side, id);
            }
        };
    }

    void applyDamage(SimUnit &t, int damage, int damageType, const SimUnit &a)
    {
        int x = damage * 256;
        if (!t.flying && !a.flying && a.groundMaxRange > 32 && t.groundHeight != -1 && a.groundHeight != -1 &&
            a.groundHeight < t.groundHeight)
            x >>= 1;

        if (t.shields - x >= 1)
        {
            t.shields -= x;
            return;
        }
        if (t.shields > 0)
        {
            x -= t.shields;
            t.shields = 0;
            if (x == 0) return;
        }

        x -= t.armor * 256;
        if (damageType == BWAPI::DamageTypes::Enum::Concussive)
        {
            if (t.unitSize == BWAPI::UnitSizeTypes::Enum::Large)
                x /= 4;
            else if (t.unitSize == BWAPI::UnitSizeTypes::Enum::Medium)
                x /= 2;
        }
        else if (damageType == BWAPI::DamageTypes::Enum::Explosive)
        {
            if (t.unitSize == BWAPI::UnitSizeTypes::Enum::Small)
                x /= 2;
            else if (t.unitSize == BWAPI::UnitSizeTypes::Enum::Medium)
                x = x * 3 / 4;
        }
        t.health -= x > 128 ? x : 128;
    }

    bool simulateFrame(SimBattle &battle) { return FrameStep(battle).run(); }

    int simulateFrames(SimBattle &battle, int frameBudget)
    {
        if (frameBudget <= 0) return 0;
        const std::int64_t start = CombatSimClock::nowNanos();
        int counted = 0;
        // From a frame that changed nothing (or with a side left empty) every later frame would
        // change nothing either: the rest are counted, and the time limit read, without being played.
        bool settled = false;
        while (true)
        {
            if (!settled)
                settled = battle.units(1).empty() || battle.units(2).empty() || (!simulateFrame(battle) && counted > 0);
            if (++counted >= frameBudget) break;
            if (CombatSimClock::nowNanos() - start >= timeLimitNanos) break;
        }
        return counted;
    }
}
