/*
 * Supplies the limits that the PvT recognizers compare frames, counts and distances with. The
 * record is loaded from the configuration at the first request and shared by all callers until it
 * is reset. The field table ties each name in the configuration to the member it fills.
 */
#include "strategy/PvT.h"

#include "shell/Config.h"

#include <optional>

namespace
{
    using T = PvT::RecognizerThresholds;

    // An empty optional means not loaded yet. Being static inside a function, it is created at
    // first use and does not depend on the order in which globals are set up.
    std::optional<T> &loaded()
    {
        static std::optional<T> record;
        return record;
    }
}

const PvT::RecognizerThresholds &PvT::recognizerThresholds()
{
    auto &record = loaded();
    // Config::recognizers must be filled before the first call; later changes to it go unseen
    // until the record is reset.
    if (!record) record = ::RecognizerThresholds::load(Config::recognizers, "PvT", recognizerThresholdFields());
    return *record;
}

// Destroys the record, so a reference obtained earlier must not be used after this.
void PvT::resetRecognizerForTests() { loaded().reset(); }

const ::RecognizerThresholds::Fields<PvT::RecognizerThresholds> &PvT::recognizerThresholdFields()
{
    // Record order, which is also the order "recognizers.json" is read in.
    static const ::RecognizerThresholds::Fields<T> fields = {
        {"fastExpansionCCBy", &T::fastExpansionCCBy},
        {"workerRushWindow", &T::workerRushWindow},
        {"workerRushMinWorkers", &T::workerRushMinWorkers},
        {"marineFirstBy", &T::marineFirstBy},
        {"barracksSecondBy", &T::barracksSecondBy},
        {"marineAllInEarlyBy", &T::marineAllInEarlyBy},
        {"marineAllInEarlyCount", &T::marineAllInEarlyCount},
        {"marineAllInMidWindow", &T::marineAllInMidWindow},
        {"marineAllInMidBy", &T::marineAllInMidBy},
        {"marineAllInMidCount", &T::marineAllInMidCount},
        {"marineAllInMidLiveMarines", &T::marineAllInMidLiveMarines},
        {"marineAllInLateBy", &T::marineAllInLateBy},
        {"marineAllInLateCount", &T::marineAllInLateCount},
        {"proxyWindow", &T::proxyWindow},
        {"proxyMainDist", &T::proxyMainDist},
        {"proxyNaturalDist", &T::proxyNaturalDist},
        {"proxyFirstProdBy", &T::proxyFirstProdBy},
        {"wallInWindow", &T::wallInWindow},
        {"midGameFrom", &T::midGameFrom},
        {"midGameTankLateFrom", &T::midGameTankLateFrom},
        {"midGameTankEarlyCount", &T::midGameTankEarlyCount},
        {"midGameTankLateCount", &T::midGameTankLateCount},
        {"bioLowThreshold", &T::bioLowThreshold},
        {"blockScoutReleaseBy", &T::blockScoutReleaseBy},
        {"normalOpeningBy", &T::normalOpeningBy},
    };
    return fields;
}
