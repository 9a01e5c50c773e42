/*
 * Runs the special abilities of units: mode changes, stim, cloaks, scans, healing, repair and
 * Lurker spines. useTech turns a command into an immediate effect or an order, and the step
 * functions carry that order on frame by frame. Progress lives partly in HostUnit and partly in
 * the world's UnitState, whose timers and fractions must survive between frames. stepAbilities
 * does the upkeep common to all units, then refreshes the Arbiter fields.
 */
#include "World.h"

#include <BWAPI/Player.h>

#include <algorithm>
#include <cmath>

namespace host::dynamics
{
    using namespace BWAPI;
    namespace C = UnitCommandTypes::Enum;

    namespace
    {
        constexpr int siegeFrames = 65;          // a tank sieging or unsieging can neither move nor fire meanwhile
        constexpr int burrowFrames = 12;         // a Zerg unit digging in or coming out
        constexpr int stimFrames = 37 * 8;       // Stim Packs: 37 ticks of 8 frames
        constexpr int stimHitPoints = 10;        // what a stim costs
        constexpr int cloakDrainFrames = 20;     // a cloaked Wraith or Ghost loses 1 energy this often (13/256 a frame)
        constexpr int arbiterFieldRadius = 5 * 32; // an Arbiter cloaks its side's units this close
        constexpr int scannerFrames = 262;       // a Scanner Sweep stays this long
        constexpr int healRange = 30;            // a Medic heals a unit this close, edge to edge
        constexpr int healPerFrame256 = 200;     // hit points healed per frame, in 1/256
        constexpr int healEnergyFrames = 8;      // healing costs 1 energy every this many frames of it
        constexpr int medicSeek = 5 * 32;        // an idle Medic looks this far for someone to heal
        constexpr int repairReach = 8;           // an SCV repairs from this close
        constexpr int repairCostDivisor = 3;     // a full repair costs a third of the unit's price
        constexpr int spineWidth = 20;           // the Lurker's spines hit this close to their line

        void stim(HostUnit &u)
        {
            // A unit with 10 hit points or fewer is left as it is, since paying would kill it.
            // Stimming again restarts the 296 frames instead of adding to them.
            if (u.hitPoints <= stimHitPoints) return;
            u.hitPoints -= stimHitPoints;
            u.stimTimer = stimFrames;
        }

        void scannerSweep(World &world, HostUnit &comsat, Position at)
        {
            HostGame &game = world.game;
            // Energy is taken without a test here, so the caller must have made sure there is
            // enough.
            comsat.energy -= TechTypes::Scanner_Sweep.energyCost();
            HostUnit &scan = game.createUnit(comsat.owner, UnitTypes::Spell_Scanner_Sweep, at);
            // stepAbilities counts this down and kills the scan when it reaches zero.
            world.state(scan).lifetime = scannerFrames;
            game.addUnitEvent(EventType::UnitCreate, scan);
        }

        // Arbiters cloak the units of their side around them (not other Arbiters).
        void arbiterFields(World &world)
        {
            HostGame &game = world.game;
            std::vector<const HostUnit *> arbiters;
            for (const HostUnit &u : game.units())
                if (u.alive && u.completed && u.type == UnitTypes::Protoss_Arbiter && u.stasisTimer == 0) arbiters.push_back(&u);
            for (const HostUnit &cu : game.units())
            {
                if (!cu.alive || cu.owner == game.neutralPlayer()) continue;
                // The loop sees units as const, so the writable one is fetched by its id.
                HostUnit &u = game.unit(cu.id);
                UnitState &s = world.state(u);
                bool covered = false;
                if (u.type != UnitTypes::Protoss_Arbiter && !u.type.isSpell() && !u.isLoaded())
                    for (const HostUnit *a : arbiters)
                        if (a->owner == u.owner && a->position.getApproxDistance(u.position) <= arbiterFieldRadius) covered = true;
                // Only a unit that was uncloaked is marked fieldCloaked. A Wraith already using
                // its own cloak stays unmarked and goes on paying energy for it.
                if (covered && !u.cloaked)
                {
                    u.cloaked = true;
                    s.fieldCloaked = true;
                }
                else if (!covered && s.fieldCloaked)
                {
                    s.fieldCloaked = false;
                    // Only cloaks given by a field end here; a permanently cloaked type stays
                    // cloaked.
                    u.cloaked = u.type.hasPermanentCloak();
                }
            }
        }

        // Distance of `p` from the segment a-b.
        double segmentDistance(Position a, Position b, Position p)
        {
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double length2 = dx * dx + dy * dy;
            // t is the projection of p along the segment, clamped to its ends. For a (0,0), b
            // (100,0) and p (130,40), t goes from 1.3 to 1 and the distance is 50. A segment of
            // zero length uses t = 0, which measures to a.
            double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
            t = std::clamp(t, 0.0, 1.0);
            const double cx = a.x + t * dx - p.x, cy = a.y + t * dy - p.y;
            return std::sqrt(cx * cx + cy * cy);
        }

