/*
 * Holds the table of scripted opponents: allPlans builds one Plan after another and returns them
 * in a vector. An entry gives a name, a race, a building list and a unit list, then plain numbers,
 * flags and optional lists, all matched by position. Building entries pair a type with a number
 * that never falls from one entry to the next, and may add a Site. Tech requirements shape the
 * lists: a Cybernetics Core, for one, needs a Gateway first.
 */
#include "Plans.h"

namespace host::opponents
{
    using namespace BWAPI;
    namespace UT = UnitTypes;
    namespace TT = TechTypes;

    // The vector is built anew on each call and returned by value, so a caller may alter its list
    // without touching anyone else's. The second number after the unit list is 3 in the plans that
    // build on a geyser and 0 in the others, so a change to one calls for a look at the other.
    std::vector<Plan> allPlans()
    {
        std::vector<Plan> plans;

        // Protoss
        plans.push_back(Plan{"protoss-rush", Races::Protoss,
                             {{UT::Protoss_Pylon, 14}, {UT::Protoss_Gateway, 16}, {UT::Protoss_Gateway, 18}},
                             {UT::Protoss_Zealot}, 10, 0, 4, 2, true});
        // Dragoons need gas and a Cybernetics Core, so the Assimilator and the Core cannot be
        // dropped without also changing the unit list.
        plans.push_back(Plan{"protoss-waves", Races::Protoss,
                             {{UT::Protoss_Pylon, 16}, {UT::Protoss_Gateway, 20}, {UT::Protoss_Assimilator, 22, Site::Geyser},
                              {UT::Protoss_Cybernetics_Core, 26}, {UT::Protoss_Gateway, 30}, {UT::Protoss_Gateway, 40}},
                             {UT::Protoss_Dragoon, UT::Protoss_Zealot, UT::Protoss_Dragoon}, 20, 3, 8, 4, false});
        // Photon Cannons need a Forge and work only within a Pylon's power field. The Forge and
        // the Front Pylon therefore come before them, and both Cannons carry the same Site as that
        // Pylon.
        plans.push_back(Plan{"protoss-expand", Races::Protoss,
                             {{UT::Protoss_Pylon, 16}, {UT::Protoss_Gateway, 20}, {UT::Protoss_Nexus, 24, Site::Expansion},
                              {UT::Protoss_Forge, 28}, {UT::Protoss_Pylon, 30, Site::Front}, {UT::Protoss_Photon_Cannon, 30, Site::Front},
                              {UT::Protoss_Photon_Cannon, 32, Site::Front}, {UT::Protoss_Assimilator, 34, Site::Geyser},
                              {UT::Protoss_Cybernetics_Core, 36}, {UT::Protoss_Gateway, 40}, {UT::Protoss_Gateway, 50}},
                             {UT::Protoss_Zealot, UT::Protoss_Dragoon, UT::Protoss_Dragoon}, 28, 3, 16, 6, false});

        // Terran
        plans.push_back(Plan{"terran-rush", Races::Terran,
                             {{UT::Terran_Barracks, 16}, {UT::Terran_Barracks, 18}, {UT::Terran_Supply_Depot, 20}},
                             {UT::Terran_Marine}, 10, 0, 6, 2, true});
        // The unit list holds types that cannot be trained until late in the building list:
        // Firebats and Medics wait for the Academy at 32, Vultures for the Factory at 36.
        plans.push_back(Plan{"terran-waves", Races::Terran,
                             {{UT::Terran_Supply_Depot, 18}, {UT::Terran_Barracks, 22}, {UT::Terran_Refinery, 24, Site::Geyser},
                              {UT::Terran_Barracks, 28}, {UT::Terran_Academy, 32}, {UT::Terran_Factory, 36}, {UT::Terran_Barracks, 44}},
                             {UT::Terran_Marine, UT::Terran_Marine, UT::Terran_Firebat, UT::Terran_Medic, UT::Terran_Vulture}, 20, 3, 10, 4, false});
        plans.push_back(Plan{"terran-expand", Races::Terran,
                             {{UT::Terran_Supply_Depot, 18}, {UT::Terran_Barracks, 22}, {UT::Terran_Command_Center, 28, Site::Expansion},
                              {UT::Terran_Refinery, 30, Site::Geyser}, {UT::Terran_Barracks, 32}, {UT::Terran_Academy, 36},
                              {UT::Terran_Barracks, 40}, {UT::Terran_Factory, 48}},
                             {UT::Terran_Marine, UT::Terran_Marine, UT::Terran_Medic, UT::Terran_Firebat, UT::Terran_Vulture}, 28, 3, 18, 6, false});

        // Zerg
        plans.push_back(Plan{"zerg-rush", Races::Zerg, {{UT::Zerg_Spawning_Pool, 18}}, {UT::Zerg_Zergling}, 9, 0, 6, 4, true});
        // Hydralisks need the Den, and the Den needs the Spawning Pool, so the Pool leads the
        // list. Until the Den is up, only the Zergling can be made from the unit list.
        plans.push_back(Plan{"zerg-waves", Races::Zerg,
                             {{UT::Zerg_Spawning_Pool, 22}, {UT::Zerg_Extractor, 24, Site::Geyser}, {UT::Zerg_Hatchery, 26},
                              {UT::Zerg_Hydralisk_Den, 30}},
                             {UT::Zerg_Hydralisk, UT::Zerg_Zergling, UT::Zerg_Hydralisk}, 18, 3, 10, 4, false});
        // A Sunken Colony is not placed on free ground: it grows out of a finished Creep Colony
        // and needs a Spawning Pool. Both must come earlier in the list, as they do here at 28 and
        // 24.
        plans.push_back(Plan{"zerg-expand", Races::Zerg,
                             {{UT::Zerg_Hatchery, 24, Site::Expansion}, {UT::Zerg_Spawning_Pool, 24}, {UT::Zerg_Extractor, 26, Site::Geyser},
                              {UT::Zerg_Creep_Colony, 28}, {UT::Zerg_Sunken_Colony, 28}, {UT::Zerg_Hydralisk_Den, 32},
                              {UT::Zerg_Hatchery, 40}},
                             {UT::Zerg_Zergling, UT::Zerg_Hydralisk, UT::Zerg_Hydralisk}, 24, 3, 16, 6, false});

 // Tech: the units that use the host's fuller rules.
        plans.push_back(Plan{"protoss-dark-templar", Races::Protoss,
                             {{UT::Protoss_Pylon, 14}, {UT::Protoss_Gateway, 16}, {UT::Protoss_Assimilator, 16, Site::Geyser},
                              {UT::Protoss_Cybernetics_Core, 20}, {UT::Protoss_Citadel_of_Adun, 22}, {UT::Protoss_Templar_Archives, 24},
                              {UT::Protoss_Gateway, 26}},
                             {UT::Protoss_Dark_Templar}, 16, 3, 3, 2, true});
        // The Shuttle comes from the Robotics Facility and the Reaver also needs the Support Bay,
        // so the list climbs through Gateway, Core, Facility and Bay from 18 to 32.
        plans.push_back(Plan{"protoss-reaver-drop", Races::Protoss,
                             {{UT::Protoss_Pylon, 16}, {UT::Protoss_Gateway, 18}, {UT::Protoss_Assimilator, 20, Site::Geyser},
                              {UT::Protoss_Cybernetics_Core, 24}, {UT::Protoss_Robotics_Facility, 28}, {UT::Protoss_Robotics_Support_Bay, 32},
                              {UT::Protoss_Gateway, 36}},
                             {UT::Protoss_Shuttle, UT::Protoss_Reaver, UT::Protoss_Dragoon, UT::Protoss_Zealot}, 20, 3, 5, 3, false});
        // Carriers are the only unit type here and need both a Stargate and a Fleet Beacon, so
        // nothing in the unit list can be built before the Beacon entry at 32 is finished.
        plans.push_back(Plan{"protoss-carriers", Races::Protoss,
                             {{UT::Protoss_Pylon, 16}, {UT::Protoss_Gateway, 18}, {UT::Protoss_Assimilator, 20, Site::Geyser},
                              {UT::Protoss_Cybernetics_Core, 24}, {UT::Protoss_Stargate, 28}, {UT::Protoss_Fleet_Beacon, 32},
                              {UT::Protoss_Stargate, 40}},
                             {UT::Protoss_Carrier}, 22, 3, 3, 2, true});
        // Siege tanks and both techs depend on a Machine Shop, an add-on that attaches to a
        // Factory, so each of the two Shops follows a Factory. The second false is spelled out to
        // reach the tech list by position.
        plans.push_back(Plan{"terran-siege-push", Races::Terran,
                             {{UT::Terran_Supply_Depot, 18}, {UT::Terran_Barracks, 20}, {UT::Terran_Refinery, 22, Site::Geyser},
                              {UT::Terran_Factory, 26}, {UT::Terran_Machine_Shop, 28}, {UT::Terran_Factory, 32}, {UT::Terran_Machine_Shop, 34}},
                             {UT::Terran_Siege_Tank_Tank_Mode, UT::Terran_Vulture, UT::Terran_Vulture}, 22, 3, 8, 4, false, false,
                             {TT::Tank_Siege_Mode, TT::Spider_Mines}});
        plans.push_back(Plan{"terran-bunker-rush", Races::Terran,
                             {{UT::Terran_Barracks, 16}, {UT::Terran_Barracks, 18}, {UT::Terran_Bunker, 20, Site::Forward},
                              {UT::Terran_Supply_Depot, 20}},
                             {UT::Terran_Marine}, 10, 0, 8, 2, true});
        // Barracks, Factory and Starport unlock one another in that order, so taking one out of
        // the chain would leave the unit list with nothing to train.
        plans.push_back(Plan{"terran-wraiths", Races::Terran,
                             {{UT::Terran_Supply_Depot, 18}, {UT::Terran_Barracks, 20}, {UT::Terran_Refinery, 22, Site::Geyser},
                              {UT::Terran_Factory, 26}, {UT::Terran_Starport, 30}, {UT::Terran_Starport, 36}},
                             {UT::Terran_Wraith}, 20, 3, 6, 3, false});
        // The Lair is grown from a Hatchery, not built on a new spot, and needs the Spawning Pool.
        // The Spire needs the Lair, so Mutalisks wait for the whole chain from 18 to 26.
        plans.push_back(Plan{"zerg-mutalisks", Races::Zerg,
                             {{UT::Zerg_Spawning_Pool, 18}, {UT::Zerg_Extractor, 18, Site::Geyser}, {UT::Zerg_Lair, 22},
                              {UT::Zerg_Spire, 26}, {UT::Zerg_Hatchery, 30}},
                             {UT::Zerg_Mutalisk}, 18, 3, 6, 3, false});
        // Lurkers are morphed from Hydralisks, so the unit list names the Hydralisk alone and the
        // Lurker stands in the last list. Lurker Aspect is researched at the Hydralisk Den and
        // also needs the Lair.
        plans.push_back(Plan{"zerg-lurkers", Races::Zerg,
                             {{UT::Zerg_Spawning_Pool, 18}, {UT::Zerg_Extractor, 18, Site::Geyser}, {UT::Zerg_Lair, 22},
                              {UT::Zerg_Hydralisk_Den, 24}, {UT::Zerg_Hatchery, 30}},
                             {UT::Zerg_Hydralisk}, 18, 3, 6, 3, false, false, {TT::Lurker_Aspect}, {UT::Zerg_Lurker}});
        plans.push_back(Plan{"zerg-hydralisk-timing", Races::Zerg,
                             {{UT::Zerg_Spawning_Pool, 18}, {UT::Zerg_Hatchery, 20}, {UT::Zerg_Extractor, 20, Site::Geyser},
                              {UT::Zerg_Hydralisk_Den, 24}},
                             {UT::Zerg_Zergling, UT::Zerg_Hydralisk, UT::Zerg_Hydralisk}, 16, 3, 20, 6, true});

        // The one plan for Races::Random and the only one whose second flag is true. With both
        // lists empty there is nothing in it to build or train.
        plans.push_back(Plan{"passive", Races::Random, {}, {}, 0, 0, 0, 0, false, true});

        // Protoss openings, one for each early strategy a Protoss enemy is told by.
        plans.push_back(Plan{"protoss-proxy-gateways", Races::Protoss,
                             {{UT::Protoss_Pylon, 12, Site::Forward}, {UT::Protoss_Gateway, 16, Site::Forward},
                              {UT::Protoss_Gateway, 18, Site::Forward}},
                             {UT::Protoss_Zealot}, 10, 0, 2, 2, true});
        plans.push_back(Plan{"protoss-two-gateway", Races::Protoss,
                             {{UT::Protoss_Pylon, 16}, {UT::Protoss_Gateway, 22}, {UT::Protoss_Gateway, 26},
                              {UT::Protoss_Assimilator, 26, Site::Geyser}, {UT::Protoss_Cybernetics_Core, 28}},
                             {UT::Protoss_Dragoon}, 18, 3, 6, 3, false});
        // Starts with the same four entries as protoss-waves, but the second Gateway waits until
        // 40 instead of 30.
        plans.push_back(Plan{"protoss-one-gate-core", Races::Protoss,
                             {{UT::Protoss_Pylon, 16}, {UT::Protoss_Gateway, 20}, {UT::Protoss_Assimilator, 22, Site::Geyser},
                              {UT::Protoss_Cybernetics_Core, 26}, {UT::Protoss_Gateway, 40}},
                             {UT::Protoss_Dragoon}, 20, 3, 6, 3, false});
        plans.push_back(Plan{"protoss-nexus-first", Races::Protoss,
                             {{UT::Protoss_Pylon, 16}, {UT::Protoss_Nexus, 24, Site::Expansion}, {UT::Protoss_Gateway, 26},
                              {UT::Protoss_Assimilator, 28, Site::Geyser}, {UT::Protoss_Cybernetics_Core, 30}, {UT::Protoss_Gateway, 40}},
                             {UT::Protoss_Dragoon}, 26, 3, 8, 4, false});
        // Zealots cost minerals only, so the list has no Assimilator.
        plans.push_back(Plan{"protoss-zealot-all-in", Races::Protoss,
                             {{UT::Protoss_Pylon, 16}, {UT::Protoss_Gateway, 22}, {UT::Protoss_Gateway, 26}, {UT::Protoss_Gateway, 30}},
                             {UT::Protoss_Zealot}, 16, 0, 8, 4, true});
        // Shares its first four entries with protoss-one-gate-core, then adds three Gateways at
        // 30, 32 and 34 where that plan adds one at 40.
        plans.push_back(Plan{"protoss-dragoon-all-in", Races::Protoss,
                             {{UT::Protoss_Pylon, 16}, {UT::Protoss_Gateway, 20}, {UT::Protoss_Assimilator, 22, Site::Geyser},
                              {UT::Protoss_Cybernetics_Core, 26}, {UT::Protoss_Gateway, 30}, {UT::Protoss_Gateway, 32},
                              {UT::Protoss_Gateway, 34}},
                             {UT::Protoss_Dragoon}, 20, 3, 10, 4, true});
        plans.push_back(Plan{"protoss-early-robo", Races::Protoss,
                             {{UT::Protoss_Pylon, 16}, {UT::Protoss_Gateway, 20}, {UT::Protoss_Assimilator, 22, Site::Geyser},
                              {UT::Protoss_Cybernetics_Core, 26}, {UT::Protoss_Robotics_Facility, 30}, {UT::Protoss_Gateway, 36}},
                             {UT::Protoss_Dragoon}, 20, 3, 6, 3, false});
        // Cannons need the Forge, which is why it comes even before the first Gateway. They have
        // no Site here, unlike those in protoss-expand.
        plans.push_back(Plan{"protoss-cannon-turtle", Races::Protoss,
                             {{UT::Protoss_Pylon, 16}, {UT::Protoss_Forge, 20}, {UT::Protoss_Photon_Cannon, 22},
                              {UT::Protoss_Photon_Cannon, 24}, {UT::Protoss_Gateway, 26}, {UT::Protoss_Photon_Cannon, 28},
                              {UT::Protoss_Assimilator, 30, Site::Geyser}, {UT::Protoss_Cybernetics_Core, 32}},
                             {UT::Protoss_Dragoon}, 20, 3, 12, 4, false});
        // The Cannons at EnemyMain work only within the power field of the Pylon there. That Pylon
        // and the first Cannon share the number 18, so only their order in the list puts the Pylon
        // first.
        plans.push_back(Plan{"protoss-cannon-rush", Races::Protoss,
                             {{UT::Protoss_Forge, 16}, {UT::Protoss_Pylon, 18, Site::EnemyMain}, {UT::Protoss_Photon_Cannon, 18, Site::EnemyMain},
                              {UT::Protoss_Photon_Cannon, 20, Site::EnemyMain}, {UT::Protoss_Photon_Cannon, 22, Site::EnemyMain},
                              {UT::Protoss_Gateway, 24}},
                             {UT::Protoss_Zealot}, 14, 0, 4, 2, true});
        // The false and the two empty lists before the last flag are placeholders; without them
        // the final true would land in an earlier field.
        plans.push_back(Plan{"protoss-worker-rush", Races::Protoss, {}, {}, 4, 0, 4, 0, true, false, {}, {}, true});

        // Terran openings, one for each early strategy a Terran enemy is told by.
        plans.push_back(Plan{"terran-proxy-barracks", Races::Terran,
                             {{UT::Terran_Barracks, 12, Site::Forward}, {UT::Terran_Supply_Depot, 16}, {UT::Terran_Barracks, 18, Site::Forward}},
                             {UT::Terran_Marine}, 10, 0, 3, 2, true});
        // A Command Center needs no other building first, so it can open the list.
        plans.push_back(Plan{"terran-cc-first", Races::Terran,
                             {{UT::Terran_Command_Center, 20, Site::Expansion}, {UT::Terran_Supply_Depot, 20}, {UT::Terran_Barracks, 24},
                              {UT::Terran_Refinery, 28, Site::Geyser}, {UT::Terran_Barracks, 32}, {UT::Terran_Academy, 40},
                              {UT::Terran_Factory, 44}},
                             {UT::Terran_Marine, UT::Terran_Marine, UT::Terran_Medic, UT::Terran_Vulture}, 30, 3, 16, 6, false});
        // The Machine Shop needs a Factory to attach to and comes after both. The two techs and
        // the tanks depend on it, while Vultures can be made without it.
        plans.push_back(Plan{"terran-two-factory", Races::Terran,
                             {{UT::Terran_Supply_Depot, 18}, {UT::Terran_Barracks, 20}, {UT::Terran_Refinery, 22, Site::Geyser},
                              {UT::Terran_Factory, 24}, {UT::Terran_Factory, 26}, {UT::Terran_Machine_Shop, 30}},
                             {UT::Terran_Vulture, UT::Terran_Vulture, UT::Terran_Siege_Tank_Tank_Mode}, 20, 3, 8, 4, false, false,
                             {TT::Spider_Mines, TT::Tank_Siege_Mode}});
        // Apart from name and race, these are the same values as in protoss-worker-rush.
        plans.push_back(Plan{"terran-worker-rush", Races::Terran, {}, {}, 4, 0, 4, 0, true, false, {}, {}, true});

        // Zerg openings the Zerg recognizer names that the plans above do not play.
        // A second Hatchery at home instead of the natural, few Drones, Zerglings only.
        plans.push_back(Plan{"zerg-zergling-all-in", Races::Zerg,
                             {{UT::Zerg_Spawning_Pool, 20}, {UT::Zerg_Hatchery, 22}, {UT::Zerg_Hatchery, 24}},
                             {UT::Zerg_Zergling}, 12, 0, 16, 6, true});
        // Colonies early at home, then Hydralisks.
        plans.push_back(Plan{"zerg-sunken-turtle", Races::Zerg,
                             {{UT::Zerg_Spawning_Pool, 18}, {UT::Zerg_Creep_Colony, 20}, {UT::Zerg_Creep_Colony, 20},
                              {UT::Zerg_Sunken_Colony, 22}, {UT::Zerg_Sunken_Colony, 22}, {UT::Zerg_Creep_Colony, 24},
                              {UT::Zerg_Extractor, 24, Site::Geyser}, {UT::Zerg_Hydralisk_Den, 28}, {UT::Zerg_Hatchery, 34}},
                             {UT::Zerg_Hydralisk, UT::Zerg_Zergling}, 18, 3, 14, 6, false});
        return plans;
    }
}
