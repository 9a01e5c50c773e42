/*
 * Marks each choke that the terrain library reports as blocked, then pairs its two areas with the
 * two mineral fields nearest its middle.
 */
#include "map/overrides/Overrides.h"

#include "map/Choke.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWEM/Map.h>

// Mineral walls close some chokes; workers walk through them by mining the fields on either side.
void Fortress::initializeChokes(std::map<const BWEM::ChokePoint *, Choke *> &chokes)
{
    const BWEM::Map &terrain = BWEM::Map::Instance();
    for (auto &[cp, choke] : chokes)
    {
        if (!cp->Blocked()) continue;
        choke->blocked = true;
        const BWAPI::WalkPosition m = cp->Pos(BWEM::ChokePoint::middle);
        const BWAPI::Position middle(m.x * 8, m.y * 8);

        BWAPI::Unit m1 = nullptr, m2 = nullptr;
        int d1 = 0, d2 = 0;
        for (const BWAPI::Unit u : BWAPI::BroodwarPtr->getStaticNeutralUnits())
        {
            if (!u->getInitialType().isMineralField()) continue;
            const int d = u->getDistance(middle);
            // On equal distance the later field counts as the nearer.
            if (!m1 || d <= d1)
            {
                // The former nearest field moves to second place before it is replaced; in the
                // other order both slots would hold the new field.
                m2 = m1, d2 = d1;
                m1 = u, d1 = d;
            }
            else if (!m2 || d <= d2)
                m2 = u, d2 = d;
        }
        for (const BWAPI::Unit field : {m1, m2})
        {
            if (!field) continue;
            const BWAPI::TilePosition t = field->getInitialTilePosition();
            // A mineral field covers 2x1 tiles, or 8x4 walk tiles, so adding (4, 2) gives its
            // centre: tile (10, 20) becomes walk tile (44, 82).
            const BWEM::Area *area = terrain.GetNearestArea(BWAPI::WalkPosition(t.x * 4 + 4, t.y * 4 + 2));
            // A field whose nearest area is neither side is dropped, and if both lie on one side
            // the second nearest, handled last, is kept.
            if (area == cp->GetAreas().first) choke->sideAMineral = field;
            if (area == cp->GetAreas().second) choke->sideBMineral = field;
        }
        if (const BWEM::Neutral *blocker = cp->BlockingNeutral())
            choke->sideAPosition = choke->sideBPosition = blocker->Unit()->getInitialPosition();
    }
}
