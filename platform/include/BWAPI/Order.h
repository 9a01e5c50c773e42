/*
 * Gives the orders a unit can carry out a number and a typed constant. The enum holds the numbers,
 * the Order class wraps one and defaults to None, and the constants at the end wrap the named ones
 * for use in comparisons. The parts build on each other in that order. Because the numbering is
 * the game's, entries keep their places even where the name says they are unused, and a new name
 * must go into both the enum and the constants.
 */
#pragma once

#include "Type.h"

#include <vector>

namespace BWAPI
{
    namespace Orders
    {
        namespace Enum
        {
            // The game's own order numbering.
            enum Enum
            {
                // Zero is Die, a real order, so zeroed memory read as an order doesn't mean
                // "none".
                Die = 0, Stop, Guard, PlayerGuard, TurretGuard, BunkerGuard, Move, ReaverStop, Attack1, Attack2,
                // From here each row opens with the number that counting would reach anyway:
                // Attack2 is 9, so AttackUnit is 10. If an entry were added at the end of this row
                // it would be 16 and silently equal UnusedNothing, since C++ lets two enumerators
                // share a value.
                AttackUnit = 10, AttackFixedRange, AttackTile, Hover, AttackMove, InfestedCommandCenter,
                // UnusedNothing (16), Nothing (23) and None (189) are three different values. A
                // test for one of them doesn't cover the others.
                UnusedNothing = 16, UnusedPowerup, TowerGuard, TowerAttack, VultureMine, StayInRange, TurretAttack,
                // Unused_24 fills the gap between Nothing and DroneStartBuild. Without it
                // DroneStartBuild would become 24 and the rest of the row would be off by one.
                Nothing = 23, Unused_24, DroneStartBuild, DroneBuild, CastInfestation, MoveToInfest,
                InfestingCommandCenter = 29, PlaceBuilding, PlaceProtossBuilding, CreateProtossBuilding,
                ConstructingBuilding = 33, Repair, MoveToRepair, PlaceAddon, BuildAddon, Train, RallyPointUnit,
                RallyPointTile = 40, ZergBirth, ZergUnitMorph, ZergBuildingMorph, IncompleteBuilding,
                IncompleteMorphing = 45, BuildNydusExit, EnterNydusCanal, IncompleteWarping, Follow, Carrier,
                // The Carrier and Reaver entries are mixed: ReaverCarrierMove (51) stands among
                // the Carrier ones, which run from 50 to 57, and Reaver itself begins at 58.
                // ReaverStop is far away at 7.
                ReaverCarrierMove = 51, CarrierStop, CarrierAttack, CarrierMoveToAttack, CarrierIgnore2,
                CarrierFight = 56, CarrierHoldPosition, Reaver, ReaverAttack, ReaverMoveToAttack, ReaverFight,
                ReaverHoldPosition = 62, TrainFighter, InterceptorAttack, ScarabAttack, RechargeShieldsUnit,
                RechargeShieldsBattery = 67, ShieldBattery, InterceptorReturn, DroneLand, BuildingLand,
                BuildingLiftOff = 72, DroneLiftOff, LiftingOff, ResearchTech, Upgrade, Larva, SpawningLarva,
                // Harvest1 and Harvest2 are 79 and 80, but Harvest3 and Harvest4 are 88 and 89,
                // with gas and mineral orders between them. A range test from Harvest1 to Harvest4
                // would therefore take in MoveToGas (81) and MiningMinerals (87) too.
                Harvest1 = 79, Harvest2, MoveToGas, WaitForGas, HarvestGas, ReturnGas, MoveToMinerals,
                WaitForMinerals = 86, MiningMinerals, Harvest3, Harvest4, ReturnMinerals, Interrupted,
                // Sieging closes this row at 98 and Unsieging opens the next at 99; the row breaks
                // don't mark groups of related orders.
                EnterTransport = 92, PickupIdle, PickupTransport, PickupBunker, Pickup4, PowerupIdle, Sieging,
                Unsieging = 99, WatchTarget, InitCreepGrowth, SpreadCreep, StoppingCreepGrowth, GuardianAspect,
                ArchonWarp = 105, CompletingArchonSummon, HoldPosition, QueenHoldPosition, Cloak, Decloak, Unload,
                // Burrowing is 116, Burrowed 117 and Unburrowing 118, so the three are neighbours
                // although the last one stands in the next row.
                MoveUnload = 112, FireYamatoGun, MoveToFireYamatoGun, CastLockdown, Burrowing, Burrowed,
                // The Cast entries don't form one block. CastLockdown is 115, CastDarkSwarm to
                // CastEMPShockwave are 119 to 122, and others lie at 27, 128, 137 and beyond. To
                // ask whether an order is a cast, name the orders rather than compare against two
                // limits.
                Unburrowing = 118, CastDarkSwarm, CastParasite, CastSpawnBroodlings, CastEMPShockwave, NukeWait,
                // The Nuke entries run from NukeWait (123) to NukeTrack (129), with
                // CastNuclearStrike (128) between them.
                NukeTrain = 124, NukeLaunch, NukePaint, NukeUnit, CastNuclearStrike, NukeTrack, InitializeArbiter,
                CloakNearbyUnits = 131, PlaceMine, RightClickAction, SuicideUnit, SuicideLocation,
                // Teleport (138) and Scanner (140) each come straight after a Cast entry,
                // CastRecall (137) and CastScannerSweep (139), but are values of their own.
                SuicideHoldPosition = 136, CastRecall, Teleport, CastScannerSweep, Scanner, CastDefensiveMatrix,
                CastPsionicStorm = 142, CastIrradiate, CastPlague, CastConsume, CastEnsnare, CastStasisField,
                // Hallucination2 is 149, so the unbroken run of Cast entries that starts at
                // CastDefensiveMatrix (141) stops at CastHallucination (148).
                CastHallucination = 148, Hallucination2, ResetCollision, ResetHarvestCollision, Patrol, CTFCOPInit,
                CTFCOPStarted = 154, CTFCOP2, ComputerAI, AtkMoveEP, HarassMove, AIPatrol, GuardPost,
                RescuePassive = 161, Neutral, ComputerReturn, InitializePsiProvider, SelfDestructing, Critter,
                HiddenGun = 167, OpenDoor, CloseDoor, HideTrap, RevealTrap, EnableDoodad, DisableDoodad, WarpIn,
                // MedicHoldPosition is 178. HoldPosition (107), QueenHoldPosition (108),
                // CarrierHoldPosition (57) and ReaverHoldPosition (62) are separate as well, so a
                // check for a unit that holds its position must consider which of them applies.
                Medic = 175, MedicHeal, HealMove, MedicHoldPosition, MedicHealToIdle, CastRestoration,
                // DarkArchonMeld (183) interrupts the second long run of Cast entries, which goes
                // from 180 to 186.
                CastDisruptionWeb = 181, CastMindControl, DarkArchonMeld, CastFeedback, CastOpticalFlare,
                // None is 189 and Unknown 190. MAX is 191, so an array of MAX elements has a slot
                // for every value from Die to Unknown, Unused_24 included.
                CastMaelstrom = 186, JunkYardDog, Fatal, None, Unknown,
                MAX
            };
        }
    }

