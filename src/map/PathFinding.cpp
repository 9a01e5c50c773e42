#include "map/PathFinding.h"

#include "map/Map.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <BWEM/Map.h>

#include <queue>
#include <set>

namespace PathFinding
{
    namespace
    {
        constexpr BWAPI::Position offsets[20] = {{-32, 0},   {0, -32},  {32, 0},   {0, 32},   {-32, -32}, {32, -32}, {32, 32},
                                                 {-32, 32},  {-64, 0},  {0, -64},  {64, 0},   {0, 64},    {-64, -32}, {-32, -64},
                                                 {32, -64},  {64, -32}, {64, 32},  {32, 64},  {-32, 64},  {-64, 32}};

        bool validPosition(int x, int y) { return x >= 0 && y >= 0 && x < Map::widthPixels && y < Map::heightPixels; }
        const BWEM::Area *areaAt(int x, int y) { return BWEM::Map::Instance().GetArea(BWAPI::WalkPosition(x / 8, y / 8)); }

        bool fits(const BWEM::ChokePoint *cp, BWAPI::UnitType type)
        {
            const Choke *choke = Map::chokeOf(cp);
            if (!choke || choke->width < unitSize(type)) return false;
            if (type.isWorker() && choke->blocked) return true;
            return !cp->Blocked() && !choke->blocked;
        }

        BWAPI::Position middleOf(const BWEM::ChokePoint *cp)
        {
            const BWAPI::WalkPosition m = cp->Pos(BWEM::ChokePoint::middle);
            return BWAPI::Position(m.x * 8, m.y * 8);
        }

        int approx(BWAPI::Position a, BWAPI::Position b) { return int(Geo::approxDistance(a.x - b.x, a.y - b.y)); }
    }

    void reset() {}

    void initialize() {}

    int unitSize(BWAPI::UnitType type)
    {
        return std::max(type.dimensionLeft() + type.dimensionRight(), type.dimensionUp() + type.dimensionDown()) + 1;
    }

    BWAPI::Position resolvePosition(int mode, int x, int y)
    {
        if (mode & 1) return BWAPI::Position(x, y);
        if (validPosition(x, y) && areaAt(x, y)) return BWAPI::Position(x, y);
        if (mode & 2)
            for (const BWAPI::Position &o : offsets)
                if (validPosition(x + o.x, y + o.y) && areaAt(x + o.x, y + o.y)) return BWAPI::Position(x + o.x, y + o.y);
        return BWAPI::Positions::Invalid;
    }

    int getGroundDistance(int mode, int x1, int y1, int x2, int y2, BWAPI::UnitType type)
    {
        const BWAPI::Position p1 = resolvePosition(mode, x1, y1);
        const BWAPI::Position p2 = resolvePosition(mode, x2, y2);
        if (p1 == BWAPI::Positions::Invalid || p2 == BWAPI::Positions::Invalid)
            return int(Geo::approxDistance(x1 - x2, y1 - y2));
        int length = -1;
        getChokePath(mode, x1, y1, x2, y2, type, &length);
        return length;
    }

    BWEM::CPPath getChokePath(int mode, int x1, int y1, int x2, int y2, BWAPI::UnitType type, int *length)
    {
        int ownLength = -1;
        int &len = length ? *length : ownLength;
        len = -1;
        const BWAPI::Position p1 = resolvePosition(mode, x1, y1);
        const BWAPI::Position p2 = resolvePosition(mode, x2, y2);
        if (p1 == BWAPI::Positions::Invalid || p2 == BWAPI::Positions::Invalid) return {};
        BWEM::CPPath path = BWEM::Map::Instance().GetPath(p1, p2, &len);
        const bool libraryPathUsable = !Map::mapSpecificOverride || Map::mapSpecificOverride->canUseBwemPath(type);
        if (Map::minChokeWidth >= unitSize(type) && libraryPathUsable) return path;
        bool allFit = !path.empty();
        for (const auto *cp : path) allFit = allFit && fits(cp, type);
        if (!allFit) return findChokePath(mode, type, &len, p1.x, p1.y, p2.x, p2.y);
        return path;
    }

    BWEM::CPPath findChokePath(int mode, BWAPI::UnitType type, int *length, int x1, int y1, int x2, int y2)
    {
        int ownLength = -1;
        int &len = length ? *length : ownLength;
        len = -1;
        const BWEM::Map &map = BWEM::Map::Instance();
        const BWAPI::WalkPosition w1(x1 / 8, y1 / 8), w2(x2 / 8, y2 / 8);
        const BWEM::Area *a1 = (mode & 1) ? map.GetNearestArea(w1) : map.GetArea(w1);
        const BWEM::Area *a2 = (mode & 1) ? map.GetNearestArea(w2) : map.GetArea(w2);
        if (!a1 || !a2) return {};
        const BWAPI::Position start(x1, y1), goal(x2, y2);
        if (a1 == a2)
        {
            len = approx(start, goal);
            return {};
        }

        struct Entry
        {
            const BWEM::ChokePoint *cp;
            int cost;
            const BWEM::Area *area;
            const BWEM::ChokePoint *previous;
            long order;
            bool operator>(const Entry &o) const { return cost != o.cost ? cost > o.cost : order > o.order; }
        };
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap;
        long order = 0;
        auto other = [](const BWEM::ChokePoint *cp, const BWEM::Area *a) {
            return cp->GetAreas().first == a ? cp->GetAreas().second : cp->GetAreas().first;
        };
        for (const auto *cp : a1->ChokePoints())
            if (fits(cp, type)) heap.push({cp, approx(start, middleOf(cp)), other(cp, a1), nullptr, order++});

        std::map<const BWEM::ChokePoint *, const BWEM::ChokePoint *> settled;
        while (!heap.empty())
        {
            const Entry e = heap.top();
            heap.pop();
            if (!settled.try_emplace(e.cp, e.previous).second) continue;
            if (e.area == a2)
            {
                len = e.cost + approx(middleOf(e.cp), goal);
                BWEM::CPPath path;
                for (const BWEM::ChokePoint *c = e.cp; c; c = settled[c]) path.insert(path.begin(), c);
                return path;
            }
            for (const auto *cp : e.area->ChokePoints())
                if (!settled.count(cp) && fits(cp, type))
                    heap.push({cp, e.cost + approx(middleOf(e.cp), middleOf(cp)), other(cp, e.area), e.cp, order++});
        }
        return {};
    }

    Choke *getNarrowChokeOnPath(int x1, int y1, int x2, int y2, BWAPI::UnitType type)
    {
        for (const auto *cp : getChokePath(2, x1, y1, x2, y2, type))
            if (Choke *choke = Map::chokeOf(cp); choke && choke->analysed) return choke;
        return nullptr;
    }

    // The navigation grids come later; until then there are none to hand out or repair.
    NavGrid *getNavGrid(bool, int, int) { return nullptr; }
    void onTilesBlocked(BWAPI::UnitType, int, int) {}
    void onTilesFreed(BWAPI::UnitType, int, int) {}
    void onMiningAreaChanged(const std::set<BWAPI::TilePosition> &) {}
    void addPendingTiles(const std::set<BWAPI::TilePosition> &) {}
}