        // Heals or repairs `amount256` hit points; false when the unit is whole.
        bool mend(World &world, HostUnit &u, int amount256)
        {
            if (u.hitPoints >= u.type.maxHitPoints()) return false;
            UnitState &s = world.state(u);
            // Parts of a hit point are carried over between calls. At 200 per call the first adds
            // nothing, and the second reaches 400, adding 1 and keeping 144.
            s.mendFraction += amount256;
            u.hitPoints = std::min(u.type.maxHitPoints(), u.hitPoints + s.mendFraction / 256);
            s.mendFraction %= 256;
            return true;
        }

        // The patient must belong to the Medic's own player; allies do not qualify. Self is
        // excluded by address, so both references must be to the game's own units, not copies.
        bool wantsHealing(const HostUnit &medic, const HostUnit &t)
        {
            return t.alive && t.owner == medic.owner && &t != &medic && t.completed && t.type.isOrganic() && !t.type.isBuilding() &&
                   !t.type.isFlyer() && !t.isLoaded() && t.hitPoints < t.type.maxHitPoints();
        }
    }

    void startTransform(World &world, HostUnit &u, UnitCommandType command)
    {
        // Halting comes before the switch, so a command that matches no case still stops the unit.
        halt(world, u);
        UnitState &s = world.state(u);
        // The change counts from the next frame: the timer is stepped once in this one.
        switch (command.getID())
        {
        case C::Siege: setOrder(u, Orders::Sieging); s.transformTimer = siegeFrames + 1; break;
        case C::Unsiege: setOrder(u, Orders::Unsieging); s.transformTimer = siegeFrames + 1; break;
        case C::Burrow: setOrder(u, Orders::Burrowing); s.transformTimer = burrowFrames + 1; break;
        case C::Unburrow: setOrder(u, Orders::Unburrowing); s.transformTimer = burrowFrames + 1; break;
        default: return;
        }
        s.attackMove = false;
    }

    // Counts the change down and applies it on the call that reaches zero. Until then a tank keeps
    // its old type and a burrowing unit is not yet burrowed. The order tells which change is
    // running, so it must not be replaced midway.
    void stepTransform(World &world, HostUnit &u)
    {
        UnitState &s = world.state(u);
        if (--s.transformTimer > 0) return;
        if (u.order == Orders::Sieging)
        {
            u.type = UnitTypes::Terran_Siege_Tank_Siege_Mode;
            becomeIdle(world, u);
        }
        else if (u.order == Orders::Unsieging)
        {
            u.type = UnitTypes::Terran_Siege_Tank_Tank_Mode;
            becomeIdle(world, u);
        }
        else if (u.order == Orders::Burrowing)
        {
            u.burrowed = true;
            // A burrowed unit gets its own order instead of becoming idle, unlike the three other
            // outcomes.
            setOrder(u, Orders::Burrowed);
        }
        else if (u.order == Orders::Unburrowing)
        {
            u.burrowed = false;
            becomeIdle(world, u);
        }
    }

    // Dispatches on the tech id in c.extra. Siege, burrow and cloak are toggles that look at the
    // unit's present state. Spells and mines are handed on as orders. A tech that matches no
    // branch, or lacks the position or target it needs, changes nothing.
    void useTech(World &world, HostUnit &u, const HostCommand &c)
    {
        const TechType tech(c.extra);
        if (tech == TechTypes::Stim_Packs) stim(u);
        else if (tech == TechTypes::Tank_Siege_Mode)
            startTransform(world, u, u.type == UnitTypes::Terran_Siege_Tank_Tank_Mode ? UnitCommandTypes::Siege : UnitCommandTypes::Unsiege);
        else if (tech == TechTypes::Burrowing) startTransform(world, u, u.burrowed ? UnitCommandTypes::Unburrow : UnitCommandTypes::Burrow);
        else if (tech == TechTypes::Cloaking_Field || tech == TechTypes::Personnel_Cloaking)
        {
            // Only switching on costs the activation energy; the running cost is taken in
            // stepAbilities.
            if (!u.cloaked) u.energy -= tech.energyCost();
            u.cloaked = !u.cloaked;
        }
        else if (tech == TechTypes::Scanner_Sweep && c.type == UnitCommandTypes::Use_Tech_Position) scannerSweep(world, u, Position(c.x, c.y));
        else if (tech == TechTypes::Psionic_Storm || tech == TechTypes::Stasis_Field || tech == TechTypes::Plague || tech == TechTypes::Ensnare ||
                 tech == TechTypes::Dark_Swarm || tech == TechTypes::Disruption_Web || tech == TechTypes::Recall)
        {
            if (c.type == UnitCommandTypes::Use_Tech_Position) orderSpell(world, u, tech, nullptr, Position(c.x, c.y));
        }
        else if (tech == TechTypes::Defensive_Matrix || tech == TechTypes::Irradiate || tech == TechTypes::Archon_Warp || tech == TechTypes::Dark_Archon_Meld)
        {
            if (c.target && c.target->alive) orderSpell(world, u, tech, c.target, Positions::None);
        }
        else if (tech == TechTypes::Spider_Mines && c.type == UnitCommandTypes::Use_Tech_Position) orderMine(world, u, Position(c.x, c.y));
        else if (tech == TechTypes::Healing && c.target)
        {
            // Sets only the order and the walk; stepMedic does the healing once the Medic is in
            // range.
            setOrder(u, Orders::MedicHeal, c.target);
            walkToUnit(world, u, *c.target, healRange);
        }
    }

