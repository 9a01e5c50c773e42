// The squad's unclustered support units: detectors shadow the fight, Arbiters hover over the army
// and freeze sieged tanks, High Templar storm valuable groups and keep out of reach otherwise.
#include "combat/UnitSquad.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "map/TileZones.h"
#include "map/Walkability.h"
#include "shell/Config.h"
#include "shell/DataFiles.h"
#include "shell/FrameCounter.h"
#include "shell/Geo.h"
#include "shell/Steering.h"
#include "units/MyUnitImpl.h"
#include "units/Players.h"
#include "units/UnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/TechType.h>
#include <BWAPI/Unit.h>
#include <BWAPI/UnitCommand.h>
#include <BWAPI/UnitCommandType.h>

#include <array>
#include <climits>
#include <string>
#include <utility>
#include <vector>

using namespace BWAPI;

namespace
{
    // Stands for a missing position in the helpers below, so an unknown base or a failed direction
    // can be passed on and tested later.
    const Position none = Positions::Invalid;

    // Energy spent within this many frames may not show in the unit's energy yet.
    constexpr int energyDropPause = 48;

    // Keeps a missing offset missing. Plain addition would give other coordinates that no longer
    // compare equal to none.
    Position plus(Position p, Position offset) { return offset == none ? none : p + offset; }

    Position homePoint()
    {
        const PlayerBases &ours = Map::getPlayerBases(BroodwarPtr->self());
        return ours.main ? ours.main->centre : none;
    }

    std::shared_ptr<UpgradeTracker> ourTracker() { return Players::upgradeTracker(BroodwarPtr->self()); }

    // Drops an invalid destination, so callers may pass on a failed search; the unit then gets no
    // order from this call.
    void requestMove(MyUnitImpl &unit, Position destination, bool direct)
    {
        if (destination.isValid()) unit.moveTo(destination, direct);
    }

    // A spell or hold sent straight to the game unit, bypassing the command layer's repeat filter.
    bool issueDirect(MyUnitImpl &unit, const UnitCommand &command)
    {
        if (!unit.gameUnit) return false;
        const bool accepted = unit.gameUnit->issueCommand(command);
        // The flag is set only on acceptance, so after a refusal code that tests it, such as the
        // Arbiter hold below, can still give an order.
        if (accepted) unit.commandThisFrame = true;
        return accepted;
    }

    // Tells whether the enemy is able to hurt our unit at all; distance is left to the callers.
    // The weapon is chosen by whether our unit flies. Types such as the Carrier, Reaver and Bunker
    // are named because they have no weapon of their own in BWAPI, and a test of weapons alone
    // would miss them. A unit of ours that is undetected or in stasis counts as out of danger.
    bool canAttack(const UnitImpl &enemy, const MyUnitImpl &unit)
    {
        using namespace UnitTypes;
        if (!unit.gameUnit || unit.undetected || unit.gameUnit->getStasisTimer() != 0 || enemy.disabled) return false;
        const UnitType t = enemy.type;
        if (unit.flying) return t.airWeapon() != WeaponTypes::None || t == Protoss_Carrier || t == Terran_Bunker;
        return t.groundWeapon() != WeaponTypes::None || t == Protoss_Carrier || t == Protoss_Reaver ||
               t == Terran_Science_Vessel || t == Terran_Bunker;
    }

    int price(UnitType type) { return type.mineralPrice() + type.gasPrice(); }

    int approxDistance(Position a, Position b) { return int(Geo::approxDistance(a.x - b.x, a.y - b.y)); }

    // ---- Detectors

    void retreatDetector(MyUnitImpl &unit, Position from)
    {
        // Steps 69 pixels straight away from the threat. Without a usable direction, or when the
        // step would leave the map, the detector heads for our main instead, and with no main
        // known it gets no order.
        Position destination = none;
        if (from.isValid())
            destination = plus(unit.position, Geo::scaleToLength(69, unit.position.x - from.x, unit.position.y - from.y));
        if (!destination.isValid()) destination = homePoint();
        requestMove(unit, destination, false);
    }

