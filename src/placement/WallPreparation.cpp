/*
 * Keeps a single wall layout found ahead of time, together with a snapshot of the game state it
 * was found from. prepare fills the slot, replacing what was there; take empties it and hands the
 * layout over only if a fresh snapshot for the requested main equals the stored one. Both
 * snapshots come from currentInputs, so a change that function does not gather goes unnoticed.
 */
#include "placement/WallPreparation.h"

#include "map/Base.h"
#include "map/Choke.h"
#include "map/Walkability.h"
#include "placement/BuildingPlacement.h"
#include "placement/WallFinder.h"
#include "units/ResourceImpl.h"

#include <BWAPI/Position.h>

#include <set>
#include <utility>
#include <vector>

namespace WallPreparation
{
    namespace
    {
        // What the wall search reads that can change during a game: the occupied ground, the
        // natural's mineral fields and mining area, the spots its own static defence may use and
        // the record of that defence. Terrain, heights and chokes are fixed for the game.
        struct Inputs
        {
            Base *main = nullptr;
            WallFinder::Site site;
            BWAPI::Position mainChokeCentre, naturalChokeCentre;
            std::vector<bool> walkable;
            std::vector<BWAPI::TilePosition> naturalMinerals;
            std::set<BWAPI::TilePosition> miningAreaTiles;
            const ResourceImpl *fieldA = nullptr;
            const ResourceImpl *fieldB = nullptr;
            std::set<BWAPI::TilePosition> defenceSpots;
            BWAPI::TilePosition defencePylon, defenceSecondPylon;
            std::vector<BWAPI::TilePosition> defenceCannons;

            // A field added to Inputs must be added here and in currentInputs, or a change in it
            // would let an outdated layout through. The vectors compare in order, so the same
            // minerals listed differently count as a change, and the pointers compare by identity,
            // not by what they point to.
            bool operator==(const Inputs &other) const
            {
                return main == other.main && site.natural == other.site.natural && site.mainChoke == other.site.mainChoke &&
                       site.naturalChoke == other.site.naturalChoke && mainChokeCentre == other.mainChokeCentre &&
                       naturalChokeCentre == other.naturalChokeCentre && walkable == other.walkable &&
                       naturalMinerals == other.naturalMinerals && miningAreaTiles == other.miningAreaTiles &&
                       fieldA == other.fieldA && fieldB == other.fieldB && defenceSpots == other.defenceSpots &&
                       defencePylon == other.defencePylon && defenceSecondPylon == other.defenceSecondPylon &&
                       defenceCannons == other.defenceCannons;
            }
        };

        // Asks siteOf for the site, which leaves the shared state of WallFinder untouched. Without
        // a natural or a choke the dependent fields keep their defaults, so two such snapshots can
        // still be equal.
        Inputs currentInputs(Base *main)
        {
            Inputs inputs;
            inputs.main = main;
            inputs.site = WallFinder::siteOf(main);
            inputs.walkable = Walkability::walkable;
            if (inputs.site.mainChoke) inputs.mainChokeCentre = inputs.site.mainChoke->centre;
            if (inputs.site.naturalChoke) inputs.naturalChokeCentre = inputs.site.naturalChoke->centre;
            if (Base *natural = inputs.site.natural)
            {
                for (const auto &mineral : natural->minerals) inputs.naturalMinerals.push_back(mineral->tile);
                inputs.miningAreaTiles = natural->miningAreaTiles;
                StaticDefenseCandidates candidates = BuildingPlacement::staticDefenseCandidates(natural);
                inputs.fieldA = candidates.fieldA;
                inputs.fieldB = candidates.fieldB;
                inputs.defenceSpots = std::move(candidates.spots);
                const BaseStaticDefenseLocations &record = BuildingPlacement::getBaseStaticDefenseLocations(natural);
                inputs.defencePylon = record.pylon;
                inputs.defenceSecondPylon = record.secondPylon;
                inputs.defenceCannons = record.cannons;
            }
            return inputs;
        }

        struct Prepared
        {
            Inputs inputs;
            WallLayout layout;
        };
        std::optional<Prepared> prepared;
    }

    void prepare(Base *main)
    {
        // Taken before the search, so the snapshot describes the state the search started from.
        Inputs inputs = currentInputs(main);
        WallLayout layout = WallFinder::findWall(main);
        prepared = Prepared{std::move(inputs), std::move(layout)};
    }

    std::optional<WallLayout> take(Base *main)
    {
        // The slot is emptied before the comparison, so a mismatch discards the layout as well and
        // a second call gets nothing. With an empty slot no new snapshot is built.
        std::optional<Prepared> taken = std::exchange(prepared, std::nullopt);
        if (!taken || !(taken->inputs == currentInputs(main))) return std::nullopt;
        return std::move(taken->layout);
    }

    void forget() { prepared.reset(); }
}
