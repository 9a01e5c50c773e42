#pragma once

// One unit as the combat simulation sees it: a plain record copied from the unit's cached state.
// Health and shields are in 1/256 of a hit point; positions, ranges and distances in pixels.
struct SimUnit
{
    int x = 0;
    int y = 0;
    int cell = 0;       // occupancy cell of (x, y)
    int cellLabel = 0;  // the battle's choke label of that cell, kept with it
    int cellWeight = 0; // what the unit adds to its cell: 0 for a flyer
    int sizeWeight = 0; // what it adds instead when placed inside a choke
    int side = 0;       // 1 or 2
    int moveX = 0;      // where it walks when it has no target
    int moveY = 0;
    int moveCell = 0;
    int health = 0;
    int maxHealth = 0;
    int armor = 0;
    int shields = 0;
    int maxShields = 0;
    float speed = 0.0f; // pixels per frame
    float speedSquared = 0.0f;
    bool flying = false;
    int groundHeight = 0;
    int groundDamage = 0;
    int groundCooldown = 0;
    int groundMaxRange = 0;
    int groundMinRange = 0;
    int groundMaxRangeSquared = 0;
    int groundMinRangeSquared = 0;
    int groundDamageType = 0;
    int airDamage = 0;
    int airCooldown = 0;
    int airMaxRange = 0;
    int airMaxRangeSquared = 0;
    int airMinRangeSquared = 0;
    int airDamageType = 0;
    int unitType = 0;
    int unitSize = 0;
    bool organic = false;
    bool healedThisFrame = false;
    int cooldown = 0;         // frames until the next attack
    bool untargetable = false; // the other side never picks it
    int unitId = 0;
    int targetId = 0;          // preferred target's unit id, 0 for none
    int quietTurns = 0;        // a Spider Mine's coming turns in which no enemy can come near it
    // Where the unit's last simulated turn left it; a unit placed or moved since then differs.
    int settledX = -2147483647 - 1;
    int settledY = -2147483647 - 1;
    bool operator==(const SimUnit &) const = default;
};