    // Steps toward the point unless the next step leads under enemy anti-air that can also see us.
    void advanceDetector(MyUnitImpl &unit, Position toward, Position away)
    {
        if (!toward.isValid()) return;
        const int dx = toward.x - unit.position.x, dy = toward.y - unit.position.y;
        const Position step = plus(unit.position, Geo::scaleToLength(48, dx, dy));
        if (step.isValid() && BroodwarPtr->enemy())
        {
            const PlayerGrids &enemy = Players::get(BroodwarPtr->enemy());
            // Both must cover the next step: anti-air without detection cannot aim at a cloaked
            // Observer, and detection alone does no damage.
            if (enemy.airThreat(step.x, step.y) > 0 && enemy.detection(step.x, step.y) > 0)
            {
                retreatDetector(unit, away);
                return;
            }
        }
        const Position v = Geo::scaleToLength(69, dx, dy);
        // Without a direction, or when the step would leave the map, the detector is sent to the
        // point itself.
        Position destination = v == none ? toward : unit.position + v;
        if (!destination.isValid()) destination = toward;
        requestMove(unit, destination, false);
    }

    // ---- Arbiters

    Position arbiterAnchor(const std::shared_ptr<UnitCluster> &cluster)
    {
        // Without a cluster the anchor is our main, which may itself be none, so users of the
        // anchor have to allow for that.
        if (!cluster || cluster->units.empty()) return homePoint();
        std::shared_ptr<MyUnitImpl> nearest;
        int best = INT_MAX;
        for (const auto &unit : cluster->units)
        {
            // Settles on a real unit near the centre, because the centre itself may lie where none
            // of the army stands.
            const int d = unit->getDistanceToPosition(cluster->center.x, cluster->center.y);
            if (d < best)
            {
                best = d;
                nearest = unit;
            }
        }
        return nearest->position;
    }

    // No caster while any Arbiter's energy may still be on its way down from a cast.
    std::shared_ptr<MyUnitImpl> selectStasisCaster(const std::set<std::shared_ptr<MyUnitImpl>> &arbiters, int &energySum)
    {
        if (!ourTracker()->hasResearched(TechTypes::Stasis_Field)) return nullptr;
        std::shared_ptr<MyUnitImpl> caster;
        // Starting at 99 with a strict comparison demands at least 100 energy, the cost of Stasis
        // Field. The fullest Arbiter wins: of 120, 150 and 150 the first with 150 is taken.
        int bestEnergy = 99;
        for (const auto &arbiter : arbiters)
        {
            energySum += arbiter->energy;
            // Gives up for the whole squad, not just for this Arbiter. The energy sum is then
            // incomplete, but findStasisTarget does not use it without a caster.
            if (currentFrame - arbiter->lastEnergyDropFrame < energyDropPause) return nullptr;
            if (arbiter->energy > bestEnergy)
            {
                bestEnergy = arbiter->energy;
                caster = arbiter;
            }
        }
        return caster;
    }

