/*
 * Builds a one-player game on given map data, runs the terrain analysis on it, and lets tests
 * check the result. The analysis can be dumped as text for comparison, or measured against a plain
 * shortest-path search that takes only the map size and area ids from it. The current game and the
 * analysed map are process-wide, so constructing an AnalysedMap replaces both and destroying it
 * clears both. Two of them therefore can't be used side by side, and a map reference must not
 * outlive its fixture.
 */
#include "TerrainFixture.h"

#include "map/BaseFinder.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <sstream>
#include <stdexcept>

namespace terrain_test
{
    AnalysedMap::AnalysedMap(host::MapData data, bool withBases)
    {
        // Checked before the data is moved into the game and before the global state changes, so a
        // rejected map leaves an earlier analysis untouched.
        if (data.startLocations.empty()) throw std::invalid_argument("a test map needs a start location");
        game_ = std::make_unique<host::HostGame>(std::move(data), std::vector<host::PlayerSetup>{{"tester", BWAPI::Races::Protoss, 0}});
        BWAPI::BroodwarPtr = game_->view(0);
        // Drops the instance of an earlier map, so that Instance() below starts from a fresh one.
        // The base creator is then set before Initialize, which is to run with it.
        BWEM::Map::Destroy();
        BWEM::Map &m = BWEM::Map::Instance();
        if (withBases) m.SetBaseCreation(BaseFinder::createBases);
        m.Initialize(*game_->view(0));
        m.EnableAutomaticPathAnalysis();
        // The result is stored instead of enforced, so a map with a start that gets no base can
        // still be tested.
        everyStartHasBase_ = m.FindBasesForStartingLocations();
    }

    AnalysedMap::~AnalysedMap()
    {
        // The destructor body runs before game_ is released, so the analysis goes while the game
        // it was initialised from still exists.
        BWEM::Map::Destroy();
        BWAPI::BroodwarPtr = nullptr;
    }

    host::HostUnit &AnalysedMap::neutralAt(BWAPI::TilePosition topLeft)
    {
        // The units are walked as const, but viewOf and the return type need a mutable one, hence
        // the casts. Units added after the start are skipped.
        for (const host::HostUnit &u : game_->units())
            if (u.presentAtStart && viewOf(const_cast<host::HostUnit &>(u))->getInitialTilePosition() == topLeft)
                return const_cast<host::HostUnit &>(u);
        throw std::invalid_argument("no neutral there");
    }

    std::string snapshot(const BWEM::Map &map)
    {
        // Areas, bases and chokepoints are written in the order the map lists them, so a mere
        // change of order also makes two snapshots differ.
        std::ostringstream out;
        for (int y = 0; y < map.WalkSize().y; ++y)
            for (int x = 0; x < map.WalkSize().x; ++x) out << map.AreaId({x, y}) << ',' << map.Altitude({x, y}) << ' ';
        for (const BWEM::Area &a : map.Areas())
        {
            out << "\narea " << a.Id() << ' ' << a.Top() << ' ' << a.MaxAltitude() << ' ' << a.MiniTiles() << " cps";
            for (const BWEM::ChokePoint *cp : a.ChokePoints()) out << ' ' << cp->Index();
            for (const BWEM::Base &b : a.Bases())
            {
                out << " base " << b.Location() << ' ' << b.Starting();
                for (const BWEM::Mineral *m : b.Minerals()) out << " m" << m->Unit()->getID();
                for (const BWEM::Geyser *g : b.Geysers()) out << " g" << g->Unit()->getID();
            }
        }
        for (const BWEM::ChokePoint &cp : map.ChokePoints())
        {
            out << "\ncp " << cp.GetAreas().first->Id() << '-' << cp.GetAreas().second->Id() << ' '
                << cp.Pos(BWEM::ChokePoint::end1) << cp.Pos(BWEM::ChokePoint::middle) << cp.Pos(BWEM::ChokePoint::end2)
                << ' ' << cp.Geometry().size() << ' ' << cp.Blocked();
        }
        return out.str();
    }

