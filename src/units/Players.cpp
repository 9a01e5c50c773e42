/*
 * Holds the grids and upgrade tracker of each player, both created on first request, and answers
 * damage, armor and supply questions from them. A player's grids share the tracker stored here, so
 * an upgrade recorded through either is seen by both. update passes each tracker its player's
 * grids, and reset drops everything, which invalidates references handed out before.
 */
#include "units/Players.h"

#include "shell/FrameCounter.h"
#include "strategy/OpponentEconomicModel.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>
#include <BWAPI/DamageType.h>
#include <BWAPI/Player.h>
#include <BWAPI/UnitSizeType.h>

#include <algorithm>
#include <map>

namespace Players
{
    namespace
    {
        using namespace BWAPI;

        std::map<Player, PlayerGrids> grids;
        std::map<Player, std::shared_ptr<UpgradeTracker>> trackers;

        // The last answer of ourSupplyUsed and the frame it holds for: a new game frame or module
        // frame asks the game again.
        struct SupplyAnswer
        {
            Player self = nullptr;
            int gameFrame = -1;
            int moduleFrame = -1;
            int used = 0;
        };
        SupplyAnswer supplyAnswer;
    }

    void reset()
    {
        grids.clear();
        trackers.clear();
        supplyAnswer = {};
    }

    int ourSupplyUsed()
    {
        const Player self = BroodwarPtr->self();
        // Without a self player the stored answer is left untouched.
        if (!self) return 0;
        const int gameFrame = BroodwarPtr->getFrameCount();
        if (supplyAnswer.self != self || supplyAnswer.gameFrame != gameFrame || supplyAnswer.moduleFrame != currentFrame)
            supplyAnswer = {self, gameFrame, currentFrame, self->supplyUsed(self->getRace())};
        return supplyAnswer.used;
    }

    void update()
    {
        // get may create grids during this loop, but the player's tracker already exists, so the
        // map being walked gains no entry.
        for (auto &[player, tracker] : trackers) tracker->update(get(player));
    }

    PlayerGrids &get(Player player)
    {
        auto it = grids.find(player);
        if (it != grids.end()) return it->second;

        // References into a std::map survive later insertions, so callers may keep this one until
        // reset. The sizes below come from the game, so a map must be loaded by the first call.
        PlayerGrids &created = grids[player];
        created.tracker = upgradeTracker(player);
        created.margin = player == BroodwarPtr->self() ? -16 : 48;
        const int width = BroodwarPtr->mapWidth();
        const int height = BroodwarPtr->mapHeight();
        for (RangeGrid *grid : {&created.groundOccupancy, &created.groundThreat, &created.staticGroundThreat,
                                &created.airThreat, &created.detection, &created.siegeTankVicinity})
            grid->resize(width, height);
        return created;
    }

    std::shared_ptr<UpgradeTracker> &upgradeTracker(Player player)
    {
        auto &tracker = trackers[player];
        if (!tracker) tracker = std::make_shared<UpgradeTracker>(player);
        return tracker;
    }

    int armor(Player player, UnitType type) { return upgradeTracker(player)->unitArmor(type); }

    int damage(Player attacker, Player target, UnitType attackerType, UnitType targetType, WeaponType weapon)
    {
        const bool air = targetType.isFlyer();
        if (weapon == WeaponTypes::None) weapon = air ? attackerType.airWeapon() : attackerType.groundWeapon();
        if (weapon == WeaponTypes::None) return 0;

        const int hits = air ? attackerType.maxAirHits() : attackerType.maxGroundHits();
        // Armor comes off each hit before the size reduction: 2 hits of 10 against armor 1 give
        // 18, which concussive damage cuts to 4 on a Large target.
        int x = hits * (upgradeTracker(attacker)->weaponDamage(weapon) - armor(target, targetType));
        const UnitSizeType size = targetType.size();
        if (weapon.damageType() == DamageTypes::Concussive)
        {
            if (size == UnitSizeTypes::Large) x /= 4;
            else if (size == UnitSizeTypes::Medium) x /= 2;
        }
        else if (weapon.damageType() == DamageTypes::Explosive)
        {
            // Multiplying first keeps the integer division from losing the value: 18 * 3 / 4 is
            // 13.
            if (size == UnitSizeTypes::Small) x /= 2;
            else if (size == UnitSizeTypes::Medium) x = x * 3 / 4;
        }
        // The cap comes after the size reduction, so an explosive 200 gives 128 on Medium but 100
        // on Small.
        return std::min(x, 128);
    }

    void setResearched(Player player, TechType tech)
    {
        upgradeTracker(player)->setResearched(tech);
        if (player != BroodwarPtr->enemy() || !OpponentEconomicModel::isActive()) return;
        // The event carries the start frame, taking the research as finished now: seen at frame
        // 10000 with a research time of 1200, it is entered as 8800.
        OpponentEconomicModel::researchEvents.push_back(
            {UpgradeOrTechType{UpgradeTypes::None, tech}, currentFrame - tech.researchTime()});
        OpponentEconomicModel::dirty = true;
    }
}
