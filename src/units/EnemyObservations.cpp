// What the registry concludes about the enemy while it registers units: techs seen from their
// effects, when each enemy unit type was first made, first-sighting facts for the opponent record,
// and which base each enemy unit belongs to.
#include "units/Units.h"

#include "map/Map.h"
#include "map/PathFinding.h"
#include "plays/Director.h"
#include "shell/FrameCounter.h"
#include "strategy/Opponent.h"
#include "strategy/OpponentEconomicModel.h"
#include "strategy/StrategyEngine.h"
#include "units/Players.h"
#include "units/UnitImpl.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <climits>

using namespace BWAPI;

namespace Units
{
    namespace
    {
        int approx(Position a, Position b) { return int(approxDistance(a.x - b.x, a.y - b.y)); }

        // Frames the type needs from one point to the other; `unreachable` when there is no ground path.
        int travelFrames(int mode, int unreachable, Position from, Position to, UnitType type, double multiplier)
        {
            return PathFinding::expectedTravelTime(mode, unreachable, from.x, from.y, to.x, to.y, type, multiplier);
        }

        void writeRecordKey(const char *key, int value)
        {
            Opponent::gameRecord[key] = value;
            Opponent::writtenKeys.insert(key);
        }

        bool isRefineryType(UnitType type)
        {
            return type == UnitTypes::Terran_Refinery || type == UnitTypes::Zerg_Extractor ||
                   type == UnitTypes::Protoss_Assimilator;
        }

        // Each timer or flag is the trace of a spell on our unit, so the tech is credited to the
        // enemy even if the caster was not seen.
        void observeEffectsOnOurUnit(Unit unit, Player enemy)
        {
            auto mark = [enemy](TechType tech) { Players::setResearched(enemy, tech); };
            if (unit->getLockdownTimer() != 0) mark(TechTypes::Lockdown);
            if (unit->getIrradiateTimer() != 0) mark(TechTypes::Irradiate);
            if (unit->isBlind()) mark(TechTypes::Optical_Flare);
            if (unit->isUnderDarkSwarm()) mark(TechTypes::Dark_Swarm);
            if (unit->getPlagueTimer() != 0) mark(TechTypes::Plague);
            if (unit->getEnsnareTimer() != 0) mark(TechTypes::Ensnare);
            if (unit->isParasited()) mark(TechTypes::Parasite);
        }

        // Here the unit itself is the evidence, by its type, its state or the order it carries
        // out. Several signs can hold at once, so the checks do not exclude each other.
        void observeOtherUnit(Unit unit, Player enemy)
        {
            auto mark = [enemy](TechType tech) { Players::setResearched(enemy, tech); };
            const UnitType type = unit->getType();
            const Order order = unit->getOrder();
            if (unit->getStimTimer() != 0) mark(TechTypes::Stim_Packs);
            if (type == UnitTypes::Terran_Vulture_Spider_Mine) mark(TechTypes::Spider_Mines);
            if (type == UnitTypes::Spell_Scanner_Sweep) mark(TechTypes::Scanner_Sweep);
            if (type == UnitTypes::Terran_Siege_Tank_Siege_Mode || type == UnitTypes::Hero_Edmund_Duke_Siege_Mode)
                mark(TechTypes::Tank_Siege_Mode);
            if (unit->getDefenseMatrixTimer() != 0) mark(TechTypes::Defensive_Matrix);
            if (type == UnitTypes::Terran_Wraith && unit->isCloaked()) mark(TechTypes::Cloaking_Field);
            if (type == UnitTypes::Terran_Ghost && unit->isCloaked()) mark(TechTypes::Personnel_Cloaking);
            if (type == UnitTypes::Terran_Nuclear_Silo || type == UnitTypes::Terran_Nuclear_Missile)
                mark(TechTypes::Nuclear_Strike);
            // Lurkers burrow without the tech.
            if (type != UnitTypes::Zerg_Lurker &&
                (unit->isBurrowed() || order == Orders::Burrowing || order == Orders::Unburrowing))
                mark(TechTypes::Burrowing);
            if (type == UnitTypes::Zerg_Broodling) mark(TechTypes::Spawn_Broodlings);
            if (type == UnitTypes::Spell_Dark_Swarm) mark(TechTypes::Dark_Swarm);
            if (type == UnitTypes::Zerg_Lurker_Egg || type == UnitTypes::Zerg_Lurker) mark(TechTypes::Lurker_Aspect);
            if (order == Orders::CastRecall) mark(TechTypes::Recall);
            if (order == Orders::CastStasisField) mark(TechTypes::Stasis_Field);
            if (type == UnitTypes::Spell_Disruption_Web) mark(TechTypes::Disruption_Web);
        }
    }