    std::vector<double> walkGridDistances(const BWEM::Map &map, BWAPI::WalkPosition from, Ground isGround)
    {
        const int w = map.WalkSize().x;
        const int h = map.WalkSize().y;
        if (!isGround)
            isGround = [&](int x, int y) {
                const BWEM::Area::id id = map.AreaId({x, y});
                return id != 0 && id != BWEM::Map::blockedAreaId;
            };
        // Marks the tiles where the unit fits with its top-left corner there. The last row and
        // column stay 0, since a 2 x 2 block from them would leave the map.
        std::vector<uint8_t> room(size_t(w) * size_t(h), 0);
        for (int y = 0; y + 1 < h; ++y)
            for (int x = 0; x + 1 < w; ++x)
                room[size_t(x + y * w)] = isGround(x, y) && isGround(x + 1, y) && isGround(x, y + 1) && isGround(x + 1, y + 1);
        const auto ground = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && room[size_t(x + y * w)]; };
        std::vector<double> best(size_t(w) * size_t(h), -1);
        if (!ground(from.x, from.y)) return best;
        std::vector<double> tentative(best.size(), 1e18);
        using Entry = std::pair<double, int>;
        // std::greater turns the queue into a min-heap, so the nearest open tile comes out first
        // and its distance is final when popped.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
        tentative[size_t(from.x + from.y * w)] = 0;
        queue.push({0.0, from.x + from.y * w});
        while (!queue.empty())
        {
            const auto [d, t] = queue.top();
            queue.pop();
            // A tile is queued again when a shorter way to it turns up; the longer entries left
            // behind are dropped here.
            if (best[size_t(t)] >= 0) continue;
            best[size_t(t)] = d;
            const int x = t % w;
            const int y = t / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    if ((dx == 0 && dy == 0) || !ground(x + dx, y + dy)) continue;
                    // A diagonal step needs both straight neighbours free: from (0,0) to (1,1),
                    // the unit must also fit at (1,0) and (0,1).
                    if (dx != 0 && dy != 0 && (!ground(x + dx, y) || !ground(x, y + dy))) continue;
                    const int n = x + dx + (y + dy) * w;
                    // On open ground, a target 3 right and 2 down costs two diagonals and one
                    // straight step, 22.63 + 8 = 30.63 pixels.
                    const double nd = d + (dx != 0 && dy != 0 ? 8 * std::sqrt(2.0) : 8.0);
                    if (nd < tentative[size_t(n)])
                    {
                        tentative[size_t(n)] = nd;
                        queue.push({nd, n});
                    }
                }
        }
        return best;
    }

    double walkGridDistance(const BWEM::Map &map, BWAPI::WalkPosition from, BWAPI::WalkPosition to, Ground ground)
    {
        // Without this check an x past the right edge would read a tile of the next row. Each call
        // searches the whole grid, so for many targets from one start use walkGridDistances once.
        if (to.x < 0 || to.y < 0 || to.x >= map.WalkSize().x || to.y >= map.WalkSize().y) return -1;
        return walkGridDistances(map, from, std::move(ground))[size_t(to.x + to.y * map.WalkSize().x)];
    }

    std::vector<std::filesystem::path> realMapFolders()
    {
        std::vector<std::filesystem::path> folders;
        const std::filesystem::path root(KESTRIMBARD_SHARED_MAPS);
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec)) return folders;
        for (const auto &entry : std::filesystem::directory_iterator(root, ec))
            if (entry.is_directory() && std::filesystem::exists(entry.path() / "mapinfo.txt")) folders.push_back(entry.path());
        // Directory iteration has no specified order; sorting keeps the order of the maps the same
        // between runs.
        std::sort(folders.begin(), folders.end());
        return folders;
    }

    std::filesystem::path realMapFolder(const std::string &name) { return std::filesystem::path(KESTRIMBARD_SHARED_MAPS) / name; }
}
