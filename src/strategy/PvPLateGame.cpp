// The PvP late game: High Templar with Psionic Storm and Reavers on top of the Gateway army, the
// Archons from spent Templar, and the "HTPIPE" lines that show how the line is coming along.
#include "strategy/PvP.h"

#include "shell/Config.h"
#include "shell/DataFiles.h"
#include "shell/FrameCounter.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>

#include <algorithm>
#include <vector>

namespace UT = BWAPI::UnitTypes;

// Shared log state that outlives each call: writeDiagnostics reads and updates it to decide which
// lines are due. A negative armedFrame means that no ARMED line has been written yet.
PvP::LateGameLog PvP::lateGameLog;

namespace
{
    int incomplete(BWAPI::UnitType type) { return Units::countAll(type) - Units::countCompleted(type); }

    void log(const std::string &tag, const std::string &details)
    {
        DataFiles::appendLine("kestrimbard_htpipe", "HTPIPE " + tag + " frame=" + std::to_string(currentFrame) + " " + details);
    }

    void addGoal(PrioritizedProductionGoals &goals, int key, const char *label, BWAPI::UnitType type, int count)
    {
        goals[key].emplace_back(std::in_place_type<UnitProductionGoal>, label, type, count, 1);
    }

    void addUpgradeGoal(PrioritizedProductionGoals &goals, int key, const char *label, UpgradeOrTechType type)
    {
        goals[key].emplace_back(UpgradeProductionGoal{label, type, 1, 1, 0});
    }

    // Writes the ARMED line on the first call, then a TICK line when the shortfall changes or 1000
    // frames have passed since the last one. htHave is the caller's weighted count, not the real
    // number of Templar.
    void writeDiagnostics(int htHave)
    {
        const int htTarget = Config::settings.pvpLategame.htTarget;
        const int completed = Units::countCompleted(UT::Protoss_High_Templar);
        const int inProduction = incomplete(UT::Protoss_High_Templar);
        auto &state = PvP::lateGameLog;
        if (state.armedFrame < 0)
        {
            state.armedFrame = currentFrame;
            log("ARMED", "htCompleted=" + std::to_string(completed) + " htIncomplete=" + std::to_string(inProduction) +
                             " htTarget=" + std::to_string(htTarget));
        }
        // The same shortfall as the goal in lateGameGoals, except that a surplus shows as 0: a
        // target of 4 with htHave 5 gives 0, not -1.
        const int goalCount = std::max(htTarget - htHave, 0);
        if (goalCount == state.lastTickGoalCount && currentFrame - state.lastTickFrame < 1000) return;
        state.lastTickFrame = currentFrame;
        state.lastTickGoalCount = goalCount;
        const BWAPI::Player self = BWAPI::BroodwarPtr->self();
        log("TICK", "htCompleted=" + std::to_string(completed) + " htIncomplete=" + std::to_string(inProduction) +
                        " goalCount=" + std::to_string(goalCount) + " zealot=" + std::to_string(Units::countAll(UT::Protoss_Zealot)) +
                        " dragoon=" + std::to_string(Units::countAll(UT::Protoss_Dragoon)) +
                        " archives=" + std::to_string(Units::countAll(UT::Protoss_Templar_Archives)) +
                        " citadel=" + std::to_string(Units::countAll(UT::Protoss_Citadel_of_Adun)) +
                        " gateways=" + std::to_string(Units::countAll(UT::Protoss_Gateway)) +
                        " gas=" + std::to_string(self->gas()) + " mineral=" + std::to_string(self->minerals()));
    }
}

void PvP::lateGameGoals(PrioritizedProductionGoals &goals)
{
    const auto &settings = Config::settings.pvpLategame;
    if (!settings.enabled || currentFrame < settings.transitionFrame) return;
    const BWAPI::Player self = BWAPI::BroodwarPtr->self();

    // A Templar in production counts twice, so the goal does not ask again for one on its way.
    const int htHave = Units::countCompleted(UT::Protoss_High_Templar) + 2 * incomplete(UT::Protoss_High_Templar);
    // With a target of 4, one Templar completed and one in production, htHave is 3 and the goal
    // asks for 1. When the second one completes, htHave falls to 2 and the goal asks for 2.
    if (Config::settings.stormCast.enabled && htHave < settings.htTarget)
        addGoal(goals, 80, "SE-late", UT::Protoss_High_Templar, settings.htTarget - htHave);
    // Runs even when storm casting is off, so a shortfall in the log does not prove that a goal
    // was added.
    writeDiagnostics(htHave);

    const bool archives = Units::countAll(UT::Protoss_Templar_Archives) > 0;
    const BWAPI::TechType storm = BWAPI::TechTypes::Psionic_Storm;
    // Storm waits until at least one Templar exists or is in production, and is asked for only
    // while it is neither researched nor under way.
    if (archives && htHave > 0 && !self->hasResearched(storm) && !self->isResearching(storm))
        addUpgradeGoal(goals, 80, "SE-late", {BWAPI::UpgradeTypes::None, storm});

    if (Units::countAll(UT::Protoss_Robotics_Facility) > 0)
    {
        // Weighted like the Templar: with a target of 2, one Reaver in production fills the goal,
        // and when it completes the goal asks for one more.
        const int reaverHave = Units::countCompleted(UT::Protoss_Reaver) + 2 * incomplete(UT::Protoss_Reaver);
        if (reaverHave < settings.reaverTarget)
            addGoal(goals, 100, "SE-late", UT::Protoss_Reaver, settings.reaverTarget - reaverHave);
    }

    const BWAPI::UpgradeType amulet = BWAPI::UpgradeTypes::Khaydarin_Amulet;
    if (Config::settings.stormAmulet.enabled && archives && self->getUpgradeLevel(amulet) == 0 && !self->isUpgrading(amulet))
        addUpgradeGoal(goals, 80, "SE-storm", {amulet, BWAPI::TechTypes::None});

    // Until Storm is researched, Templar low on energy stay unmerged, as they can still use it
    // later.
    if (Config::settings.archonMerge.enabled && self->hasResearched(storm)) mergeArchons();
}

// Merges at most one pair per call, so further pairs wait for later calls.
void PvP::mergeArchons()
{
    std::vector<MyUnitImpl *> spent;
    for (const auto &unit : Units::myUnits)
        if (unit->type == UT::Protoss_High_Templar && unit->completed && unit->energy < 25) spent.push_back(unit.get());
    if (spent.size() < 2) return;
    // The size check above keeps these indexes from wrapping below zero. With three spent Templar,
    // indexes 2 and 1 merge and index 0 waits.
    MyUnitImpl *caster = spent[spent.size() - 1];
    const MyUnitImpl *partner = spent[spent.size() - 2];
    caster->useTechOn(BWAPI::TechTypes::Archon_Warp, partner->gameUnit);
}
