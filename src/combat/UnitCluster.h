#pragma once

#include "combat/CombatSimResult.h"
#include "units/MyUnitImpl.h"

#include <BWAPI/Position.h>

#include <deque>
#include <functional>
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

    // Ground members of the leading cluster steer toward the target together: along the
    // navigation grid, off the walls, apart from each other and toward the centre. False when the
    // target has no navigation grid.
    bool flockMove(int targetX, int targetY, const std::set<std::shared_ptr<MyUnitImpl>> &members);

    // The fight without the enemy's static defence is one we can take.
    bool canContainStaticDefense(const UnitsAndTargets &unitsAndTargets, std::set<std::shared_ptr<UnitImpl>> &enemies,
                                 std::set<std::shared_ptr<MyUnitImpl>> &detectors, const CombatSimResult &simResult,
                                 int targetX, int targetY);
    // Holding our end of the result's choke is viable; records the decision in recentChokeSimResults.
    bool canContainChoke(const UnitsAndTargets &unitsAndTargets, std::set<std::shared_ptr<UnitImpl>> &enemies,
                         std::set<std::shared_ptr<MyUnitImpl>> &detectors, const CombatSimResult &simResult,
                         int targetX, int targetY);
    bool canStandGround(const UnitsAndTargets &unitsAndTargets, const CombatSimResult &simResult, bool hasActiveTarget);
    // Faces the nearest ground enemy (or the way to the target) in an arc.
    void standGround(std::set<std::shared_ptr<UnitImpl>> &enemies, int targetX, int targetY);

    // Stays just outside the reach of the enemy's static defence while shooting what is in range.
    void containStaticDefense(std::set<std::shared_ptr<UnitImpl>> &enemies, int targetX, int targetY);
    // Holds the given end of the choke: melee in a line, ranged behind, attacking what comes through.
    void containChoke(const Choke &choke, const UnitsAndTargets &unitsAndTargets, BWAPI::Position end);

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

// On a narrow choke, in an enclosed area or in a passage narrower than 4 tiles.
bool isInNarrowPlace(const MyUnitImpl &unit);
bool anyStaticGroundDefense(const std::set<std::shared_ptr<UnitImpl>> &enemies);
// Reads a simulation of holding a choke; `factor` (start it at 1.0) is the threshold factor used.
bool isChokeFightFavourable(const CombatSimResult &result, const UnitCluster &cluster, double &factor);
// The simulation without the static defence says containing it is safe.
bool isStaticDefenseContainable(const CombatSimResult &result);
// Whether holding the choke stays or becomes the plan in the current regrouping mode, given this
// frame's decision (already the newest entry of `history`) and the simulated count of our units.
bool chokeContainVerdict(UnitCluster::SubActivity current, bool decision, const SimResultHistory &history,
                         int myUnitCount);

// The regrouping mode that follows `current`. The tests are asked in order and only as far as
// needed, because they run simulations and record their decisions.
struct RegroupTests
{
    std::function<bool()> anyStaticDefense;
    std::function<bool()> canContainStaticDefense;
    std::function<bool()> canContainChoke;
    std::function<bool()> canStandGround;
};
UnitCluster::SubActivity nextSubActivity(UnitCluster::SubActivity current, const RegroupTests &tests);

// How hard flocking units keep apart: wider and stronger against splash damage.
struct FlockSeparation
{
    double factor;
    double weight;
};
FlockSeparation flockSeparation(int enemySplashRadius);

// Whether a member holding a choke attacks its target now.
bool shouldAttackAtChoke(const std::pair<std::shared_ptr<MyUnitImpl>, std::shared_ptr<UnitImpl>> &unitAndTarget,
                         const Choke &choke, bool contact, bool engaged);