    // The walk tile near the caster where the most sieged tanks overlap; the more energy the squad
    // holds, the fewer tanks are worth a cast.
    Position findStasisTarget(const std::shared_ptr<MyUnitImpl> &caster, int energySum, Position anchor)
    {
        if (!caster || !BroodwarPtr->enemy()) return none;
        const RangeGrid &tanks = Players::get(BroodwarPtr->enemy()).siegeTankVicinity;
        if (tanks.data.empty()) return none;

        // Sets the least number of tanks worth a cast. The sum runs over the whole squad, so two
        // Arbiters with 150 energy each make 300 and accept two tanks, while a single one with 150
        // waits for three.
        int bestCount = energySum <= 200 ? 3 : energySum <= 300 ? 2 : 1;
        int bestDistance = INT_MAX;
        Position best = none;
        const int anchorX = anchor.x / 32, anchorY = anchor.y / 32;
        for (int y = caster->tileY - 12; y <= caster->tileY + 12; ++y)
            for (int x = caster->tileX - 12; x <= caster->tileX + 12; ++x)
            {
                if (!Map::onMap(x, y)) continue;
                const std::size_t index = std::size_t(Map::tileIndex(x, y));
                if (index >= Walkability::clearance.size() || Walkability::clearance[index] < 4) continue;
                // Measured in tiles, unlike the pixel distances to the caster below. An anchor of
                // none lies far off the map and so rules out each tile.
                if (int(Geo::approxDistance(x - anchorX, y - anchorY)) > 20) continue;
                for (int wy = 4 * y; wy < 4 * y + 4; ++wy)
                    for (int wx = 4 * x; wx < 4 * x + 4; ++wx)
                    {
                        const int n = tanks.atWalk(wx, wy);
                        if (n < bestCount) continue;
                        const int d = caster->getDistanceToPosition(8 * wx + 4, 8 * wy + 4);
                        // More tanks beat a shorter way, and distance decides between equal
                        // counts. With a minimum of 2, a spot with 2 tanks at 200 pixels is
                        // replaced by one with 3 at 350, after which one with 2 at 50 is skipped
                        // because the minimum has risen to 3.
                        if (n > bestCount || d < bestDistance)
                        {
                            best = Position(8 * wx + 4, 8 * wy + 4);
                            bestCount = n;
                            bestDistance = d;
                        }
                    }
            }
        return best;
    }

    // Adds to x and y instead of setting them, so that calls for several types build one common
    // push. Each enemy pushes with the same strength whatever its distance, so two on opposite
    // sides largely cancel out.
    void addAntiAirRepulsion(const MyUnitImpl &arbiter, UnitType type, int range, int &x, int &y)
    {
        const auto byType = Units::enemyUnitsByType.find(type);
        if (byType == Units::enemyUnitsByType.end()) return;
        for (const auto &enemy : byType->second)
        {
            if (!enemy->gameUnit || !enemy->presentAtPosition || !canAttack(*enemy, arbiter)) continue;
            // The margin starts the push before the Arbiter is in reach: for a range of 160 it
            // sets in at 208 pixels.
            if (arbiter.getDistance(enemy) > range + 48) continue;
            const Position push = Geo::scaleToLength(160, arbiter.position.x - enemy->position.x, arbiter.position.y - enemy->position.y);
            if (push == none) continue;
            x += push.x;
            y += push.y;
        }
    }

    // The Terran units that shoot at air, with their reach against us.
    std::vector<std::pair<UnitType, int>> antiAirTable()
    {
        using namespace UnitTypes;
        namespace W = WeaponTypes;
        // Needs an enemy player, which the caller checks. Asking the tracker at each call lets the
        // reach follow range upgrades. The Bunker goes by the Marine's rifle, having no weapon
        // itself.
        const std::shared_ptr<UpgradeTracker> &enemy = Players::upgradeTracker(BroodwarPtr->enemy());
        return {
            {Terran_Goliath, enemy->weaponRange(W::Hellfire_Missile_Pack)},
            {Terran_Missile_Turret, enemy->weaponRange(W::Longbolt_Missile)},
            {Terran_Marine, enemy->weaponRange(W::Gauss_Rifle)},
            {Terran_Ghost, enemy->weaponRange(W::C_10_Canister_Rifle)},
            {Terran_Bunker, enemy->weaponRange(W::Gauss_Rifle) + 32},
            {Terran_Wraith, enemy->weaponRange(W::Gemini_Missiles)},
            {Terran_Valkyrie, enemy->weaponRange(W::Halo_Rockets)},
            {Terran_Battlecruiser, enemy->weaponRange(W::ATA_Laser_Battery)},
        };
    }

    // ---- High Templar

    struct StormTarget
    {
        // Stays none when no group qualifies; the caller tests this field alone.
        Position position = none;
        int enemyValue = 0;
        int friendlyValue = 0;
        int enemyCount = 0;
    };

