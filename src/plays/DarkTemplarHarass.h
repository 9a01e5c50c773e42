#pragma once

#include "plays/PlayItem.h"

#include <functional>
#include <set>
#include <vector>

class Base;
class UnitImpl;

// Sends Dark Templar into enemy bases that cannot see them. Each Templar picks a base with no
// detection on its way, walks there and kills workers, buildings it can finish before they complete
// and production buildings, keeping away from Observers and Photon Cannons. No squad: the play
// orders every Templar itself, afresh each frame.
class DarkTemplarHarass : public PlayItem
{
public:
    using TargetFilter = std::function<bool(const MyUnitImpl &templar, const std::shared_ptr<UnitImpl> &target)>;

    DarkTemplarHarass() : PlayItem("DarkTemplarHarass") {}

    void addUnit(const std::shared_ptr<MyUnitImpl> &unit) override;
    void removeUnit(const std::shared_ptr<MyUnitImpl> &unit) override;
    void update() override;
    void disband(const UnitCallback &releaseCallback, const UnitCallback &moveCallback) override;

    // No narrow choke on the ground way between the points is detected by the enemy.
    static bool isSafePath(BWAPI::Position from, BWAPI::Position to);
    // The enemy base the Templar should harass, or null.
    static Base *chooseHarassBase(const MyUnitImpl &templar);
    // The nearest unit of the set the Templar can kill unseen, preferring units not running away.
    static std::shared_ptr<UnitImpl> findHarassTarget(const MyUnitImpl &templar,
                                                      const std::vector<std::shared_ptr<UnitImpl>> &candidates,
                                                      int maxDistance, const TargetFilter &filter = {});
    static bool killableBeforeCompletion(const MyUnitImpl &templar, const std::shared_ptr<UnitImpl> &target);
    static bool isCompletedTarget(const MyUnitImpl &templar, const std::shared_ptr<UnitImpl> &target);

    std::set<std::shared_ptr<MyUnitImpl>> units;

private:
    void executeUnit(const std::shared_ptr<MyUnitImpl> &templar);
    void moveToBase(const std::shared_ptr<MyUnitImpl> &templar, Base *base);
};
