/*
 * Loads the PvP thresholds on first use and keeps them, with two recognizer flags, for the whole
 * process until the test reset clears them.
 */
#include "strategy/PvP.h"

#include "shell/Config.h"
#include "strategy/RecognizerThresholds.h"

#include <optional>

namespace
{
    using T = PvP::RecognizerThresholds;

    std::optional<T> &loaded()
    {
        static std::optional<T> record;
        return record;
    }
}

bool PvP::wasOneZealotCoreAtScanStart = false;
bool PvP::darkTemplarSuspectLogged = false;

const PvP::RecognizerThresholds &PvP::recognizerThresholds()
{
    auto &record = loaded();
    if (!record) record = ::RecognizerThresholds::load(Config::recognizers, "PvP", recognizerThresholdFields());
    return *record;
}

void PvP::resetRecognizerForTests()
{
    // References obtained earlier from recognizerThresholds() must not be used after this.
    loaded().reset();
    wasOneZealotCoreAtScanStart = false;
    darkTemplarSuspectLogged = false;
}
