/*
 * Registers squads and keeps completed Photon Cannons in the squad that defends their ground. A
 * cluster update first drops cannons whose game unit is gone, then places the remaining ones with
 * the wall squad or a base's defence squad, and refreshes clusters last, so that squads work with
 * current members. A cannon's place is recorded twice, in the squad itself and in unitSquads, and
 * the two must change together. Orders are a separate pass over the same set of squads.
 */
#include "combat/General.h"

#include "combat/AttackBaseSquad.h"
#include "combat/DefendBaseSquad.h"
#include "combat/DefendWallSquad.h"
#include "combat/EarlyGameDefendMainBaseSquad.h"
#include "combat/UnitSquad.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "placement/BuildingPlacement.h"
#include "shell/Geo.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>
#include <BWEM/Map.h>

#include <algorithm>

namespace General
{
    std::unordered_set<std::shared_ptr<UnitSquad>> squads;
    std::unordered_map<Base *, std::shared_ptr<UnitSquad>> attackBaseSquads;
    std::unordered_map<Base *, std::shared_ptr<UnitSquad>> defendBaseSquads;
    std::unordered_map<std::shared_ptr<MyUnitImpl>, std::shared_ptr<UnitSquad>> unitSquads;
    std::shared_ptr<UnitSquad> wallSquad;

    namespace
    {
        constexpr int cannonBaseRange = 320;

        // Prefers the recorded build tile and falls back to the current tile, so that the result
        // can be compared with the wall's planned cannon tiles.
        BWAPI::TilePosition tileOf(const MyUnitImpl &cannon)
        {
            return cannon.buildTile.isValid() ? cannon.buildTile : BWAPI::TilePosition(cannon.tileX, cannon.tileY);
        }

        // Does nothing for a cannon without a squad, so callers need not check. The squad is told
        // before the entry goes, because the entry is what names the squad.
        void leaveCurrentSquad(const std::shared_ptr<MyUnitImpl> &cannon)
        {
            const auto entry = unitSquads.find(cannon);
            if (entry == unitSquads.end()) return;
            entry->second->removeUnit(cannon);
            unitSquads.erase(entry);
        }

        // Expects a cannon that is in no squad: the entry is overwritten without telling an
        // earlier squad, which would go on counting the cannon as its own.
        void joinSquad(const std::shared_ptr<MyUnitImpl> &cannon, const std::shared_ptr<UnitSquad> &squad)
        {
            squad->addUnit(cannon);
            unitSquads[cannon] = squad;
        }

        bool onWallCannonTile(const MyUnitImpl &cannon)
        {
            const auto &tiles = BuildingPlacement::getWall().cannons;
            return std::find(tiles.begin(), tiles.end(), tileOf(cannon)) != tiles.end();
        }

        // Our main when the cannon stands in one of its areas, else the nearest owned base within
        // range of the cannon, else none.
        Base *baseOfCannon(const MyUnitImpl &cannon)
        {
            const BWAPI::Player self = BWAPI::BroodwarPtr->self();
            PlayerBases &ours = Map::getPlayerBases(self);
            if (ours.main)
            {
                // Areas are looked up by walk tile, 8 pixels on a side, so pixel 1000 lies in walk
                // tile 125. Ground that belongs to no area yields null, hence the test below.
                const BWEM::Area *area =
                    BWEM::Map::Instance().GetArea(BWAPI::WalkPosition(cannon.position.x / 8, cannon.position.y / 8));
                const auto areas = Map::baseAreas.find(ours.main);
                if (area && areas != Map::baseAreas.end() && areas->second.contains(area)) return ours.main;
            }
            Base *best = nullptr;
            // Starting at the limit merges the range test with the search for the nearest: a base
            // at 320 is refused, one at 319 is taken, and after that only a nearer one replaces
            // it.
            int bestDistance = cannonBaseRange;
            for (Base *base : ours.ownedBases)
            {
                const int d = int(Geo::approxDistance(base->centre.x - cannon.position.x, base->centre.y - cannon.position.y));
                if (d < bestDistance)
                {
                    best = base;
                    bestDistance = d;
                }
            }
            return best;
        }

        // Runs again at each cluster update and changes nothing when the right squad already holds
        // the cannon. An unpowered cannon cannot fire, so it leaves its squad and is placed again
        // once power returns. The wall is tried before the bases, so a wall cannon inside our
        // main's areas still goes to the wall squad.
        void assignCannon(const std::shared_ptr<MyUnitImpl> &cannon)
        {
            if (!cannon->gameUnit || !cannon->gameUnit->isPowered())
            {
                leaveCurrentSquad(cannon);
                return;
            }

            if (wallSquad && onWallCannonTile(*cannon))
            {
                const auto entry = unitSquads.find(cannon);
                // Without this exit the cannon would leave and rejoin the wall squad at each
                // update.
                if (entry != unitSquads.end() && entry->second == wallSquad) return;
                leaveCurrentSquad(cannon);
                joinSquad(cannon, wallSquad);
                return;
            }

            const auto defend = defendBaseSquads.find(baseOfCannon(*cannon));
            const std::shared_ptr<UnitSquad> squad = defend == defendBaseSquads.end() ? nullptr : defend->second;
            const auto entry = unitSquads.find(cannon);
            // Also releases a cannon whose base no longer has a defence squad. Leaving invalidates
            // the iterator, so the next line looks the cannon up anew, and one that has just left
            // can join its new squad in the same pass.
            if (entry != unitSquads.end() && (!squad || entry->second != squad)) leaveCurrentSquad(cannon);
            if (squad && !unitSquads.contains(cannon)) joinSquad(cannon, squad);
        }

