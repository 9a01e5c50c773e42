/*
 * Pairs the text name of each listed threshold with a pointer to the member that holds it, so that
 * generic code can fill a PvP thresholds record by name. PvP::recognizerThresholds() passes this
 * list to the loader together with the "PvP" key. A name and its member pointer must stay matched:
 * the compiler cannot notice two int members swapped between rows, and the value would then land
 * in the wrong threshold. A member without a row cannot be reached through the list.
 */
#include "strategy/PvP.h"

// Kept apart from the record's loading so that the reader of "recognizers.json" can be checked on
// its own.
const ::RecognizerThresholds::Fields<PvP::RecognizerThresholds> &PvP::recognizerThresholdFields()
{
    using T = PvP::RecognizerThresholds;
    // Record order, which is also the order "recognizers.json" is read in.
    static const ::RecognizerThresholds::Fields<T> fields = {
        {"fastExpansionNexusBy", &T::fastExpansionNexusBy},
        {"workerRushWindow", &T::workerRushWindow},
        {"workerRushMinWorkers", &T::workerRushMinWorkers},
        {"zealotFirstBy", &T::zealotFirstBy},
        {"zealotSecondBy", &T::zealotSecondBy},
        {"gatewaySecondBy", &T::gatewaySecondBy},
        {"proxyWindow", &T::proxyWindow},
        {"proxyMainDist", &T::proxyMainDist},
        {"proxyNaturalDist", &T::proxyNaturalDist},
        {"proxyFirstPylonBy", &T::proxyFirstPylonBy},
        {"proxyFirstProdBy", &T::proxyFirstProdBy},
        {"proxySecondPylonBy", &T::proxySecondPylonBy},
        {"zealotAllInEarlyWindow", &T::zealotAllInEarlyWindow},
        {"zealotAllInEarlyZealotsBy", &T::zealotAllInEarlyZealotsBy},
        {"zealotAllInEarlyZealotCount", &T::zealotAllInEarlyZealotCount},
        {"zealotAllInMidWindow", &T::zealotAllInMidWindow},
        {"zealotAllInMidZealotsBy", &T::zealotAllInMidZealotsBy},
        {"zealotAllInMidZealotCount", &T::zealotAllInMidZealotCount},
        {"zealotAllInMidLiveZealots", &T::zealotAllInMidLiveZealots},
        {"zealotAllInLateZealotsBy", &T::zealotAllInLateZealotsBy},
        {"zealotAllInLateZealotCount", &T::zealotAllInLateZealotCount},
        {"dragoonAllInWindow", &T::dragoonAllInWindow},
        {"dragoonAllInGateCount", &T::dragoonAllInGateCount},
        {"earlyRoboBy", &T::earlyRoboBy},
        {"dtRushArchivesBy", &T::dtRushArchivesBy},
        {"dtRushFirstDtBy", &T::dtRushFirstDtBy},
        {"turtleCannon2By", &T::turtleCannon2By},
        {"turtleCannon3By", &T::turtleCannon3By},
        {"turtleCannon4By", &T::turtleCannon4By},
        {"turtleCannon5By", &T::turtleCannon5By},
        {"dtSuspectCoreAgeBy", &T::dtSuspectCoreAgeBy},
        {"dtSuspectWindow", &T::dtSuspectWindow},
        {"midGameFrom", &T::midGameFrom},
    };
    // The list is a local static, built on the first call, so this reference stays valid for later
    // callers and every call returns the same list.
    return fields;
}