    // Buildings are left out because Psionic Storm does not harm them, and counting them would
    // make a group look more valuable than it is.
    bool isStormable(const UnitImpl &enemy)
    {
        return enemy.gameUnit && enemy.completed && enemy.presentAtPosition && !enemy.type.isBuilding();
    }

    // The enemy unit within reach whose neighbourhood holds the most enemy value, enough enemies and
    // little of our own.
    StormTarget findStormTarget(const MyUnitImpl &templar, int minimumEnemies)
    {
        StormTarget best;
        for (const auto &candidate : Units::enemyUnits)
        {
            // 288 pixels are nine tiles, the casting range of Psionic Storm.
            if (!isStormable(*candidate) || templar.getDistance(candidate) > 288) continue;
            const Position centre = candidate->position;

            int count = 0, enemyValue = 0;
            for (const auto &enemy : Units::enemyUnits)
            {
                // The candidate itself passes this test too, so a lone unit gives a count of 1.
                if (!isStormable(*enemy) || approxDistance(enemy->position, centre) > 48) continue;
                ++count;
                enemyValue += price(enemy->type);
            }
            int friendlyValue = 0;
            for (const auto &unit : Units::myUnits)
            {
                // Our own High Templar are left out of the tally, so one standing close to the
                // group does not hold a storm back.
                if (!unit->gameUnit || !unit->completed || unit->type.isBuilding() ||
                    unit->type == UnitTypes::Protoss_High_Templar)
                    continue;
                if (approxDistance(unit->position, centre) <= 48) friendlyValue += price(unit->type);
            }

            // Eight Marines at 50 each just reach 400. Our own units beside them may then be worth
            // at most 136, so one Zealot at 100 is accepted and two are not. Of equally valuable
            // groups the first found stays.
            if (count >= minimumEnemies && enemyValue >= 400 && friendlyValue <= 0.34 * enemyValue &&
                enemyValue > best.enemyValue)
                best = {centre, enemyValue, friendlyValue, count};
        }
        return best;
    }

    std::string castLine(const StormTarget &target, int energy)
    {
        return "HTPIPE CAST frame=" + std::to_string(currentFrame) + " pos=(" + std::to_string(target.position.x) + "," +
               std::to_string(target.position.y) + ")" + " enemies=" + std::to_string(target.enemyCount) +
               " enemyValue=" + std::to_string(target.enemyValue) + " friendlyValue=" +
               std::to_string(target.friendlyValue) + " energy=" + std::to_string(energy);
    }
}

// Gives each detector one of three tasks: shadow its nearest engaged enemy, else follow the
// vanguard, else return to our main. While an enemy is engaged the other two are not considered,
// however far away it is.
void UnitSquad::executeDetectors()
{
    for (const auto &detector : detectors)
    {
        std::shared_ptr<UnitImpl> nearest;
        int nearestDistance = INT_MAX;
        for (const auto &enemy : engagedEnemies)
        {
            const int d = detector->getDistance(enemy);
            if (d < nearestDistance)
            {
                nearestDistance = d;
                nearest = enemy;
            }
        }

        if (nearest)
        {
            // The enemy is both goal and threat here: beyond 64 pixels the detector closes in, at
            // 64 or less it backs off, and so it hovers around that distance.
            if (nearestDistance <= 64) retreatDetector(*detector, nearest->position);
            else advanceDetector(*detector, nearest->position, nearest->position);
        }
        else if (vanguardCluster && vanguardCluster->vanguard)
        {
            // Keep ahead of the vanguard, as far beyond it as it is beyond the cluster's centre.
            const Position lead = vanguardCluster->vanguard->position;
            // The vanguard is the goal; the mirrored point is what the detector backs away from if
            // the next step is dangerous. With the centre at (1000, 1000) and the vanguard at
            // (1200, 1000) that point is (1400, 1000), so a retreat leads away from the front.
            advanceDetector(*detector, lead, lead * 2 - vanguardCluster->center);
        }
        else
        {
            advanceDetector(*detector, homePoint(), targetPosition);
        }
    }
}

