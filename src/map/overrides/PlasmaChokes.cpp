/*
 * Finds the chokes walled by eggs from a fixed table, records which neutral eggs close each of
 * them, and works out where workers can mineral-walk past. The centre a choke arrives with selects
 * its table row, so initializeChokes moves a centre only after that lookup. It fills the eggs map,
 * which onUnitDestroy empties again as eggs die; when a choke's set runs empty, its blocked flag
 * is cleared.
 */
#include "map/overrides/Plasma.h"

#include "map/Choke.h"
#include "map/Walkability.h"
#include "shell/Geo.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWEM/Map.h>

#include <climits>
#include <optional>

namespace
{
    // One egg-walled choke: the centre tiles that select it, its corrected centre and its egg tiles.
    struct EggWall
    {
        std::vector<BWAPI::TilePosition> centreTiles;
        std::optional<BWAPI::Position> newCentre;
        int eggX0, eggX1, eggY0, eggY1;   // inclusive tile ranges

        bool selects(BWAPI::TilePosition t) const
        {
            for (const auto &c : centreTiles)
                if (c == t) return true;
            return false;
        }

        // Both range ends count: x 70 to 74 and y 16 to 17 give ten tiles.
        std::set<BWAPI::TilePosition> eggTiles() const
        {
            std::set<BWAPI::TilePosition> tiles;
            for (int y = eggY0; y <= eggY1; ++y)
                for (int x = eggX0; x <= eggX1; ++x) tiles.insert({x, y});
            return tiles;
        }
    };

    const std::vector<EggWall> &eggWalls()
    {
        static const std::vector<EggWall> walls = {
            {{{70, 15}}, BWAPI::Position(2312, 528), 70, 74, 16, 17},
            {{{11, 58}, {11, 69}}, BWAPI::Position(352, 2064), 9, 10, 62, 66},
            {{{36, 28}}, std::nullopt, 34, 36, 29, 30},
            {{{73, 111}, {70, 113}}, std::nullopt, 70, 74, 111, 112},
            {{{37, 99}, {36, 99}}, std::nullopt, 36, 37, 98, 100},
            {{{54, 64}, {53, 64}}, std::nullopt, 52, 54, 65, 66},
        };
        return walls;
    }

    const EggWall *eggWallAt(BWAPI::TilePosition centreTile)
    {
        for (const EggWall &wall : eggWalls())
            if (wall.selects(centreTile)) return &wall;
        return nullptr;
    }

    // The two small fields nearest the centre; on equal distance the later field counts as the nearer.
    struct NearestFields
    {
        BWAPI::Unit m1 = nullptr, m2 = nullptr;
        int d1 = INT_MAX, d2 = INT_MAX;

        void offer(BWAPI::Unit field, int d)
        {
            if (!m1 || d <= d1)
            {
                // The old nearest must move to second place before it is overwritten. Offering
                // distances 50, 30 and 30 leaves the third field in m1 and the second in m2.
                m2 = m1, d2 = d1;
                m1 = field, d1 = d;
            }
            else if (!m2 || d < d2)
                m2 = field, d2 = d;
        }
    };

    const BWEM::Area *fieldArea(BWAPI::Unit field)
    {
        const BWAPI::UnitType type = field->getInitialType();
        const BWAPI::Position p = field->getInitialPosition();
        // The position is the unit's centre, so half the size is taken off to reach the top-left
        // tile: a 2x1 field centred at (352, 656) gives tile (10, 20), and walk tile (44, 82) is
        // its centre again.
        const int left = (p.x - type.tileWidth() * 16) / 32, top = (p.y - type.tileHeight() * 16) / 32;
        return BWEM::Map::Instance().GetNearestArea(BWAPI::WalkPosition(left * 4 + 4, top * 4 + 2));
    }
}