    // Its base is a template that is given this class itself and the number of Unknown. Order thus
    // has a different base from BulletType or Error, even where their numbers are equal.
    class Order : public Type<Order, Orders::Enum::Unknown>
    {
    public:
        // The constructor is constexpr, which the constants below need, and explicit, so an int
        // has to be converted on purpose. It does no range check of its own.
        constexpr explicit Order(int id = Orders::Enum::None) : Type(id) {}
        // Belongs to the class and takes the bare number, so it needs no Order object.
        static const std::string &nameOf(int id);
    };

    namespace Orders
    {
        // The enumerators are in the nested namespace Enum, which is why the constant can have the
        // same name: Orders::Die is an Order, Orders::Enum::Die a number. Bare numbers suit switch
        // labels and array indexes.
        constexpr Order Die{Enum::Die};
        constexpr Order Stop{Enum::Stop};
        constexpr Order Guard{Enum::Guard};
        constexpr Order PlayerGuard{Enum::PlayerGuard};
        constexpr Order TurretGuard{Enum::TurretGuard};
        constexpr Order BunkerGuard{Enum::BunkerGuard};
        constexpr Order Move{Enum::Move};
        constexpr Order ReaverStop{Enum::ReaverStop};
        constexpr Order Attack1{Enum::Attack1};
        constexpr Order Attack2{Enum::Attack2};
        constexpr Order AttackUnit{Enum::AttackUnit};
        constexpr Order AttackFixedRange{Enum::AttackFixedRange};
        constexpr Order AttackTile{Enum::AttackTile};
        constexpr Order Hover{Enum::Hover};
        constexpr Order AttackMove{Enum::AttackMove};
        constexpr Order InfestedCommandCenter{Enum::InfestedCommandCenter};
        // Has a constant despite its name, as does UnusedPowerup.
        constexpr Order UnusedNothing{Enum::UnusedNothing};
        constexpr Order UnusedPowerup{Enum::UnusedPowerup};
        constexpr Order TowerGuard{Enum::TowerGuard};
        constexpr Order TowerAttack{Enum::TowerAttack};
        constexpr Order VultureMine{Enum::VultureMine};
        constexpr Order StayInRange{Enum::StayInRange};
        constexpr Order TurretAttack{Enum::TurretAttack};
        constexpr Order Nothing{Enum::Nothing};
        // Number 24 is skipped here: Unused_24 is the one value below MAX without a constant, so
        // code that meets it has to use the number.
        constexpr Order DroneStartBuild{Enum::DroneStartBuild};
        constexpr Order DroneBuild{Enum::DroneBuild};
        constexpr Order CastInfestation{Enum::CastInfestation};
        constexpr Order MoveToInfest{Enum::MoveToInfest};
        constexpr Order InfestingCommandCenter{Enum::InfestingCommandCenter};
        constexpr Order PlaceBuilding{Enum::PlaceBuilding};
        constexpr Order PlaceProtossBuilding{Enum::PlaceProtossBuilding};
        constexpr Order CreateProtossBuilding{Enum::CreateProtossBuilding};
        constexpr Order ConstructingBuilding{Enum::ConstructingBuilding};
        constexpr Order Repair{Enum::Repair};
        constexpr Order MoveToRepair{Enum::MoveToRepair};
        constexpr Order PlaceAddon{Enum::PlaceAddon};
        constexpr Order BuildAddon{Enum::BuildAddon};
        constexpr Order Train{Enum::Train};
        constexpr Order RallyPointUnit{Enum::RallyPointUnit};
        constexpr Order RallyPointTile{Enum::RallyPointTile};
        constexpr Order ZergBirth{Enum::ZergBirth};
        constexpr Order ZergUnitMorph{Enum::ZergUnitMorph};
        constexpr Order ZergBuildingMorph{Enum::ZergBuildingMorph};
        constexpr Order IncompleteBuilding{Enum::IncompleteBuilding};
        constexpr Order IncompleteMorphing{Enum::IncompleteMorphing};
        constexpr Order BuildNydusExit{Enum::BuildNydusExit};
        constexpr Order EnterNydusCanal{Enum::EnterNydusCanal};
        constexpr Order IncompleteWarping{Enum::IncompleteWarping};
        constexpr Order Follow{Enum::Follow};
        // Carrier, like Reaver, Larva and Medic further down, names an order in this namespace and
        // not a kind of unit.
        constexpr Order Carrier{Enum::Carrier};
        constexpr Order ReaverCarrierMove{Enum::ReaverCarrierMove};
        constexpr Order CarrierStop{Enum::CarrierStop};
        constexpr Order CarrierAttack{Enum::CarrierAttack};
        constexpr Order CarrierMoveToAttack{Enum::CarrierMoveToAttack};
        constexpr Order CarrierIgnore2{Enum::CarrierIgnore2};
        constexpr Order CarrierFight{Enum::CarrierFight};
        constexpr Order CarrierHoldPosition{Enum::CarrierHoldPosition};
        constexpr Order Reaver{Enum::Reaver};
        constexpr Order ReaverAttack{Enum::ReaverAttack};
        constexpr Order ReaverMoveToAttack{Enum::ReaverMoveToAttack};
        constexpr Order ReaverFight{Enum::ReaverFight};
        constexpr Order ReaverHoldPosition{Enum::ReaverHoldPosition};
        constexpr Order TrainFighter{Enum::TrainFighter};
        constexpr Order InterceptorAttack{Enum::InterceptorAttack};
        constexpr Order ScarabAttack{Enum::ScarabAttack};
        constexpr Order RechargeShieldsUnit{Enum::RechargeShieldsUnit};
        constexpr Order RechargeShieldsBattery{Enum::RechargeShieldsBattery};
        constexpr Order ShieldBattery{Enum::ShieldBattery};
        constexpr Order InterceptorReturn{Enum::InterceptorReturn};
        constexpr Order DroneLand{Enum::DroneLand};
        constexpr Order BuildingLand{Enum::BuildingLand};
        constexpr Order BuildingLiftOff{Enum::BuildingLiftOff};
        constexpr Order DroneLiftOff{Enum::DroneLiftOff};
        constexpr Order LiftingOff{Enum::LiftingOff};
        // ResearchTech and Upgrade are separate orders (75 and 76), so a check for a building at
        // work on either must test both.
        constexpr Order ResearchTech{Enum::ResearchTech};
        constexpr Order Upgrade{Enum::Upgrade};
        constexpr Order Larva{Enum::Larva};
        constexpr Order SpawningLarva{Enum::SpawningLarva};
        // These keep the enum's order, which makes the two lists easy to compare, but the position
        // here has no effect: each constant takes its number from the enumerator it names.
        constexpr Order Harvest1{Enum::Harvest1};
        constexpr Order Harvest2{Enum::Harvest2};
        constexpr Order MoveToGas{Enum::MoveToGas};
        constexpr Order WaitForGas{Enum::WaitForGas};
        constexpr Order HarvestGas{Enum::HarvestGas};
        constexpr Order ReturnGas{Enum::ReturnGas};
        constexpr Order MoveToMinerals{Enum::MoveToMinerals};
        constexpr Order WaitForMinerals{Enum::WaitForMinerals};
        constexpr Order MiningMinerals{Enum::MiningMinerals};
        constexpr Order Harvest3{Enum::Harvest3};
        constexpr Order Harvest4{Enum::Harvest4};
        constexpr Order ReturnMinerals{Enum::ReturnMinerals};
        constexpr Order Interrupted{Enum::Interrupted};
        constexpr Order EnterTransport{Enum::EnterTransport};
        constexpr Order PickupIdle{Enum::PickupIdle};
        constexpr Order PickupTransport{Enum::PickupTransport};
        constexpr Order PickupBunker{Enum::PickupBunker};
        constexpr Order Pickup4{Enum::Pickup4};
        constexpr Order PowerupIdle{Enum::PowerupIdle};
        constexpr Order Sieging{Enum::Sieging};
        constexpr Order Unsieging{Enum::Unsieging};
        constexpr Order WatchTarget{Enum::WatchTarget};
        constexpr Order InitCreepGrowth{Enum::InitCreepGrowth};
        constexpr Order SpreadCreep{Enum::SpreadCreep};
        constexpr Order StoppingCreepGrowth{Enum::StoppingCreepGrowth};
        constexpr Order GuardianAspect{Enum::GuardianAspect};
        constexpr Order ArchonWarp{Enum::ArchonWarp};
        constexpr Order CompletingArchonSummon{Enum::CompletingArchonSummon};
        constexpr Order HoldPosition{Enum::HoldPosition};
        constexpr Order QueenHoldPosition{Enum::QueenHoldPosition};
        constexpr Order Cloak{Enum::Cloak};
        constexpr Order Decloak{Enum::Decloak};
        constexpr Order Unload{Enum::Unload};
        constexpr Order MoveUnload{Enum::MoveUnload};
        constexpr Order FireYamatoGun{Enum::FireYamatoGun};
        constexpr Order MoveToFireYamatoGun{Enum::MoveToFireYamatoGun};
        constexpr Order CastLockdown{Enum::CastLockdown};
        // Burrowing and Unburrowing are the changes and Burrowed the state between them, so
        // testing for Burrowed alone misses a unit in the middle of a change.
        constexpr Order Burrowing{Enum::Burrowing};
        constexpr Order Burrowed{Enum::Burrowed};
        constexpr Order Unburrowing{Enum::Unburrowing};
        constexpr Order CastDarkSwarm{Enum::CastDarkSwarm};
        constexpr Order CastParasite{Enum::CastParasite};
        constexpr Order CastSpawnBroodlings{Enum::CastSpawnBroodlings};
        constexpr Order CastEMPShockwave{Enum::CastEMPShockwave};
        constexpr Order NukeWait{Enum::NukeWait};
        constexpr Order NukeTrain{Enum::NukeTrain};
        constexpr Order NukeLaunch{Enum::NukeLaunch};
        constexpr Order NukePaint{Enum::NukePaint};
        constexpr Order NukeUnit{Enum::NukeUnit};
        constexpr Order CastNuclearStrike{Enum::CastNuclearStrike};
        constexpr Order NukeTrack{Enum::NukeTrack};
        constexpr Order InitializeArbiter{Enum::InitializeArbiter};
        constexpr Order CloakNearbyUnits{Enum::CloakNearbyUnits};
        constexpr Order PlaceMine{Enum::PlaceMine};
        constexpr Order RightClickAction{Enum::RightClickAction};
        constexpr Order SuicideUnit{Enum::SuicideUnit};
        constexpr Order SuicideLocation{Enum::SuicideLocation};
        constexpr Order SuicideHoldPosition{Enum::SuicideHoldPosition};
        constexpr Order CastRecall{Enum::CastRecall};
        constexpr Order Teleport{Enum::Teleport};
        constexpr Order CastScannerSweep{Enum::CastScannerSweep};
        constexpr Order Scanner{Enum::Scanner};
        constexpr Order CastDefensiveMatrix{Enum::CastDefensiveMatrix};
        constexpr Order CastPsionicStorm{Enum::CastPsionicStorm};
        constexpr Order CastIrradiate{Enum::CastIrradiate};
        constexpr Order CastPlague{Enum::CastPlague};
        constexpr Order CastConsume{Enum::CastConsume};
        constexpr Order CastEnsnare{Enum::CastEnsnare};
        constexpr Order CastStasisField{Enum::CastStasisField};
        constexpr Order CastHallucination{Enum::CastHallucination};
        constexpr Order Hallucination2{Enum::Hallucination2};
        constexpr Order ResetCollision{Enum::ResetCollision};
        constexpr Order ResetHarvestCollision{Enum::ResetHarvestCollision};
        constexpr Order Patrol{Enum::Patrol};
        // These names are kept just as the enum has them. Renaming a constant leaves its number
        // alone but breaks the code that uses it.
        constexpr Order CTFCOPInit{Enum::CTFCOPInit};
        constexpr Order CTFCOPStarted{Enum::CTFCOPStarted};
        constexpr Order CTFCOP2{Enum::CTFCOP2};
        constexpr Order ComputerAI{Enum::ComputerAI};
        constexpr Order AtkMoveEP{Enum::AtkMoveEP};
        constexpr Order HarassMove{Enum::HarassMove};
        constexpr Order AIPatrol{Enum::AIPatrol};
        constexpr Order GuardPost{Enum::GuardPost};
        constexpr Order RescuePassive{Enum::RescuePassive};
        constexpr Order Neutral{Enum::Neutral};
        constexpr Order ComputerReturn{Enum::ComputerReturn};
        constexpr Order InitializePsiProvider{Enum::InitializePsiProvider};
        constexpr Order SelfDestructing{Enum::SelfDestructing};
        constexpr Order Critter{Enum::Critter};
        constexpr Order HiddenGun{Enum::HiddenGun};
        constexpr Order OpenDoor{Enum::OpenDoor};
        constexpr Order CloseDoor{Enum::CloseDoor};
        constexpr Order HideTrap{Enum::HideTrap};
        constexpr Order RevealTrap{Enum::RevealTrap};
        constexpr Order EnableDoodad{Enum::EnableDoodad};
        constexpr Order DisableDoodad{Enum::DisableDoodad};
        constexpr Order WarpIn{Enum::WarpIn};
        constexpr Order Medic{Enum::Medic};
        constexpr Order MedicHeal{Enum::MedicHeal};
        constexpr Order HealMove{Enum::HealMove};
        constexpr Order MedicHoldPosition{Enum::MedicHoldPosition};
        constexpr Order MedicHealToIdle{Enum::MedicHealToIdle};
        constexpr Order CastRestoration{Enum::CastRestoration};
        constexpr Order CastDisruptionWeb{Enum::CastDisruptionWeb};
        constexpr Order CastMindControl{Enum::CastMindControl};
        constexpr Order DarkArchonMeld{Enum::DarkArchonMeld};
        constexpr Order CastFeedback{Enum::CastFeedback};
        constexpr Order CastOpticalFlare{Enum::CastOpticalFlare};
        constexpr Order CastMaelstrom{Enum::CastMaelstrom};
        constexpr Order JunkYardDog{Enum::JunkYardDog};
        constexpr Order Fatal{Enum::Fatal};
        // The same value as a default-made Order. BulletTypes, Errors and ExplosionTypes have a
        // None as well, so pulling several of these namespaces in with using-directives makes the
        // bare name ambiguous.
        constexpr Order None{Enum::None};
        constexpr Order Unknown{Enum::Unknown};

        // The caller gets a reference to a const list and so can read it without a copy, but not
        // change it.
        const std::vector<Order> &allOrders();
    }
}
