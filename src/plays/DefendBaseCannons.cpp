// How many cannons a defended base should carry, and the goals that build them with their Pylon.
#include "plays/DefendBase.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/MapSpecificOverride.h"
#include "map/PathFinding.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "economy/Builder.h"
#include "plays/PlaySupport.h"
#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "units/Players.h"
#include "units/UnitImpl.h"
#include "units/Units.h"
#include "units/UpgradeTracker.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>

using namespace BWAPI;

namespace
{
    // From this win rate upwards the default Mutalisk frame is used and the recorded games aren't
    // consulted.
    constexpr double trustedWinRate = 0.99;
    constexpr int defaultFirstMutaliskFrame = 8500;
    constexpr int latestFirstMutaliskFrame = 20000;
    // Frames a cannon needs before the Mutalisks arrive, with and without a Forge standing.
    constexpr int leadWithForge = 871;
    constexpr int leadWithoutForge = 1542;
    // Applies to the main and natural only; other bases answer a drop threat at any frame.
    constexpr int dropThreatFrame = 8000;
    constexpr int earlyCannonFrame = 12000;
    constexpr int manyMutalisks = 4;
    constexpr int defaultPylonFrames = 761;

    // Having seen any one of these counts as an air threat, even while no Mutalisk, Wraith or
    // Scout is counted. The Terran Dropship is listed here, not among the drop types.
    const UnitType airTechTypes[] = {
        UnitTypes::Zerg_Spire,           UnitTypes::Zerg_Mutalisk,           UnitTypes::Zerg_Scourge,
        UnitTypes::Zerg_Greater_Spire,   UnitTypes::Zerg_Guardian,           UnitTypes::Zerg_Devourer,
        UnitTypes::Terran_Starport,      UnitTypes::Terran_Dropship,         UnitTypes::Terran_Wraith,
        UnitTypes::Terran_Valkyrie,      UnitTypes::Terran_Science_Facility, UnitTypes::Terran_Science_Vessel,
        UnitTypes::Terran_Control_Tower, UnitTypes::Terran_Physics_Lab,      UnitTypes::Terran_Battlecruiser,
        UnitTypes::Terran_Covert_Ops,    UnitTypes::Terran_Ghost,            UnitTypes::Terran_Nuclear_Silo,
        UnitTypes::Terran_Nuclear_Missile, UnitTypes::Protoss_Stargate,      UnitTypes::Protoss_Corsair,
        UnitTypes::Protoss_Scout,        UnitTypes::Protoss_Fleet_Beacon,    UnitTypes::Protoss_Carrier,
        UnitTypes::Protoss_Arbiter_Tribunal, UnitTypes::Protoss_Arbiter,
    };
    // Covers Protoss drops only. Zerg drops are recognised by the Ventral Sacs upgrade in
    // wantedCannons.
    const UnitType dropTechTypes[] = {
        UnitTypes::Protoss_Robotics_Facility, UnitTypes::Protoss_Shuttle,     UnitTypes::Protoss_Robotics_Support_Bay,
        UnitTypes::Protoss_Reaver,            UnitTypes::Protoss_Observatory, UnitTypes::Protoss_Observer,
    };

    template <class Types> bool anySeen(const Types &types)
    {
        return std::any_of(std::begin(types), std::end(types), [](UnitType t) { return Units::hasSeenEnemyType(t); });
    }

    // Against Zerg the first Mutalisks are expected from past games (or a default) plus their flight.
    bool mutalisksExpectedSoon(Base *base)
    {
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy || enemy->getRace() != Races::Zerg) return false;
        // The flight time needs a known enemy main, so until one is found no early warning is
        // given.
        Base *enemyMain = Map::getPlayerBases(enemy).main;
        if (!enemyMain) return false;
        int firstMutalisk = defaultFirstMutaliskFrame;
        if (Opponent::winRate(0) < trustedWinRate)
            firstMutalisk = std::min(Opponent::minValueInRecentGames("firstMutaliskCompleted", defaultFirstMutaliskFrame, 15, 10),
                                     latestFirstMutaliskFrame);
        const int flight = PathFinding::expectedTravelTime(0, 0, base->centre.x, base->centre.y, enemyMain->centre.x,
                                                           enemyMain->centre.y, UnitTypes::Zerg_Mutalisk, 1.4);
        const int lead = Units::countCompleted(UnitTypes::Protoss_Forge) > 0 ? leadWithForge : leadWithoutForge;
        // With the default frame 8500 and a flight of 1000 frames, the warning starts after frame
        // 8629 with a completed Forge (lead 871) and after frame 7958 without one (lead 1542), as
        // the Forge must then be built first.
        return (long long)currentFrame > (long long)firstMutalisk + flight - lead;
    }

    bool hasBackdoorNatural() { return Map::mapSpecificOverride && Map::mapSpecificOverride->hasBackdoorNatural(); }
}

