#pragma once

#include <BWAPI/Position.h>

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

class Base;
class MyUnitImpl;
class UnitSquad;

// The registry of every squad, with indexes by base, by cannon and for the wall. It also hands our
// completed Photon Cannons to the squad defending the place where each one stands.
namespace General
{
    // Our attack squad aimed at the enemy's natural, else at its current main: the vanguard unit of
    // its vanguard cluster and the squad's target position.
    struct AttackReference
    {
        std::shared_ptr<MyUnitImpl> vanguard;
        BWAPI::Position target;
    };

    extern std::unordered_set<std::shared_ptr<UnitSquad>> squads;
    // The latest attack squad registered for each target base.
    extern std::unordered_map<Base *, std::shared_ptr<UnitSquad>> attackBaseSquads;
    // The squad defending each base; the main-base defence sits under our main as known when it was
    // registered (null while the main was unknown).
    extern std::unordered_map<Base *, std::shared_ptr<UnitSquad>> defendBaseSquads;
    // The squad each cannon was placed in by the cannon assignment; only cannons.
    extern std::unordered_map<std::shared_ptr<MyUnitImpl>, std::shared_ptr<UnitSquad>> unitSquads;
    extern std::shared_ptr<UnitSquad> wallSquad;

    // Start of a game: empties the squads and their indexes by base, unit and wall.
    void reset();
    void addSquad(const std::shared_ptr<UnitSquad> &squad);
    // Disbands the squad and drops it from the registry and every index that points at it.
    void removeSquad(const std::shared_ptr<UnitSquad> &squad);
    // Every full pass: cannon assignment and every squad's cluster refresh.
    void updateClusters();
    // Every full pass: every registered squad's update, in registry order.
    void issueOrders();
    // No squad, no vanguard cluster or no vanguard unit: none.
    std::optional<AttackReference> attackReference();
}
