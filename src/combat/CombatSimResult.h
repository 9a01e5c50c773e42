#pragma once

class Choke;

// The outcome of one combat simulation of a cluster against the enemies it faces.
struct CombatSimResult
{
    int frame = 0;          // module frame of the simulation
    int myUnitCount = 0;    // our units that took part
    int enemyUnitCount = 0; // enemy units that took part
    int myValueBefore = 0;
    int enemyValueBefore = 0;
    int myValueAfter = 0;
    int enemyValueAfter = 0;
    // An undetected enemy took part while no detector of the squad was near the vanguard.
    bool enemyHasUndetected = false;
    const Choke *choke = nullptr; // the choke of a through-choke run; null in open ground
    // Written by the squad's attack decision before the result is stored.
    double thresholdFactor = -1.0;
    double aggression = -1.0;
};