    void startRepair(World &world, HostUnit &scv, HostUnit &target)
    {
        // Clears the resource kept in the SCV's state before it takes up the repair.
        world.state(scv).resource = nullptr;
        setOrder(scv, Orders::Repair, &target);
        walkToUnit(world, scv, target, repairReach);
    }

    void stepRepair(World &world, HostUnit &scv)
    {
        HostUnit *t = scv.orderTarget;
        PlayerState &p = world.game.player(scv.owner);
        // Repair ends when the target is gone, dead, unfinished or whole, which also covers the
        // frame after the last hit point.
        if (!t || !t->alive || !t->completed || t->hitPoints >= t->type.maxHitPoints())
        {
            halt(world, scv);
            becomeIdle(world, scv);
            return;
        }
        if (edgeDistance(scv, *t) > repairReach)
        {
            // A new walk starts only after the last one has ended, so a moving target is followed
            // without planning a path every frame.
            if (arrived(world, scv)) walkToUnit(world, scv, *t, repairReach);
            return;
        }
        // A full repair takes the unit's build time and costs a third of its price, paid as it goes.
        const int maxHp = t->type.maxHitPoints();
        const int buildTime = std::max(1, t->type.buildTime());
        const int before = t->hitPoints;
        // With 150 hit points and a build time of 750 this is 150 * 256 / 750 = 51, so from an
        // empty fraction the first whole point comes on the sixth frame. The minimum of 1 keeps
        // very slow repairs moving.
        const int perFrame256 = std::max(1, maxHp * 256 / buildTime);
        UnitState &ts = world.state(*t);
        const int mineralsNeeded = t->type.mineralPrice() / repairCostDivisor, gasNeeded = t->type.gasPrice() / repairCostDivisor;
        // Predicts what mend will reach, using the same stored fraction without changing it, so
        // the price is known before anything is repaired.
        const int afterHp = std::min(maxHp, before + (ts.mendFraction + perFrame256) / 256);
        // The cost of each whole hit point gained, rounded down over the whole repair.
        const int minerals = mineralsNeeded * afterHp / maxHp - mineralsNeeded * before / maxHp;
        // Subtracting rounded totals makes the steps add up. If 50 is needed over 150 hit points,
        // going from 2 to 3 costs 1 - 0 = 1, and going from 0 to 150 costs 50.
        const int gas = gasNeeded * afterHp / maxHp - gasNeeded * before / maxHp;
        // Returning before mend leaves the fraction and the order alone, so the same step is tried
        // again next frame.
        if (p.minerals < minerals || p.gas < gas) return; // waits for money
        p.minerals -= minerals;
        p.gas -= gas;
        mend(world, *t, perFrame256);
    }

    // Drops a patient that no longer qualifies, looks for a new one when free to do so, then walks
    // or heals. A patient found in this call can be healed in the same call if already in range.
    void stepMedic(World &world, HostUnit &medic)
    {
        HostGame &game = world.game;
        const int frame = game.frame();
        HostUnit *patient = medic.order == Orders::MedicHeal ? medic.orderTarget : nullptr;
        if (patient && !wantsHealing(medic, *patient))
        {
            patient = nullptr;
            becomeIdle(world, medic);
        }
        if (medic.order == Orders::AttackMove && arrived(world, medic)) becomeIdle(world, medic);
        const bool seeks = medic.order == Orders::PlayerGuard || medic.order == Orders::HoldPosition || medic.order == Orders::AttackMove;
        // The search over all units waits until orderTimer is 0.
        if (!patient && seeks && medic.orderTimer == 0)
        {
            // Starting one above the limit lets a unit at exactly 160 pixels count. On equal
            // distances the unit found first stays.
            int best = medicSeek + 1;
            for (const HostUnit &t : game.units())
            {
                if (!wantsHealing(medic, t)) continue;
                const int d = edgeDistance(medic, t);
                if (d < best)
                {
                    best = d;
                    patient = &game.unit(t.id);
                }
            }
            if (patient)
            {
                setOrder(medic, Orders::MedicHeal, patient);
                walkToUnit(world, medic, *patient, healRange);
            }
        }
        if (!patient || medic.order != Orders::MedicHeal) return;
        if (edgeDistance(medic, *patient) > healRange)
        {
            if (arrived(world, medic)) walkToUnit(world, medic, *patient, healRange);
            return;
        }
        // Without energy the Medic keeps its order and patient but heals nothing.
        if (medic.energy <= 0) return;
        medic.beingHealed = false;
        patient->beingHealed = true;
        mend(world, *patient, healPerFrame256);
        // The charge follows the game's frame number, not a count per Medic. Eight frames of
        // healing in a row cost 1 energy and give 8 * 200 / 256 = 6.25 hit points.
        if (frame % healEnergyFrames == 0) --medic.energy;
    }