        // Indexing by squad kind: attack squad under its target base, base defence under its
        // base, main-base defence under our main as known now, wall defence in the wall slot.
        void indexByKind(const std::shared_ptr<UnitSquad> &squad)
        {
            // A later squad for the same key replaces the earlier one here, while both stay in the
            // registry. A squad of none of these kinds, such as a MopUpSquad, gets no index entry.
            if (const auto *attack = dynamic_cast<const AttackBaseSquad *>(squad.get()))
                attackBaseSquads[attack->targetBase] = squad;
            else if (const auto *defend = dynamic_cast<const DefendBaseSquad *>(squad.get()))
                defendBaseSquads[defend->base] = squad;
            else if (dynamic_cast<const EarlyGameDefendMainBaseSquad *>(squad.get()))
                defendBaseSquads[Map::getPlayerBases(BWAPI::BroodwarPtr->self()).main] = squad;
            else if (dynamic_cast<const DefendWallSquad *>(squad.get()))
                wallSquad = squad;
        }

        // A dead cannon is gone from the registry's completed units: it leaves its squad here, as
        // an unpowered one does.
        void dropDeadCannons()
        {
            // The squad is told while the entry still holds the cannon. erase already returns the
            // following entry, so advancing after it would skip one.
            for (auto it = unitSquads.begin(); it != unitSquads.end();)
            {
                if (it->first->gameUnit)
                {
                    ++it;
                    continue;
                }
                it->second->removeUnit(it->first);
                it = unitSquads.erase(it);
            }
        }

        // Gives null for an unknown base too, so lookups can be chained before the enemy's bases
        // are found.
        std::shared_ptr<UnitSquad> attackSquadAt(Base *base)
        {
            if (!base) return nullptr;
            const auto entry = attackBaseSquads.find(base);
            return entry == attackBaseSquads.end() ? nullptr : entry->second;
        }

        // Searches by value because one squad can stand under several keys: a squad with three
        // cannons has three entries in unitSquads.
        template <typename Index>
        void eraseEntriesOf(Index &index, const std::shared_ptr<UnitSquad> &squad)
        {
            std::erase_if(index, [&](const auto &entry) { return entry.second == squad; });
        }
    }

    // Lets go of the squads without disbanding them, unlike removeSquad.
    void reset()
    {
        squads.clear();
        attackBaseSquads.clear();
        defendBaseSquads.clear();
        unitSquads.clear();
        wallSquad.reset();
    }

    void addSquad(const std::shared_ptr<UnitSquad> &squad)
    {
        if (!squad) return;
        squads.insert(squad);
        indexByKind(squad);
    }

    // Pass a pointer of your own, not a reference to an element of these containers: the argument
    // is still compared after the erasures.
    void removeSquad(const std::shared_ptr<UnitSquad> &squad)
    {
        if (!squad) return;
        squad->disband();
        squads.erase(squad);
        eraseEntriesOf(attackBaseSquads, squad);
        eraseEntriesOf(defendBaseSquads, squad);
        eraseEntriesOf(unitSquads, squad);
        if (wallSquad == squad) wallSquad.reset();
    }

    void updateClusters()
    {
        dropDeadCannons();
        const auto cannons = Units::myCompletedUnitsByType.find(BWAPI::UnitTypes::Protoss_Photon_Cannon);
        if (cannons != Units::myCompletedUnitsByType.end())
            for (const auto &cannon : cannons->second) assignCannon(cannon);
        for (const auto &squad : squads) squad->updateClusters();
    }

    void issueOrders()
    {
        // Walks the live set, so a squad's update must not add or remove squads: that could
        // invalidate the iterator in use.
        for (const auto &squad : squads) squad->update();
    }

    std::optional<AttackReference> attackReference()
    {
        const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
        if (!enemy) return std::nullopt;
        const PlayerBases &theirs = Map::getPlayerBases(enemy);
        std::shared_ptr<UnitSquad> squad = attackSquadAt(theirs.natural);
        // The main is tried only when no squad is aimed at the natural. A squad at the natural
        // that lacks a vanguard ends in none, without a look at the main.
        if (!squad) squad = attackSquadAt(theirs.currentMain);
        if (!squad || !squad->vanguardCluster || !squad->vanguardCluster->vanguard) return std::nullopt;
        return AttackReference{squad->vanguardCluster->vanguard, squad->targetPosition};
    }
}