void Plasma::initializeChokes(std::map<const BWEM::ChokePoint *, Choke *> &chokes)
{
    const BWAPI::Game &game = *BWAPI::BroodwarPtr;
    for (auto &[cp, choke] : chokes)
    {
        // Pixels to tiles: a centre at (2250, 490) lies in tile (70, 15) and picks the first wall.
        const EggWall *wall = eggWallAt(BWAPI::TilePosition(choke->centre.x / 32, choke->centre.y / 32));
        if (!wall) continue;
        // Done before the scan, because the distances to the small fields are measured from the
        // corrected centre.
        if (wall->newCentre) choke->centre = *wall->newCentre;

        // A fresh copy for each choke, since tiles are struck off as their eggs are found.
        std::set<BWAPI::TilePosition> eggTiles = wall->eggTiles();
        NearestFields fields;
        for (const BWAPI::Unit u : game.getStaticNeutralUnits())
        {
            const BWAPI::UnitType type = u->getInitialType();
            if (type == BWAPI::UnitTypes::Zerg_Egg)
            {
                // A second egg on the same tile is not recorded.
                if (eggTiles.erase(u->getInitialTilePosition())) eggs[choke].insert(u);
            }
            else if (type == BWAPI::UnitTypes::Resource_Mineral_Field && u->getResources() == 32)
                fields.offer(u, u->getDistance(choke->centre));
        }
        choke->blocked = true;

        // Without two small fields the wall has no mineral-walk sides.
        if (!fields.m2) continue;
        // Sides are exchanged only if both fields lie in the opposite areas; in a mixed case the
        // nearer field stays side A.
        const bool swapped = fieldArea(fields.m1) == cp->GetAreas().second && fieldArea(fields.m2) == cp->GetAreas().first;
        choke->sideAMineral = swapped ? fields.m2 : fields.m1;
        choke->sideBMineral = swapped ? fields.m1 : fields.m2;
        choke->sideAPosition = mineralWalkPosition(choke->sideAMineral, choke->sideBMineral);
        choke->sideBPosition = mineralWalkPosition(choke->sideBMineral, choke->sideAMineral);
    }
}

BWAPI::Position Plasma::mineralWalkPosition(BWAPI::Unit field, BWAPI::Unit other)
{
    const BWAPI::Game &game = *BWAPI::BroodwarPtr;
    const BWAPI::TilePosition origin = field->getInitialTilePosition();
    const BWAPI::Position goal = other->getInitialPosition();
    BWAPI::Position best = BWAPI::Positions::Invalid;
    unsigned bestDistance = UINT_MAX;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
        {
            const int x = origin.x + dx, y = origin.y + dy;
            // The bounds tests come first so that isWalkable is not asked about tiles off the map.
            if (x < 0 || y < 0 || x >= game.mapWidth() || y >= game.mapHeight() || !Walkability::isWalkable(x, y)) continue;
            const BWAPI::Position centre(x * 32 + 16, y * 32 + 16);
            const unsigned d = Geo::approxDistance(centre.x - goal.x, centre.y - goal.y);
            // Strictly nearer, so of equal candidates the first in row order stays.
            if (d < bestDistance) best = centre, bestDistance = d;
        }
    return best;
}

void Plasma::onUnitDestroy(BWAPI::Unit unit)
{
    // The type and owner tests keep eggs of a Zerg player from touching the records.
    if (!unit || unit->getType() != BWAPI::UnitTypes::Zerg_Egg || unit->getPlayer() != BWAPI::BroodwarPtr->neutral()) return;
    for (auto it = eggs.begin(); it != eggs.end(); ++it)
    {
        it->second.erase(unit);
        if (!it->second.empty()) continue;
        // The choke is reached through the iterator, so its flag has to be cleared before the
        // entry is erased; after that the loop cannot go on.
        it->first->blocked = false;
        eggs.erase(it);
        return;
    }
}

// The list holds six diagonal pairs, such as (13, 26) with (14, 27), and each tile is matched on
// its own.
bool Plasma::canCutCorner(int tileX, int tileY) const
{
    static const BWAPI::TilePosition corners[] = {{13, 26}, {14, 27}, {25, 119}, {26, 118}, {31, 72}, {32, 71},
                                                  {55, 91}, {56, 92}, {59, 35}, {60, 36}, {81, 75}, {82, 74}};
    for (const auto &c : corners)
        if (c.x == tileX && c.y == tileY) return true;
    return false;
}
