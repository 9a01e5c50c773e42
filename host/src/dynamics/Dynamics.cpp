/*
 * Connects the simulation to a HostGame. installDynamics creates one World that two callbacks
 * share and keep alive: the command hook queues accepted commands in pending with their due frame,
 * and the frame step runs the subsystems in a fixed order. Within it, stepUnits sends each active
 * unit to the step function that fits its order or type.
 */
#include "host/Dynamics.h"

#include "World.h"

#include <memory>

namespace host
{
    using namespace BWAPI;
    using namespace dynamics;

    namespace
    {
        constexpr int underAttackFrames = 8; // a unit counts as under attack this long after a hit

        bool isMiningOrder(Order o)
        {
            return o == Orders::MoveToMinerals || o == Orders::WaitForMinerals || o == Orders::MiningMinerals ||
                   o == Orders::ReturnMinerals || o == Orders::MoveToGas || o == Orders::WaitForGas || o == Orders::HarvestGas ||
                   o == Orders::ReturnGas;
        }

        // Move is among them because stepCombat is what ends it on arrival.
        bool isCombatOrder(Order o)
        {
            return o == Orders::AttackUnit || o == Orders::AttackMove || o == Orders::PlayerGuard || o == Orders::Guard ||
                   o == Orders::HoldPosition || o == Orders::TowerGuard || o == Orders::Move;
        }

        void stepUnits(World &world)
        {
            HostGame &game = world.game;
            const std::size_t count = game.units().size(); // units born this frame start next frame
            for (std::size_t i = 0; i < count; ++i)
            {
                HostUnit &u = game.unit(int(i));
                if (!u.alive || u.owner == game.neutralPlayer()) continue;
                // Cooldowns run down before the check below, so they also pass for loaded units
                // and those in stasis.
                if (u.groundWeaponCooldown > 0) --u.groundWeaponCooldown;
                if (u.airWeaponCooldown > 0) --u.airWeaponCooldown;
                u.attackFrame = false;
                // A hit in frame 100 shows up to and including frame 108.
                u.underAttack = game.frame() - world.state(u).lastHitFrame <= underAttackFrames;
                if (!u.completed || u.isLoaded() || u.stasisTimer > 0) continue;
                if (!isMiningOrder(u.order)) u.gatheringMinerals = u.gatheringGas = false;
                // The first match wins, so the order of the tests matters: a Medic on a Move order
                // goes to stepMedic, not to stepCombat, because its type is tested first.
                if (isMiningOrder(u.order)) stepMining(world, u);
                else if (u.order == Orders::PlaceBuilding || u.order == Orders::ConstructingBuilding) stepBuilder(world, u);
                else if (u.type == UnitTypes::Terran_Medic) stepMedic(world, u);
                else if (isCombatOrder(u.order)) stepCombat(world, u);
                else if (u.order == Orders::Sieging || u.order == Orders::Unsieging || u.order == Orders::Burrowing || u.order == Orders::Unburrowing)
                    stepTransform(world, u);
                else if (u.order == Orders::Burrowed && u.type == UnitTypes::Zerg_Lurker) stepCombat(world, u);
                else if (u.order == Orders::Repair) stepRepair(world, u);
                else if (u.order == Orders::PlaceMine) stepLayMine(world, u);
                else if (u.order == Orders::BuildingLiftOff || u.order == Orders::BuildingLand) stepLifting(world, u);
                else if (u.order == Orders::CastPsionicStorm || u.order == Orders::CastStasisField) stepCast(world, u);
                else if (u.type == UnitTypes::Terran_Vulture_Spider_Mine) stepMine(world, u);
                else if (u.order == Orders::EnterTransport) stepEnter(world, u);
                else if (u.order == Orders::PickupTransport) stepPickup(world, u);
                else if (u.order == Orders::Unload || u.order == Orders::MoveUnload) stepUnload(world, u);
                // Outside the chain, so cargo and hangar are served in addition to whatever the
                // order did.
                if (!u.loadedUnits.empty()) stepCargo(world, u);
                if (u.type == UnitTypes::Protoss_Carrier) stepHangar(world, u);
            }
        }
    }

    void installDynamics(HostGame &game, int frameLimit)
    {
        auto world = std::make_shared<World>(game);
        world->frameLimit = frameLimit;
        for (const HostUnit &u : game.units())
        {
            // Producers already complete at the start get their full patch at once instead of
            // growing it.
            if (u.alive && u.completed && u.type.producesCreep()) spreadCreep(*world, game.unit(u.id));
            if (u.alive && u.type.hasPermanentCloak()) game.unit(u.id).cloaked = true;
        }
        game.setCommandHook([world](const CommandRecord &record) {
            if (!record.accepted || !record.unit) return;
            // A command recorded in frame 100 with a latency of 6 is queued for frame 106.
            world->pending.push_back(PendingCommand{record.frame + world->game.latencyFrames(), record.player, record.unit, record.command});
        });
        game.setFrameStep([world](HostGame &) {
            World &w = *world;
            if (w.game.isOver()) return;
            // Commands come first so that new orders act in this frame. Units decide before
            // moveUnits carries out their walks, and stepBullets comes after it so that bullets
            // home in on the new positions.
            applyCommands(w);
            tickOrderTimers(w);
            stepUnits(w);
            stepProduction(w);
            stepCreep(w);
            moveUnits(w);
            carryCargo(w);
            stepBullets(w);
            stepAbilities(w);
            stepStorms(w);
            stepSpellEffects(w);
            updateDetection(w);
            checkGameEnd(w);
        });
    }
}