    void observeEnemyTechs(Unit unit)
    {
        const Player enemy = BroodwarPtr->enemy();
        if (!enemy || !unit) return;
        if (unit->getPlayer() == BroodwarPtr->self()) observeEffectsOnOurUnit(unit, enemy);
        else observeOtherUnit(unit, enemy);
    }

    // Works back from a sighting to the frame the unit was started, and stores that with the frame
    // it was seen. The result goes to the timings of its type, to the economic model and, for the
    // first unit of a few types, to the game record. The early returns leave all three untouched.
    void recordEnemyTiming(const std::shared_ptr<UnitImpl> &unit, bool isNew)
    {
        const UnitType type = unit->type;
        if (type == UnitTypes::Zerg_Larva || type == UnitTypes::Zerg_Egg) return;

        // A gas steal tells nothing about the opponent's build.
        if (isRefineryType(type))
            if (const Base *myMain = Map::getPlayerBases(BroodwarPtr->self()).main;
                myMain && unit->getDistanceToPosition(myMain->centre.x, myMain->centre.y) < 300)
                return;

        // The enemy's starting depot was seeded at game start: this is only its sighting.
        if (type.isResourceDepot() && hasSeenEnemyType(type))
            if (const Base *enemyMain = Map::getPlayerBases(unit->owner).main;
                enemyMain && unit->getTilePosition() == enemyMain->depotTile)
            {
                // Only the seen frame of the first entry changes. Adding an entry here would count
                // the starting depot twice.
                enemyUnitTimings[type].front().seenFrame = currentFrame;
                return;
            }

        // A building is made where it stands, so a finished one is dated to now, the latest it can
        // have been completed, and an unfinished one to its estimate. A unit had to get here
        // first, so its travel time is taken off.
        int completion;
        if (type.isBuilding()) completion = unit->completed ? currentFrame : unit->estimatedCompletionFrame;
        else completion = currentFrame - estimateTravelFrames(unit);

        // A unit seen on frame 5000 after 400 frames of travel was completed on 4600; with a build
        // time of 600 it was started on 4000.
        const int start = completion - UnitUtil::buildTime(type);
        std::vector<EnemyUnitTiming> &timings = enemyUnitTimings[type];
        timings.push_back({start, currentFrame});
        OpponentEconomicModel::observeUnit(unit->id, start, type, !unit->completed);

        if (timings.size() == 1)
        {
            // The Dark Templar and Mutalisk keys hold the completion frame, the Lurker key an
            // arrival: completed on 9000 with 700 frames to our main choke, it is written as 9700.
            // Without a ground path 1000 frames are assumed, and without a main choke nothing is
            // written.
            if (type == UnitTypes::Protoss_Dark_Templar) writeRecordKey("firstDarkTemplarCompleted", completion);
            else if (type == UnitTypes::Zerg_Mutalisk) writeRecordKey("firstMutaliskCompleted", completion);
            else if (type == UnitTypes::Zerg_Lurker)
                if (const Choke *choke = Map::getPlayerBases(BroodwarPtr->self()).mainChoke)
                    writeRecordKey("firstLurkerAtOurMain",
                                   completion + travelFrames(2, 1000, unit->position, choke->centre, type, 1.1));
        }

        // A morphed building proves its source was there earlier (a Lair proves a Hatchery).
        if (type.isBuilding() && isNew)
        {
            // The source must have been finished when the morph began, so its own start lies at
            // least its build time earlier: a Lair begun on 6000 with 1800 frames for the Hatchery
            // gives 4200. A Drone is left out because it is a unit, not an earlier building. isNew
            // keeps repeated calls for one building from adding the source again.
            const UnitType source = UnitUtil::morphSource(type).first;
            if (source != UnitTypes::None && source != UnitTypes::Zerg_Drone)
                enemyUnitTimings[source].push_back({start - UnitUtil::buildTime(source), currentFrame});
        }
    }