// Each Arbiter takes the first step that applies: leave a marked tile, cast stasis, or move by the
// sum of a pull to the anchor, a push from anti-air and a push from other Arbiters. Caster and
// target are chosen once before the loop, so at most one Arbiter casts per call.
void UnitSquad::executeArbiters()
{
    if (arbiters.empty()) return;

    Position anchor = arbiterAnchor(vanguardCluster);
    int energySum = 0;
    const std::shared_ptr<MyUnitImpl> caster = selectStasisCaster(arbiters, energySum);
    const Position stasisTarget = findStasisTarget(caster, energySum, anchor);
    const auto antiAir = BroodwarPtr->enemy() ? antiAirTable() : std::vector<std::pair<UnitType, int>>{};

    for (const auto &arbiter : arbiters)
    {
        // Comes before the cast, so a chosen caster on a marked tile gives up its spell for this
        // frame.
        if (TileZones::isMarked(1, arbiter->tileX, arbiter->tileY))
        {
            requestMove(*arbiter, Steering::nearestSafeTile(*arbiter), false);
            continue;
        }

        if (arbiter == caster && stasisTarget != none)
        {
            // The caster gets no move in this pass, whether or not the game takes the spell, so no
            // steering order from here can replace the cast.
            issueDirect(*arbiter, UnitCommand::useTech(arbiter->gameUnit, TechTypes::Stasis_Field, stasisTarget));
            continue;
        }

        int tx = 0, ty = 0;
        const int dx = anchor.x - arbiter->position.x, dy = anchor.y - arbiter->position.y;
        // An Arbiter exactly at the anchor has no direction to go, and the test keeps the zero
        // length out of the division. Otherwise the pull is about 64 pixels long however far away
        // the anchor is.
        if (const int length = int(Geo::approxDistance(dx, dy)); anchor.isValid() && length != 0)
        {
            const double scale = 64.0 / length;
            tx = int(dx * scale);
            ty = int(dy * scale);
        }

        int rx = 0, ry = 0;
        for (const auto &[type, range] : antiAir) addAntiAirRepulsion(*arbiter, type, range, rx, ry);

        int sx = 0, sy = 0;
        for (const auto &other : arbiters)
        {
            if (other == arbiter) continue;
            const int m = arbiter->getDistance(other);
            const int b = approxDistance(arbiter->position, other->position);
            if (m >= 160 || b == 0) continue;
            // The push fades with the square of the gap: touching units are pushed 160 pixels, at
            // a gap of 80 closeness is 0.5 and the push is 40, and from 160 on there is none.
            // Dividing by b takes the length out of the offset; a b of 0 has no direction and was
            // skipped above.
            const double closeness = 1.0 - m / 160.0;
            const double f = closeness * closeness * 160.0 / b;
            sx -= int((other->position.x - arbiter->position.x) * f);
            sy -= int((other->position.y - arbiter->position.y) * f);
        }

        Steering::Request request;
        request.xs = {tx, rx, sx};
        request.ys = {ty, ry, sy};
        request.length = 64;
        request.minDistance = 64;
        request.useFlow = false;
        Position destination = Steering::computeTarget(request, *arbiter);
        // The anchor stands in when steering finds nothing. It can be none as well, hence the
        // check that follows.
        if (destination == none) destination = anchor;

        if (destination.isValid())
        {
            // Holding needs all three: no push from anti-air, a known anchor and less than 64
            // pixels to it. Otherwise the Arbiter gets a plain move.
            if (rx == 0 && ry == 0 && anchor.isValid() && arbiter->getDistanceToPosition(anchor.x, anchor.y) < 64)
            {
                // Holding over the army: re-send the attack-move only when it no longer stands.
                if (!arbiter->commandThisFrame && arbiter->gameUnit)
                {
                    const UnitCommand last = arbiter->gameUnit->getLastCommand();
                    // A stuck Arbiter is ordered again even though its last command still matches.
                    if (arbiter->gameUnit->isStuck() || last.getType() != UnitCommandTypes::Attack_Move ||
                        last.getTargetPosition() != destination)
                        arbiter->commandThisFrame = arbiter->gameUnit->issueCommand(UnitCommand::attack(arbiter->gameUnit, destination));
                }
            }
            else
            {
                arbiter->moveTo(destination, true);
            }
        }

        // The first Arbiter to get here has steered by the unit nearest the cluster's centre;
        // those after it steer by the vanguard. One that dodged or cast skips this line and leaves
        // the anchor as it was.
        if (vanguardCluster && vanguardCluster->vanguard) anchor = vanguardCluster->vanguard->position;
    }
}

