/*
 * Maps order ids to their names and offers the list of order handles, using the shared table
 * templates for both jobs. The name table and the list are each created once, when first asked
 * for, and are then handed out by const reference. The two do not depend on each other, so they
 * can be called in any order, even while other globals are still being initialised.
 */
#include "BWAPI/Order.h"
#include "NameTable.h"

namespace BWAPI
{
    // The result refers to a string inside the static table, so nothing is copied and the caller
    // has nothing to free.
    const std::string &Order::nameOf(int id)
    {
        // Entries are matched to ids by position alone, so a name inserted or dropped in the
        // middle would mislabel the orders after it. Unused_24 stands at index 24 and is a handy
        // check when editing; further on, Harvest1 is 79, Patrol 152, None 189 and Unknown 190.
        // Unknown must remain the final entry, because ids outside the table are answered with it.
        static const std::array<std::string, Orders::Enum::MAX> names{
            "Die", "Stop", "Guard", "PlayerGuard", "TurretGuard", "BunkerGuard", "Move", "ReaverStop",
            "Attack1", "Attack2", "AttackUnit", "AttackFixedRange", "AttackTile", "Hover", "AttackMove",
            "InfestedCommandCenter", "UnusedNothing", "UnusedPowerup", "TowerGuard", "TowerAttack",
            "VultureMine", "StayInRange", "TurretAttack", "Nothing", "Unused_24", "DroneStartBuild",
            "DroneBuild", "CastInfestation", "MoveToInfest", "InfestingCommandCenter", "PlaceBuilding",
            "PlaceProtossBuilding", "CreateProtossBuilding", "ConstructingBuilding", "Repair", "MoveToRepair",
            "PlaceAddon", "BuildAddon", "Train", "RallyPointUnit", "RallyPointTile", "ZergBirth",
            "ZergUnitMorph", "ZergBuildingMorph", "IncompleteBuilding", "IncompleteMorphing", "BuildNydusExit",
            "EnterNydusCanal", "IncompleteWarping", "Follow", "Carrier", "ReaverCarrierMove", "CarrierStop",
            "CarrierAttack", "CarrierMoveToAttack", "CarrierIgnore2", "CarrierFight", "CarrierHoldPosition",
            "Reaver", "ReaverAttack", "ReaverMoveToAttack", "ReaverFight", "ReaverHoldPosition",
            "TrainFighter", "InterceptorAttack", "ScarabAttack", "RechargeShieldsUnit",
            "RechargeShieldsBattery", "ShieldBattery", "InterceptorReturn", "DroneLand", "BuildingLand",
            "BuildingLiftOff", "DroneLiftOff", "LiftingOff", "ResearchTech", "Upgrade", "Larva",
            "SpawningLarva", "Harvest1", "Harvest2", "MoveToGas", "WaitForGas", "HarvestGas", "ReturnGas",
            "MoveToMinerals", "WaitForMinerals", "MiningMinerals", "Harvest3", "Harvest4", "ReturnMinerals",
            "Interrupted", "EnterTransport", "PickupIdle", "PickupTransport", "PickupBunker", "Pickup4",
            "PowerupIdle", "Sieging", "Unsieging", "WatchTarget", "InitCreepGrowth", "SpreadCreep",
            "StoppingCreepGrowth", "GuardianAspect", "ArchonWarp", "CompletingArchonSummon", "HoldPosition",
            "QueenHoldPosition", "Cloak", "Decloak", "Unload", "MoveUnload", "FireYamatoGun",
            "MoveToFireYamatoGun", "CastLockdown", "Burrowing", "Burrowed", "Unburrowing", "CastDarkSwarm",
            "CastParasite", "CastSpawnBroodlings", "CastEMPShockwave", "NukeWait", "NukeTrain", "NukeLaunch",
            "NukePaint", "NukeUnit", "CastNuclearStrike", "NukeTrack", "InitializeArbiter", "CloakNearbyUnits",
            "PlaceMine", "RightClickAction", "SuicideUnit", "SuicideLocation", "SuicideHoldPosition",
            "CastRecall", "Teleport", "CastScannerSweep", "Scanner", "CastDefensiveMatrix", "CastPsionicStorm",
            "CastIrradiate", "CastPlague", "CastConsume", "CastEnsnare", "CastStasisField",
            "CastHallucination", "Hallucination2", "ResetCollision", "ResetHarvestCollision", "Patrol",
            "CTFCOPInit", "CTFCOPStarted", "CTFCOP2", "ComputerAI", "AtkMoveEP", "HarassMove", "AIPatrol",
            "GuardPost", "RescuePassive", "Neutral", "ComputerReturn", "InitializePsiProvider",
            "SelfDestructing", "Critter", "HiddenGun", "OpenDoor", "CloseDoor", "HideTrap", "RevealTrap",
            "EnableDoodad", "DisableDoodad", "WarpIn", "Medic", "MedicHeal", "HealMove", "MedicHoldPosition",
            "MedicHealToIdle", "CastRestoration", "CastDisruptionWeb", "CastMindControl", "DarkArchonMeld",
            "CastFeedback", "CastOpticalFlare", "CastMaelstrom", "JunkYardDog", "Fatal", "None", "Unknown"};
        // Id 6 gives "Move"; -1 and 191 lie outside the table's 191 entries and both give
        // "Unknown".
        return detail::nameAt(names, id);
    }

    const std::vector<Order> &Orders::allOrders()
    {
        // MAX is one past the highest id, so the loop in allOf covers Unknown as well. The static
        // makes later calls return the same vector instead of building a new one, and C++
        // guarantees that its initialisation runs once even with several threads.
        static const auto all = detail::allOf<Order>(Orders::Enum::MAX);
        return all;
    }
}