    // Tries the best known origin first: the closest producer, then the owner's main, then the
    // nearest starting base not yet scouted. The path is measured from the unit back to the
    // origin. Where nothing is known the result is 0, which dates the completion to the sighting.
    int estimateTravelFrames(const std::shared_ptr<UnitImpl> &unit)
    {
        // Types that cannot move have a top speed of zero; the small bound avoids an exact
        // comparison of doubles.
        if (unit->type.topSpeed() < 0.001) return 0;
        // With a proxy the producer is near and may not have been seen, so a short fixed time
        // replaces the search, which could settle on the distant main.
        if (const StrategyEngine *engine = Director::strategyEngine();
            engine && engine->isEnemyProxy() && currentFrame < 8000)
            return 120;

        if (const std::shared_ptr<UnitImpl> producer = closestProducer(unit))
            return travelFrames(1, 0, unit->position, producer->position, unit->type, 1.1);

        const PlayerBases &enemyBases = Map::getPlayerBases(unit->owner);
        if (const Base *main = enemyBases.currentMain ? enemyBases.currentMain : enemyBases.main)
            return travelFrames(1, 0, unit->position, main->centre, unit->type, 1.1);

        // The nearest candidate gives the shortest trip and so the latest completion frame among
        // the possible origins.
        int best = INT_MAX;
        for (const Base *base : Map::getUnscoutedStartingBases())
            best = std::min(best, travelFrames(1, 0, unit->position, base->centre, unit->type, 1.1));
        return best == INT_MAX ? 0 : best;
    }

    // Gives the nearest known enemy building that can have made the unit, or null when none
    // qualifies. The estimate of travel time then falls back on bases.
    std::shared_ptr<UnitImpl> closestProducer(const std::shared_ptr<UnitImpl> &unit)
    {
        std::vector<UnitType> producerTypes;
        // Zerg units hatch from larvae, which all three depot stages supply, so whatBuilds would
        // not lead to a building here.
        if (unit->owner && unit->owner->getRace() == Races::Zerg)
            producerTypes = {UnitTypes::Zerg_Hatchery, UnitTypes::Zerg_Lair, UnitTypes::Zerg_Hive};
        else
        {
            UnitType builder = unit->type.whatBuilds().first;
            // Units morphed from units are traced to the building that made the first (an Archon to a Gateway).
            if (builder != UnitTypes::None && !builder.isBuilding()) builder = builder.whatBuilds().first;
            producerTypes = {builder};
        }

        std::shared_ptr<UnitImpl> best;
        int bestDistance = INT_MAX;
        for (UnitType producerType : producerTypes)
        {
            const auto it = enemyUnitsByType.find(producerType);
            if (it == enemyUnitsByType.end()) continue;
            for (const auto &candidate : it->second)
            {
                // A lifted building cannot produce, and one without a game unit or no longer at
                // its recorded position gives no usable starting point.
                if (candidate->flying || !candidate->gameUnit || !candidate->presentAtPosition) continue;
                const int d = unit->flying ? approx(candidate->position, unit->position)
                                           : PathFinding::getGroundDistance(1, candidate->position.x, candidate->position.y,
                                                                            unit->position.x, unit->position.y, unit->type);
                // A producer without a ground path to the unit cannot have sent it.
                if (d < 0) continue;
                if (d < bestDistance)
                {
                    best = candidate;
                    bestDistance = d;
                }
            }
        }
        return best;
    }