// Returns the number of cannons the base should have in total, not how many are still to be built.
// Units that are actually counted weigh more than tech that was merely seen.
int DefendBase::wantedCannons(Base *base)
{
    const int airUnits = Units::enemyUnitCountOfType(UnitTypes::Zerg_Mutalisk) + Units::enemyUnitCountOfType(UnitTypes::Terran_Wraith) +
                         Units::enemyUnitCountOfType(UnitTypes::Protoss_Scout);
    bool airThreat = airUnits > 0 || anySeen(airTechTypes);
    const Player enemy = BroodwarPtr ? BroodwarPtr->enemy() : nullptr;
    const bool ventralSacs = enemy && Players::upgradeTracker(enemy)->upgradeLevel(UpgradeTypes::Ventral_Sacs) > 0;
    const bool dropThreat = ventralSacs || anySeen(dropTechTypes);

    // Islands are settled before the Mutalisk forecast, so only what has been seen counts for
    // them.
    if (base->island) return airUnits > 0 ? 2 : (airThreat || dropThreat) ? 1 : 0;
    // The forecast reads BroodwarPtr without a check of its own; a non-null enemy here guarantees
    // that it is set.
    if (!airThreat && enemy) airThreat = mutalisksExpectedSoon(base);

    if (PlaySupport::isMyMainOrNatural(base))
    {
        const int corsairs = Units::countAll(UnitTypes::Protoss_Corsair);
        // Corsairs stand in for cannons, but one cannon always remains. Seven air units against 4
        // Corsairs give 4 - 2 = 2 cannons; a smaller air threat against 3 Corsairs gives max(0, 1)
        // = 1.
        if (airUnits >= 7) return std::max(4 - corsairs / 2, 1);
        if (airThreat) return std::max(3 - corsairs, 1);
        return dropThreat && currentFrame > dropThreatFrame ? 1 : 0;
    }
    return airUnits > 0 ? 2 : (airThreat || dropThreat) ? 1 : 0;
}

void DefendBase::addPrioritizedProductionGoals(PrioritizedProductionGoals &goals)
{
    // A Pylon already pending on the tile is not ordered again, and a base without a valid Pylon
    // tile never asks for one.
    if (!pylon && pylonTile.isValid() && !PlaySupport::pendingBuildingAt(pylonTile))
    {
        const int frames = BuildingPlacement::builderFrames(base->centre.x, base->centre.y, pylonTile.x, pylonTile.y,
                                                            UnitTypes::Protoss_Pylon);
        goals[90].emplace_back(std::in_place_type<UnitProductionGoal>, label, UnitTypes::Protoss_Pylon,
                               PlaySupport::fixedSite(pylonTile, frames, 0), nullptr);
    }
    addCannonGoals(goals);

    // Turns the request made by updateDetection into production. Zealot and Dragoon requests are
    // left out, so from here this play draws on army units without having them built.
    for (const auto &requirement : status.unitRequirements)
        if (requirement.type == UnitTypes::Protoss_Observer && requirement.count >= 1)
            goals[80].emplace_back(std::in_place_type<UnitProductionGoal>, label, UnitTypes::Protoss_Observer, requirement.count, 1);
}

void DefendBase::addCannonGoals(PrioritizedProductionGoals &goals)
{
    if (cannonTiles.empty()) return;
    const bool home = PlaySupport::isMyMainOrNatural(base);
    int wanted = 0;
    // Cannons need the Pylon's power, so wanted stays 0 until it is completed and no cannon goal
    // is added before then.
    if (pylon && pylon->completed)
    {
        wanted = wantedCannons(base);
        const bool isNatural = BroodwarPtr && base == Map::getPlayerBases(BroodwarPtr->self()).natural;
        if (!home) wanted = std::min(wanted, 2);
        // Against Dark Templar the army needs the detection more than the base needs the cannons.
        if ((!home || (isNatural && hasBackdoorNatural())) && Units::hasSeenEnemyType(UnitTypes::Protoss_Dark_Templar))
            wanted = std::min(wanted, 1);
    }
    // Cannons still under construction are in this list too, so they count towards the wanted
    // number.
    const int have = int(cannons.size());
    if (have >= wanted) return;

    const int mutalisks = Units::enemyUnitCountOfType(UnitTypes::Zerg_Mutalisk);
    int key, lastKey;
    if (home && currentFrame < earlyCannonFrame)
    {
        key = mutalisks <= manyMutalisks ? 60 : 40;
        lastKey = mutalisks <= manyMutalisks ? 80 : 60;
    }
    else
    {
        // More than four Mutalisks move both keys down by 20, here from 90 and 100 to 60 and 80 or
        // thereabouts for the first; the main and natural before frame 12000 go from 60 and 80 to
        // 40 and 60.
        key = mutalisks > manyMutalisks ? 60 : 90;
        lastKey = mutalisks > manyMutalisks ? 80 : 100;
    }
    const bool cannonUnfinished = std::any_of(cannons.begin(), cannons.end(), [](const auto &c) { return !c->completed; });
    const int missing = wanted - have;
    for (int i = 0; i < missing && i < int(cannonTiles.size()); ++i)
    {
        const TilePosition tile = cannonTiles[std::size_t(i)];
        // The final cannon of a batch gets the other key, but a single missing cannon does so only
        // while another is unfinished. With 3 wanted and 1 standing, the first tile uses key and
        // the second lastKey.
        const bool last = i == missing - 1 && (i > 0 || cannonUnfinished);
        // A tile with a pending building still uses up its turn in the loop, so no further tile is
        // taken in its place.
        if (PlaySupport::pendingBuildingAt(tile)) continue;
        const int powered = pylon && pylon->completed ? 0 : Builder::framesUntilCompleteAt(pylonTile.x, pylonTile.y, defaultPylonFrames);
        const int frames = BuildingPlacement::builderFrames(base->centre.x, base->centre.y, tile.x, tile.y, UnitTypes::Protoss_Photon_Cannon);
        goals[last ? lastKey : key].emplace_back(std::in_place_type<UnitProductionGoal>, label, UnitTypes::Protoss_Photon_Cannon,
                                                 PlaySupport::fixedSite(tile, frames, powered), nullptr);
    }
}
