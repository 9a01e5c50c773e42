#pragma once

#include <set>
#include <vector>

class Base;
class Choke;

// Per player: its bases, its main and natural with their chokes, and ranked expansion candidates.
struct PlayerBases
{
    Base *main = nullptr;          // never cleared once known
    Base *natural = nullptr;
    Choke *mainChoke = nullptr;
    Choke *naturalChoke = nullptr;
    Base *currentMain = nullptr;   // main while owned, else the oldest owned non-island base
    std::set<Base *> ownedBases;
    std::vector<Base *> groundExpansions;
    std::vector<Base *> islandExpansions;
};

// One per base at a start location.
struct StartLocation
{
    Base *main = nullptr;
    Base *natural = nullptr;
    Choke *mainChoke = nullptr;
    Choke *naturalChoke = nullptr;
};
