#pragma once

#include <BWAPI/Forward.h>
#include <BWAPI/Position.h>
#include <BWAPI/UnitType.h>
#include <BWAPI/WeaponType.h>

#include <memory>
#include <vector>

struct PlayerGrids;
class UnitImpl;

// Damage on its way to a unit: a bullet in flight, or an attack one of our units has just started.
struct UpcomingAttack
{
    std::shared_ptr<UnitImpl> attacker; // null for a bullet without a known source
    BWAPI::Bullet bullet = nullptr;     // null for an attack announced by one of our units
    int bulletId = -1;
    int expiryFrame = 2147483647; // bullet entries end with their bullet
    int damage = 0;
};

// The cached state of one unit, own or enemy, as the module last knew it. Kept after the unit
// goes out of sight; it estimates where the unit went, where it will be over the command latency
// and how much damage is already on its way to it. A unit stands in its owner's grids exactly
// while it is present at its position, neither in production nor carried, and not a lifted
// building.
class UnitImpl : public std::enable_shared_from_this<UnitImpl>
{
public:
    explicit UnitImpl(BWAPI::Unit unit);
    virtual ~UnitImpl() = default;
    // Refresh from the unit the game shows.
    virtual void update(BWAPI::Unit unit);
    virtual bool isBeingManufacturedOrCarried() const { return false; }

    // First update after construction, then enter the grids; called once by the registry.
    void initialize();
    // Refresh of an enemy unit the game does not show this frame.
    void updateNotVisible();
    // Follows a unit that fell back out of sight from our attack; true when it is taken to have moved.
    bool updateLastPosition();

    void predictPositions();
    // Where the unit is predicted to be `frames` frames ahead; the current position for 0 or less and
    // the farthest prediction beyond the list.
    BWAPI::Position predictedPosition(int frames) const;
    void addUpcomingAttack(const std::shared_ptr<UnitImpl> &attacker, int delay, int damage);

    bool exists() const;
    // Whether the cached state stands in the owner's grids, and entering or leaving them with it
    // (also for the registry when a unit is removed).
    bool inGrids() const;
    void enterGrids();
    void leaveGrids();
    BWAPI::TilePosition getTilePosition() const;
    // Direction in the game's 256 steps (-128..127), and speed x 256; both cached for the frame.
    int heading();
    int speed();

    bool isSiegedTankWithNarrowChokeBetween(const std::shared_ptr<UnitImpl> &target) const;
    bool canAttack(const std::shared_ptr<UnitImpl> &target) const;
    bool isStaticGroundDefense() const;
    bool isTransport() const;
    bool canBeInvisible() const;
    int range(const std::shared_ptr<UnitImpl> &target) const;
    BWAPI::WeaponType groundWeapon() const;

    // Range checks against the other unit placed at `at` (its own position when `at` is not valid).
    bool isInOurWeaponRange(const std::shared_ptr<UnitImpl> &target, BWAPI::Position at = BWAPI::Positions::Invalid,
                            int buffer = 0) const;
    bool isInEnemyWeaponRange(const std::shared_ptr<UnitImpl> &other, BWAPI::Position at = BWAPI::Positions::Invalid,
                              int buffer = 0) const;
    int getDistanceToPosition(int x, int y) const;
    int getDistance(const std::shared_ptr<UnitImpl> &target, BWAPI::Position at = BWAPI::Positions::Invalid) const;
    // Where we meet the moving target; Invalid when there is no meeting point.
    BWAPI::Position intercept(const std::shared_ptr<UnitImpl> &target) const;

    BWAPI::Unit gameUnit;
    BWAPI::Player owner;
    int tileX;
    int tileY;
    BWAPI::TilePosition buildTile;
    int targetDistanceScratch = -1;
    int lastCommandFrame = -1;
    int lastSeenFrame;
    int lastAttackStartFrame = -1;
    BWAPI::UnitType type;
    int id;
    BWAPI::Position position;
    bool presentAtPosition = true;
    bool positionTileVisible = true;
    double angle;
    bool manufacturedOrCarried = false;
    int lastMoveFrame;
    int lostVanguardDistance = 0;
    BWAPI::Position estimatedPosition;
    bool estimatedPositionValid = true;
    std::vector<BWAPI::Position> predictedPositions;
    bool predictedThisFrame = false;
    int headingCache = 0;
    bool headingCached = false;
    int speedCache = 0;
    bool speedCached = false;
    int hitPoints;
    int shields;
    int predictedHitPoints;
    int predictedShields;
    int lastHealFrame = -1;
    int lastDamagedFrame = -1;
    bool completed;
    int estimatedCompletionFrame = -1;
    bool flying;
    int cooldownUntil;
    int stimUntil;
    bool undetected;
    bool disabled;
    bool burrowed;
    int burrowingSeenFrame; // -1 when not seen burrowing at the last visible update
    std::vector<UpcomingAttack> upcomingAttacks;
    int orderTimerEstimate = -1;
    std::shared_ptr<UnitImpl> currentTarget;

private:
    // What one refresh reads of the game's unit, each asked once: the refresh looks at most of
    // these several times, and every question to the game costs a call through its interface.
    struct Reading
    {
        BWAPI::Player owner;
        BWAPI::UnitType type;
        BWAPI::Position position;
        bool completed;
        bool burrowed;
        bool disabled;
        bool flying;
        bool carried;
    };
    int rangeAgainst(bool flyingTarget) const;
    void updateGrids(BWAPI::Unit unit, const Reading &now);
    void updateAttacks(int cooldown, int stimTimer);
    void updatePredictedDamage();
};

// Burrowed, cloaked or permanently cloaked, and not detected.
bool isUndetected(BWAPI::Unit unit);
// Completion estimate of an incomplete building; -1 for units and completed buildings. A value
// once set is kept.
void estimateCompletionFrame(BWAPI::Unit unit, int &frame);
