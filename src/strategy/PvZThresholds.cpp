/*
 * Loads the PvZ recognizer thresholds on first use and hands out the same record afterwards. The
 * field table pairs each name with a member pointer; the loader starts from the record's defaults
 * and overwrites those members for which the "PvZ" object holds a usable integer.
 * Config::recognizers therefore has to be filled before the first call, since later changes to it
 * are not picked up until the record is reset.
 */
#include "strategy/PvZ.h"

#include "shell/Config.h"

#include <optional>

namespace
{
    using T = PvZ::RecognizerThresholds;

    // An empty optional means "not loaded yet". Loading and resetting share this one static.
    std::optional<T> &loaded()
    {
        static std::optional<T> record;
        return record;
    }
}

const PvZ::RecognizerThresholds &PvZ::recognizerThresholds()
{
    auto &record = loaded();
    // The leading :: is needed because inside PvZ the plain name means the nested record type, not
    // the namespace with the loader.
    if (!record) record = ::RecognizerThresholds::load(Config::recognizers, "PvZ", recognizerThresholdFields());
    return *record;
}

// Destroys the record, so references obtained earlier must not be used afterwards. The next call
// loads again.
void PvZ::resetRecognizerForTests() { loaded().reset(); }

// A threshold without a row here keeps its default whatever the document says. {"PvZ":
// {"lairFrom": 7000}} reaches the record only through the "lairFrom" row.
const ::RecognizerThresholds::Fields<PvZ::RecognizerThresholds> &PvZ::recognizerThresholdFields()
{
    // Record order, which is also the order "recognizers.json" is read in.
    static const ::RecognizerThresholds::Fields<T> fields = {
        {"workerRushWindow", &T::workerRushWindow},
        {"workerRushMinWorkers", &T::workerRushMinWorkers},
        {"zerglingRushPoolBy", &T::zerglingRushPoolBy},
        {"zerglingRushLingBy", &T::zerglingRushLingBy},
        {"zerglingAllInEarlyWindow", &T::zerglingAllInEarlyWindow},
        {"zerglingAllInEarlyBy", &T::zerglingAllInEarlyBy},
        {"zerglingAllInEarlyCount", &T::zerglingAllInEarlyCount},
        {"zerglingAllInMidBy", &T::zerglingAllInMidBy},
        {"zerglingAllInMidCount", &T::zerglingAllInMidCount},
        {"zerglingAllInMidWindow", &T::zerglingAllInMidWindow},
        {"zerglingAllInLateBy", &T::zerglingAllInLateBy},
        {"zerglingAllInLateCount", &T::zerglingAllInLateCount},
        {"zerglingAllInFinalBy", &T::zerglingAllInFinalBy},
        {"zerglingAllInFinalCount", &T::zerglingAllInFinalCount},
        {"hydraBustLingsBy", &T::hydraBustLingsBy},
        {"hydraBustLingCount", &T::hydraBustLingCount},
        {"hydraBustDenWindow", &T::hydraBustDenWindow},
        {"lairWindow1", &T::lairWindow1},
        {"lairWindow2", &T::lairWindow2},
        {"lairLingsBy", &T::lairLingsBy},
        {"lairLingCount", &T::lairLingCount},
        {"lairHydraliskBy", &T::lairHydraliskBy},
        {"lairHydraliskCount", &T::lairHydraliskCount},
        {"turtleColony2By", &T::turtleColony2By},
        {"turtleColony3By", &T::turtleColony3By},
        {"turtleColony4By", &T::turtleColony4By},
        {"turtleColony5By", &T::turtleColony5By},
        {"sunkenContainLateFrom", &T::sunkenContainLateFrom},
        {"lairFrom", &T::lairFrom},
        {"lairEarlyBy", &T::lairEarlyBy},
        {"mutaRushWindow", &T::mutaRushWindow},
        {"mutaRushSpireBy", &T::mutaRushSpireBy},
        {"mutaRushMutaBy", &T::mutaRushMutaBy},
        {"mutaRushMutaCount", &T::mutaRushMutaCount},
    };
    return fields;
}
