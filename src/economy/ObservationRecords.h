#pragma once

// The records of the stored mining observations. The gather records form one trie per mineral
// field: the root level holds the worker states seen in the first frame of an approach, each node's
// children the states seen one frame later, and every node the outcomes of the approaches that
// passed through it. The return records form the same kind of trie for the way back to the depot.
// Records read from the compact files lack the counters; those stay zero or empty.
#include "economy/MiningKeys.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace WorkerMiningOptimization
{
    // A small map from a one-byte key, kept in file order: "the first met" of the queries is the
    // first in the file, and a repeated key keeps its first value.
    template <class Key, class Value> struct ByteKeyMap
    {
        std::vector<std::pair<Key, Value>> entries;

        // False (and nothing changed) when the key is already there.
        bool insert(Key key, Value value)
        {
            for (const auto &entry : entries)
                if (entry.first == key) return false;
            entries.emplace_back(key, value);
            return true;
        }
        bool empty() const { return entries.empty(); }
        std::size_t size() const { return entries.size(); }
        auto begin() const { return entries.begin(); }
        auto end() const { return entries.end(); }
    };

    using GatherHistogram = ByteKeyMap<std::int8_t, std::uint32_t>;
    using GatherWeights = ByteKeyMap<std::int8_t, std::uint8_t>;
    using ReturnHistogram = ByteKeyMap<std::uint8_t, std::uint32_t>;
    using ReturnWeights = ByteKeyMap<std::uint8_t, std::uint8_t>;

    // Outcomes of approaches whose gather order was re-sent in a state. A key is the arrival offset
    // (frames after the re-send, less latency and 11) times 2, plus 1 when the worker arrived turned
    // away from the field.
    struct GatherResendArrivalObservations
    {
        GatherHistogram arrivalFrames;
        GatherWeights arrivalWeights;
        std::uint32_t lateDepartures = 0;
        std::uint32_t onTimeDepartures = 0;
        std::uint8_t lateDepartureShare = 0;
    };

    // A node of a second-resend trie: the states after a first re-send.
    struct SecondResendGatherPositionObservations
    {
        PositionAndVelocity position;
        std::uint32_t count = 0;
        std::uint8_t probability = 0;
        std::vector<SecondResendGatherPositionObservations> children;
        GatherResendArrivalObservations resendArrival;
    };

    // A node of the gather trie. An arrival key is latency + 11 - (frames from this state until the
    // worker reached its mining spot) for approaches without a re-send.
    struct GatherPositionObservations
    {
        PositionAndVelocity position;
        std::uint32_t count = 0;
        std::uint8_t probability = 0;
        std::vector<GatherPositionObservations> children;
        GatherHistogram arrivalFrames;
        GatherWeights arrivalWeights;
        GatherResendArrivalObservations resendArrival;
        std::vector<SecondResendGatherPositionObservations> secondResends;
        std::uint32_t lateDepartures = 0;
        std::uint32_t onTimeDepartures = 0;
        std::uint8_t lateDepartureShare = 0;

        // The heaviest arrival key (the first of equal weights); 100 when none is known.
        int mostLikelyArrivalKey() const;
        // Whether the recorded outcomes are believable for a worker in this state.
        bool isPlausible() const;
    };

    // How a worker was moving 8 frames after delivering its cargo, and the extra frames that implies,
    // coded as round((e + 4) x 19.615).
    struct ReturnSpeedOccurrences
    {
        std::uint32_t stopped = 0;
        std::uint32_t slow = 0;
        std::uint32_t medium = 0;
        std::uint32_t fast = 0;
        std::uint8_t extraFramesCode = 0;
    };

    // Outcomes of returns: a key is the frames until the worker came to rest touching the depot.
    struct ReturnArrivalObservations
    {
        ReturnHistogram arrivalFrames;
        ReturnWeights arrivalWeights;
        ReturnSpeedOccurrences departureSpeeds;
        ReturnSpeedOccurrences directDepartureSpeeds;

        // Expected frames until delivery for arrival key k, the return order being processed at frame
        // b with the worker's order countdown c, seen from frame d.
        double expectedArrivalFrames(int k, int b, int c, int d) const;
    };

    struct ReturnPositionObservations
    {
        PositionAndVelocity position;
        std::uint32_t count = 0;
        std::uint8_t probability = 0;
        std::vector<ReturnPositionObservations> children;
        ReturnArrivalObservations arrival;
        ReturnArrivalObservations resendArrival;

        // The first child in this state; null when there is none.
        const ReturnPositionObservations *findChild(const PositionAndVelocity &key) const;
    };

    // Frame values of one mineral field for the worker assignment. 0 frames: no data.
    struct ResourceTiming
    {
        std::uint32_t count = 0;
        std::uint64_t accumulatorA = 0;
        std::uint64_t accumulatorB = 0;
        std::uint16_t frames = 0;
        std::uint16_t framesMargin = 0;
    };

    struct ResourceObservations
    {
        TilePosition tile;
        ResourceTiming oneWorker;
        ResourceTiming twoWorkers;
        std::vector<ResourceTiming> initialWorkers; // by starting worker 0..3, at most 4

        // The starting worker's timing; a field without data answers zero timings. A stored list
        // shorter than the index also answers a zero timing.
        ResourceTiming initialWorkerTiming(int index);
    };

    // A position in the gather data: a gather node or a second-resend node. It keeps alive the
    // decoded root it points into, so a root replaced meanwhile never leaves it dangling.
    struct GatherObservationCursor
    {
        std::shared_ptr<const void> owner;
        const GatherPositionObservations *gather = nullptr;
        const SecondResendGatherPositionObservations *secondResend = nullptr;

        // The cursor on the state that follows with `key`; after a re-send in the gather state
        // `firstResend`, the search goes into its second-resend states. None when no state matches.
        std::optional<GatherObservationCursor> advance(const PositionAndVelocity &key, const PositionAndVelocity *firstResend) const;
        const PositionAndVelocity &position() const { return gather ? gather->position : secondResend->position; }
    };

    // Expected frames after a re-send for a re-send histogram key, the re-send being sent at frame a.
    double resendArrivalFrames(int key, int a);
}