    // Keeps two maps in step: the base of each unit and the units of each base. A unit without a
    // base is in neither, so a change to one map has to be made in the other too.
    void assignEnemyUnitsToBases()
    {
        for (const auto &unit : enemyUnits)
        {
            Base *base = baseOfEnemyUnit(unit);
            if (auto it = enemyUnitsToBase.find(unit); it != enemyUnitsToBase.end())
            {
                if (it->second == base) continue;
                // The unit leaves the old base's set before the iterator is erased, because the
                // old base is read through it.
                if (auto set = basesAndEnemyUnits.find(it->second); set != basesAndEnemyUnits.end()) set->second.erase(unit);
                enemyUnitsToBase.erase(it);
            }
            if (base)
            {
                basesAndEnemyUnits[base].insert(unit);
                enemyUnitsToBase[unit] = base;
            }
        }
    }

    // Fighters are matched to the nearest base they can reach or threaten, others only to a base
    // without an owner whose depot site they stand on. Null means the unit belongs to no base or
    // is not at its recorded position.
    Base *baseOfEnemyUnit(const std::shared_ptr<UnitImpl> &unit)
    {
        if (!unit->presentAtPosition) return nullptr;

        const UnitType type = unit->type;
        // Both parts must hold: the unit fights or attacked within the last 120 frames, and it can
        // hurt ground units or is one of the listed types. A worker that has just attacked
        // therefore counts for a while. The test for -1 matters early on: at frame 100 the bound
        // is -20, and a unit that never attacked would pass.
        const bool fighter =
            (UnitUtil::isCombatUnit(type) || (unit->lastAttackStartFrame != -1 && unit->lastAttackStartFrame >= currentFrame - 120)) &&
            (unit->isTransport() || type.groundWeapon() != WeaponTypes::None || type == UnitTypes::Terran_Science_Vessel ||
             type == UnitTypes::Protoss_Carrier || type == UnitTypes::Protoss_Reaver || type == UnitTypes::Terran_Bunker);
        const TilePosition tile = unit->getTilePosition();
        const Player self = BroodwarPtr->self();

        Base *result = nullptr;
        // Also the outer limit: a base farther than 1000 is not considered. Each accepted base
        // lowers it, and at equal distance the later base wins.
        int best = 1000;
        for (Base *base : Map::bases)
        {
            if (!fighter)
            {
                if (base->owner) continue;
                const TilePosition depot = base->depotTile;
                // The depot covers 4 by 3 tiles, and the box adds one column to the left and one
                // row above, plus one row below. For a depot at (10, 20) it spans x 9 to 13 and y
                // 19 to 22.
                if (tile.x < depot.x - 1 || tile.x > depot.x + 3 || tile.y < depot.y - 1 || tile.y > depot.y + 2) continue;
            }
            // At our own base a mobile unit unseen for more than 240 frames is dropped as a
            // threat; a building stays where it was.
            if (base->owner == self && !type.isBuilding() && unit->lastSeenFrame < currentFrame - 240) continue;

            const int d = unit->flying ? approx(unit->position, base->centre)
                                       : PathFinding::getGroundDistance(0, unit->position.x, unit->position.y,
                                                                        base->centre.x, base->centre.y, type);
            if (d == -1 || d > best) continue;
            // Between 500 and 1000 the unit must not be moving away, and the base must have an
            // owner. A distance of 620 that grows to 630 on the next frame rules the base out; one
            // that stays at 620 does not.
            if (d > 500)
            {
                if (!base->owner) continue;
                // Brings the predicted positions up to date before the next line reads one.
                unit->predictPositions();
                if (approx(unit->position, base->centre) < approx(unit->predictedPosition(1), base->centre)) continue;
            }
            result = base;
            best = d;
        }
        return result;
    }
}