// Each High Templar does one thing per call: flee, cast or wait. Fleeing comes first, so one under
// threat does not cast even with a full store of energy.
void UnitSquad::executeHighTemplar()
{
    if (highTemplar.empty()) return;

    const bool stormReady = ourTracker()->hasResearched(TechTypes::Psionic_Storm);
    const Position anchor = vanguardCluster ? vanguardCluster->center : homePoint();
    bool stormCast = false;

    for (const auto &templar : highTemplar)
    {
        int fx = 0, fy = 0;
        for (const auto &enemy : Units::enemyUnits)
        {
            if (!enemy->gameUnit || !enemy->presentAtPosition || !canAttack(*enemy, *templar)) continue;
            if (templar->getDistance(enemy) > 224) continue;
            const Position away = Geo::scaleToLength(128, templar->position.x - enemy->position.x, templar->position.y - enemy->position.y);
            if (away == none) continue;
            fx += away.x;
            fy += away.y;
        }
        // Pushes that cancel exactly, such as (128, 0) and (-128, 0), count as no threat, and the
        // Templar goes on to cast or wait.
        if (fx != 0 || fy != 0)
        {
            requestMove(*templar, templar->position + Position(fx, fy), true);
            continue;
        }

        // A storm costs 75 energy. The cheap tests stand before the search, which compares enemies
        // with one another, so it is not run again once a storm has been sent.
        if (stormReady && !stormCast && templar->energy >= 75 && currentFrame - templar->lastEnergyDropFrame >= energyDropPause)
        {
            const StormTarget target = findStormTarget(*templar, Config::settings.stormCast.minEnemies);
            if (target.position != none)
            {
                // One storm per squad and frame, whether or not the game takes it; only a storm the
                // game took is logged and starts the pause.
                stormCast = true;
                if (issueDirect(*templar, UnitCommand::useTech(templar->gameUnit, TechTypes::Psionic_Storm, target.position)))
                {
                    // Set here instead of waiting for the energy to fall, so the pause starts at
                    // once: a Templar with 150 energy can cast again after 48 frames at the
                    // earliest.
                    templar->lastEnergyDropFrame = currentFrame;
                    DataFiles::appendLine("kestrimbard_htpipe", castLine(target, templar->energy));
                }
                continue;
            }
        }

        // Wait behind the army, or with it when a storm is ready.
        Position wait = anchor;
        if (targetPosition.isValid())
        {
            // Lies 128 pixels from the anchor on the side away from the target: with the anchor at
            // (1000, 1000) and the target at (2000, 1000) the Templar waits at (872, 1000).
            // Without a direction it stays with the anchor.
            const Position back = Geo::scaleToLength(128, anchor.x - targetPosition.x, anchor.y - targetPosition.y);
            if (back != none) wait = anchor + back;
        }
        // Overrides the point behind the army, since from there fewer enemies would come within
        // casting range. It also holds when no group was worth a storm or the pause is still
        // running.
        if (stormReady && templar->energy >= 75) wait = anchor;
        requestMove(*templar, wait, false);
    }
}
