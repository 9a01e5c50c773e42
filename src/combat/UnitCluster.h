#pragma once

#include "combat/CombatSimResult.h"
#include "units/MyUnitImpl.h"

#include <BWAPI/Position.h>

#include <deque>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class Choke;
class UnitImpl;

// A simulation result with the decision taken on it (true: attack, or containing the choke is viable).
using SimResultHistory = std::deque<std::pair<CombatSimResult, bool>>;

// Units of one squad standing close enough together to act as one: a shared centre, a leading unit
// (the vanguard), an activity and the record of the simulations recently run for them.
class UnitCluster
{
public:
    enum class Activity
    {
        Moving = 0,
        Attacking = 1,
        Regrouping = 2
    };

    // How a regrouping cluster holds back.
    enum class SubActivity
    {
        None = 0,
        ContainStaticDefense = 1,
        ContainChoke = 2,
        StandGround = 3,
        Flee = 4
    };

    explicit UnitCluster(const std::shared_ptr<MyUnitImpl> &unit);
    virtual ~UnitCluster() = default;

    // Moves the cluster toward the position.
    virtual void move(int targetX, int targetY);
    // Holds back from the enemies instead of attacking.
    virtual void regroup(const UnitsAndTargets &unitsAndTargets, std::set<std::shared_ptr<UnitImpl>> &enemies,
                         std::set<std::shared_ptr<MyUnitImpl>> &detectors, const CombatSimResult &simResult,
                         int targetX, int targetY, bool hasActiveTarget);
    // Attack orders for the members.
    virtual void attack(const UnitsAndTargets &unitsAndTargets, int targetX, int targetY);

    // Adding a member keeps the centre and area up to date; radius, line radius and the vanguard
    // wait for the next updatePositions.
    void addUnit(const std::shared_ptr<MyUnitImpl> &unit);
    // Returns the iterator after the removed member. Removing the vanguard recomputes everything.
    std::set<std::shared_ptr<MyUnitImpl>>::iterator removeUnit(std::set<std::shared_ptr<MyUnitImpl>>::iterator it,
                                                               int targetX, int targetY);
    void absorbCluster(const UnitCluster &other);
    // Drops members whose game unit is gone, then recomputes the geometry and the vanguard against
    // the target.
    void updatePositions(int targetX, int targetY);

    // One target (or none) per member; drops from `enemies` the ground units too far off the
    // vanguard's way to the target.
    UnitsAndTargets selectTargets(std::set<std::shared_ptr<UnitImpl>> &enemies, bool inRangeOnly, int targetX,
                                  int targetY);
    // Ground members form a ring `distance` from (x, y) while flyers follow the vanguard; false when
    // no arc can be formed here.
    bool formArc(int distance, int x, int y);

    CombatSimResult runCombatSim(int targetX, int targetY, const UnitsAndTargets &unitsAndTargets,
                                 std::set<std::shared_ptr<UnitImpl>> &enemies,
                                 std::set<std::shared_ptr<MyUnitImpl>> &detectors, bool oursAttack,
                                 const Choke *choke);

    // Appends to recentSimResults; a gap of a frame empties the history first.
    void addSimResult(const CombatSimResult &result, bool decision);

    // A new activity resets the sub-activity and stamps the change; the same one changes nothing.
    void setActivity(Activity newActivity);

    BWAPI::Position center;
    std::shared_ptr<MyUnitImpl> vanguard;
    std::set<std::shared_ptr<MyUnitImpl>> units;
    int vanguardDistToTarget = -1;
    int vanguardDistToMain = 0;
    double percentToEnemyMain = 0.0;
    int radius = 16;
    int lineRadius = 16;
    int enemySplashRadius = 0;
    Activity activity = Activity::Moving;
    SubActivity subActivity = SubActivity::None;
    int lastActivityChange = 0;
    SimResultHistory recentSimResults;
    SimResultHistory recentChokeSimResults;
    bool isVanguardCluster = false;
    int area = 0;
};

// Counts the decisions among the newest `window` entries; returns how many of them in a row,
// starting with the newest, share the newest decision.
int countRecentSimDecisions(const SimResultHistory &history, int &attack, int &other, int window);

// Footprint area of the unit's type in square pixels.
int footprintArea(BWAPI::UnitType type);
