#pragma once

#include <BWAPI/BulletType.h>
#include <BWAPI/Order.h>
#include <BWAPI/Position.h>
#include <BWAPI/TechType.h>
#include <BWAPI/UnitCommandType.h>
#include <BWAPI/UnitType.h>
#include <BWAPI/UpgradeType.h>

#include <vector>

namespace host
{
    struct HostUnit;

    // A command as the host keeps it: unit pointers are host units, not any player's view.
    struct HostCommand
    {
        BWAPI::UnitCommandType type{BWAPI::UnitCommandTypes::Enum::None};
        HostUnit *target = nullptr;
        int x = BWAPI::Positions::None.x; // pixels, or tiles for Build, Land and Place_COP
        int y = BWAPI::Positions::None.y;
        int extra = 0;                    // unit type, tech or upgrade id
    };

    // The whole state of one unit. The scenario interface and the game's frame step write these
    // fields directly; every player's view reads them. A unit is never removed from the game:
    // after death `alive` is false and the views answer exists() == false.
    struct HostUnit
    {
        explicit HostUnit(int id_) : id(id_) {}

        const int id;
        bool alive = true;
        int owner = 0; // player index; the neutral player is HostGame::neutralPlayer()

        // Identity and placement
        BWAPI::UnitType type;
        BWAPI::Position position;  // centre, pixels
        double angle = 0.0;        // radians
        double velocityX = 0.0;
        double velocityY = 0.0;
        BWAPI::UnitType initialType;
        BWAPI::Position initialPosition = BWAPI::Positions::Unknown;
        int initialResources = 0;
        bool presentAtStart = false; // a static neutral of the map: initial data always known
        int resources = 0;

        // Health and timers
        int hitPoints = 0;
        int shields = 0;
        int energy = 0;
        int groundWeaponCooldown = 0;
        int airWeaponCooldown = 0;
        int spellCooldown = 0;
        int stasisTimer = 0;
        int lockdownTimer = 0;
        int stimTimer = 0;
        int irradiateTimer = 0;
        int plagueTimer = 0;
        int ensnareTimer = 0;
        int maelstromTimer = 0;
        int defenseMatrixTimer = 0;
        int defenseMatrixPoints = 0;
        int orderTimer = 0;
        int interceptorCount = 0;
        int scarabCount = 0;
        int spiderMineCount = 0;

        // Production
        bool completed = true;
        int remainingBuildTime = 0;
        BWAPI::TechType tech;       // in research
        BWAPI::UpgradeType upgrade; // in upgrade
        int remainingResearchTime = 0;
        int remainingUpgradeTime = 0;
        std::vector<BWAPI::UnitType> trainingQueue; // front is in training
        int remainingTrainTime = 0;
        HostUnit *buildUnit = nullptr; // what this unit builds or trains, or who builds it
        BWAPI::UnitType buildType;     // the type being built or morphed into
        HostUnit *addon = nullptr;

        // Orders
        BWAPI::Order order;
        HostUnit *orderTarget = nullptr;
        BWAPI::Position orderTargetPosition = BWAPI::Positions::None;
        BWAPI::Order secondaryOrder;
        HostUnit *target = nullptr;
        BWAPI::Position targetPosition = BWAPI::Positions::None;
        BWAPI::Position rallyPosition = BWAPI::Positions::None;
        HostUnit *rallyUnit = nullptr;
        HostCommand lastCommand;
        int lastCommandFrame = 0;
        int lastAttackingPlayer = -1;

        // Transport and carrier
        HostUnit *transport = nullptr;
        std::vector<HostUnit *> loadedUnits;
        HostUnit *carrier = nullptr;
        std::vector<HostUnit *> interceptors;

        // Status
        bool accelerating = false;
        bool attacking = false;
        bool attackFrame = false;
        bool beingGathered = false;
        bool beingHealed = false;
        bool blind = false;
        bool braking = false;
        bool burrowed = false;
        bool carryingGas = false;
        bool carryingMinerals = false;
        bool cloaked = false;
        bool constructing = false;
        bool detected = false; // revealed by an enemy detector (matters only when cloaked or burrowed)
        bool gatheringGas = false;
        bool gatheringMinerals = false;
        bool hallucination = false;
        bool interruptible = true;
        bool lifted = false;
        bool morphing = false;
        bool moving = false;
        bool parasited = false;
        bool stuck = false;
        bool underAttack = false;
        bool underDarkSwarm = false;
        bool underDisruptionWeb = false;
        bool underStorm = false;

        // Derived facts
        BWAPI::TilePosition tilePosition() const; // top-left tile of the footprint
        bool isResearching() const { return tech != BWAPI::TechType(); }
        bool isUpgrading() const { return upgrade != BWAPI::UpgradeType(); }
        bool isTraining() const { return !trainingQueue.empty(); }
        // Off the map inside a transport, or inside the producer that trains it.
        bool isLoaded() const { return transport != nullptr; }
        // A unit in training is held by its producer (`transport`, with `buildUnit` both ways) until
        // it is done; carried units are always complete.
        bool inTraining() const { return transport != nullptr && !completed; }
        HostUnit *trainee() const { return buildUnit && buildUnit->inTraining() && buildUnit->transport == this ? buildUnit : nullptr; }
    };

    // A bullet or spell effect. Like units, bullets are never removed: `alive` becomes false.
    struct HostBullet
    {
        explicit HostBullet(int id_) : id(id_) {}

        const int id;
        bool alive = true;
        int owner = -1; // player index, -1 for none
        BWAPI::BulletType type;
        HostUnit *source = nullptr;
        HostUnit *target = nullptr;
        BWAPI::Position position;
        BWAPI::Position targetPosition = BWAPI::Positions::None;
        double angle = 0.0;
        double velocityX = 0.0;
        double velocityY = 0.0;
        int removeTimer = 0;
    };
}