    // Strikes along a line from the Lurker through its target, always to full reach however near
    // the target is. Victims are collected first and damaged afterwards, so damage cannot disturb
    // the walk over the units.
    void lurkerSpines(World &world, HostUnit &lurker, HostUnit &target)
    {
        HostGame &game = world.game;
        const WeaponType spines = lurker.type.groundWeapon();
        const int range = game.playerView(lurker.owner, lurker.owner)->weaponMaxRange(spines);
        const double dx = target.position.x - lurker.position.x, dy = target.position.y - lurker.position.y;
        // The minimum of 1 avoids dividing by zero when both stand on the same spot; the line then
        // shrinks to a point.
        const double length = std::max(1.0, std::sqrt(dx * dx + dy * dy));
        // With a range of 192 and a target 30 right and 40 down, the direction is (0.6, 0.8) and
        // the end lies about 125 right and 166 down.
        const Position end(int(lurker.position.x + dx / length * (range + 16)), int(lurker.position.y + dy / length * (range + 16)));
        std::vector<HostUnit *> struck;
        for (const HostUnit &u : game.units())
        {
            if (!u.alive || u.owner == lurker.owner || u.owner == game.neutralPlayer() || u.type.isFlyer() || u.lifted || u.isLoaded()) continue;
            if (u.burrowed || u.type.isInvincible() || u.type.isSpell()) continue;
            // Half the larger of the left and upper extents is added for the unit's size: extents
            // of 10 and 12 give a limit of 20 + 6 = 26.
            if (segmentDistance(lurker.position, end, u.position) <= spineWidth + std::max(u.type.dimensionLeft(), u.type.dimensionUp()) / 2)
                struck.push_back(&game.unit(u.id));
        }
        // The chosen target is hit even if the filters or the distance test left it out; the
        // search keeps it from being added twice.
        if (std::find(struck.begin(), struck.end(), &target) == struck.end()) struck.push_back(&target);
        // Each is struck once, as by a weapon without splash.
        for (HostUnit *u : struck)
            if (u->alive) dealDamage(world, &lurker, spines, 1, *u, lurker.owner, false);
    }

    // Halves by integer division, so 15 becomes 7, and a cooldown of 1 stays 1 instead of reaching
    // 0.
    int stimmedCooldown(const HostUnit &u, int cooldown) { return u.stimTimer > 0 ? std::max(1, cooldown / 2) : cooldown; }

    void stepAbilities(World &world)
    {
        HostGame &game = world.game;
        const int frame = game.frame();
        // The count is read once, so a unit added during this pass would wait for the next frame.
        // Ids serve as indexes here.
        const std::size_t count = game.units().size();
        for (std::size_t i = 0; i < count; ++i)
        {
            HostUnit &u = game.unit(int(i));
            if (!u.alive) continue;
            UnitState &s = world.state(u);
            // A lifetime of 0 means no limit. The step from 1 to 0 kills the unit and skips its
            // other timers.
            if (s.lifetime > 0 && --s.lifetime == 0)
            {
                game.killUnit(u);
                continue;
            }
            if (u.stimTimer > 0) --u.stimTimer;
            // Wraiths and Ghosts pay for their cloak as they keep it.
            if (u.cloaked && !s.fieldCloaked && u.type.isCloakable() && frame % cloakDrainFrames == 0)
            {
                // A unit with 1 energy left drops to 0 and loses its cloak in the same frame.
                // Cover from an Arbiter costs nothing, as fieldCloaked units are passed over.
                if (u.energy > 0) --u.energy;
                if (u.energy == 0) u.cloaked = false;
            }
        }
        // Runs after the drain, so a unit whose own cloak has just run out can be covered by an
        // Arbiter in the same frame.
        arbiterFields(world);
    }
}
