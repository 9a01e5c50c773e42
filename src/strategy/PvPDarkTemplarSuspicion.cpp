#include "strategy/PvP.h"

#include "shell/Config.h"
#include "shell/DataFiles.h"
#include "shell/FrameCounter.h"
#include "strategy/EnemySightings.h"
#include "units/Players.h"
#include "units/UpgradeTracker.h"

#include <BWAPI/Game.h>

#include <string>

namespace
{
    namespace UT = BWAPI::UnitTypes;
    using namespace EnemySightings;

    enum SuspicionMode
    {
        Off = 0,
        Record = 1,
        On = 2
    };

    int enemySingularityChargeLevel()
    {
        const BWAPI::Player enemy = BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->enemy() : nullptr;
        if (!enemy) return 0;
        const auto &tracker = Players::upgradeTracker(enemy);
        return tracker ? tracker->upgradeLevel(BWAPI::UpgradeTypes::Singularity_Charge) : 0;
    }
}

bool PvP::darkTemplarSuspicionHolds()
{
    const auto &t = recognizerThresholds();
    if (!sighted(UT::Protoss_Cybernetics_Core)) return false;
    const int coreStart = startOf(UT::Protoss_Cybernetics_Core, 1);
    // A Core that long up with no Dragoon range and no Robotics Facility is saving for Dark Templar.
    return coreStart > 0 && currentFrame >= coreStart + t.dtSuspectCoreAgeBy && currentFrame <= t.dtSuspectWindow &&
           enemySingularityChargeLevel() == 0 && !sighted(UT::Protoss_Robotics_Facility);
}

bool PvP::isDarkTemplarSuspected()
{
    const int mode = Config::settings.dtSuspectMode;
    if (mode == Off) return false;
    if (currentFrame < 100) darkTemplarSuspectLogged = false;
    if (!darkTemplarSuspicionHolds())
    {
        darkTemplarSuspectLogged = false;
        return false;
    }
    if (mode == On) return true;

    // Recording only: one line at the start of each stretch of suspicion, and the table goes on
    // as if nothing were suspected.
    if (!darkTemplarSuspectLogged)
    {
        darkTemplarSuspectLogged = true;
        DataFiles::appendLine("kestrimbard_dt_suspect", std::to_string(currentFrame) + ",suspected");
    }
    return false;
}
