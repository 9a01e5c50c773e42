#pragma once

#include <BWAPI/Race.h>
#include <BWAPI/TechType.h>
#include <BWAPI/UnitType.h>

#include <string>
#include <vector>

namespace host::opponents
{
    enum class Site
    {
        Home,      // near the main depot
        Front,     // towards the middle of the map, to defend
        Expansion, // a depot at the nearest free base
        Geyser,    // a refinery on the home geyser
        Forward,   // two thirds of the way to the nearest enemy start location, to attack from
        EnemyMain, // inside the nearest enemy start location's base, for a cannon rush
    };

    // One building of a build order: placed once supply used reaches `supply` (half-supply units, as
    // the game counts them).
    struct Step
    {
        BWAPI::UnitType type;
        int supply = 0;
        Site site = Site::Home;
    };

    // What a scripted opponent builds and how it fights.
    struct Plan
    {
        std::string name;
        BWAPI::Race race;
        std::vector<Step> build;
        std::vector<BWAPI::UnitType> army; // trained in turn by every producer
        int workerCap = 0;
        int gasWorkers = 0;
        int firstWave = 0;   // army size that launches the first attack
        int waveGrowth = 0;  // each later wave waits for this many more
        bool reinforce = false; // new units join an attack under way
        bool passive = false;   // only mines
        std::vector<BWAPI::TechType> research; // researched in turn once their building stands
        std::vector<BWAPI::UnitType> morphs;   // army units morphed from others (a Lurker from a Hydralisk)
        bool workerRush = false;                // the workers are the army
    };

    std::vector<Plan> allPlans();
}
