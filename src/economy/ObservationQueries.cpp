// The queries the gather and return timing make on single observation records.
#include "economy/ObservationRecords.h"

#include "shell/FrameCounter.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>

namespace WorkerMiningOptimization
{
    namespace
    {
        int latency() { return BWAPI::BroodwarPtr->getLatencyFrames(); }
        // Game frame minus module frame: where the game's 150-frame order-timer cycle stands.
        int cycleOffset() { return BWAPI::BroodwarPtr->getFrameCount() - currentFrame; }
        // Frames from `frame` to the next order-timer cycle start (truncating remainders throughout).
        int framesToCycleStart(int frame) { return (150 - ((cycleOffset() - 8 + frame) % 150)) % 150; }
        // Undoes the coding of the extra frames: code 0 gives -4, code 255 about 9.
        double decodeExtraFrames(std::uint8_t code) { return code / 19.615 - 4.0; }
    }

    int GatherPositionObservations::mostLikelyArrivalKey() const
    {
        if (arrivalWeights.empty()) return 100;
        // A lone key is returned whatever its weight. Among several, a key needs a weight above 0
        // to win, so all-zero weights give 100 as well.
        if (arrivalWeights.size() == 1) return arrivalWeights.entries.front().first;
        int best = 100;
        int bestWeight = 0;
        for (const auto &[key, weight] : arrivalWeights)
            if (weight > bestWeight)
            {
                best = key;
                bestWeight = weight;
            }
        return best;
    }

    bool GatherPositionObservations::isPlausible() const
    {
        if (!arrivalWeights.empty())
        {
            // Lower keys mean later arrivals. A single recorded outcome may go down to -12, while
            // with several each must be at least -5.
            const int lowest = arrivalWeights.size() == 1 ? -12 : -5;
            for (const auto &entry : arrivalWeights)
                if (entry.first < lowest) return false;
            return true;
        }
        const GatherWeights &resend = resendArrival.arrivalWeights;
        if (resend.empty()) return true;
        // The shift drops the turned-away bit. With latency 6 and one key the limit is 29, so key
        // 59 passes and key 60 (offset 30) does not. These outcomes are judged only when there are
        // no arrivals without a re-send.
        const int latest = latency() + (resend.size() == 1 ? 23 : 16);
        for (const auto &entry : resend)
            if (entry.first < 0 || (entry.first >> 1) > latest) return false;
        return true;
    }

    double resendArrivalFrames(int key, int a)
    {
        const int d = key >> 1;
        const int turn = (key & 1) ? 9 : 0;
        // Rounds d up to a multiple of 9. Key 13 gives d = 6, turn = 9 and f = 9: a cycle start at
        // t = 16 then yields 19 frames, t = 18 yields 19.5, and t = 20 or later yields 18.
        const int f = d <= 0 ? 0 : (d + 8) / 9 * 9;
        const int t = framesToCycleStart(a + 1 + latency());
        if (t < d + 11) return d + 4 + turn;
        if (t < f + 11) return (t - 11) + 3.5 + turn;
        return f + turn;
    }

    std::optional<GatherObservationCursor> GatherObservationCursor::advance(const PositionAndVelocity &key,
                                                                            const PositionAndVelocity *firstResend) const
    {
        // The new cursor shares the owner, so the decoded root outlives each step along its nodes.
        const auto at = [this](const GatherPositionObservations *g, const SecondResendGatherPositionObservations *s) {
            return GatherObservationCursor{owner, g, s};
        };
        if (secondResend)
        {
            for (const auto &child : secondResend->children)
                if (child.position == key) return at(nullptr, &child);
            return std::nullopt;
        }
        if (!gather) return std::nullopt;
        // The re-send is matched against the node being left, not against `key`. Once in a
        // second-resend trie the cursor stays there, and `firstResend` no longer matters.
        if (firstResend && *firstResend == gather->position)
        {
            for (const auto &next : gather->secondResends)
                if (next.position == key) return at(nullptr, &next);
            return std::nullopt;
        }
        for (const auto &child : gather->children)
            if (child.position == key) return at(&child, nullptr);
        return std::nullopt;
    }

    const ReturnPositionObservations *ReturnPositionObservations::findChild(const PositionAndVelocity &key) const
    {
        for (const auto &child : children)
            if (child.position == key) return &child;
        return nullptr;
    }

    double ReturnArrivalObservations::expectedArrivalFrames(int k, int b, int c, int d) const
    {
        const double a = decodeExtraFrames(departureSpeeds.extraFramesCode);
        const double direct = decodeExtraFrames(directDepartureSpeeds.extraFramesCode);
        const int r = UnitUtil::orderTimerDelay(d, c, b - d - 1);
        if (r == -1)
        {
            // The order is processed after a cycle reset at an unknown countdown.
            const int m = (cycleOffset() - 8 + b) % 150;
            // The mean over equally likely delays: delay 0 adds `direct`, each longer one adds
            // itself plus `a`. Delays 0 to 7 sum to 28, 0 to 8 to 36. With a = 1 and direct = 0
            // this adds 4.375 or about 4.89 frames to k.
            return m == 0 ? k + (7 * a + direct + 28) / 8 : k + (8 * a + direct + 36) / 9;
        }
        const int t = framesToCycleStart(b);
        // A cycle start no later than the end of the countdown replaces it, with 3.5 as the mean
        // of delays 0 to 7. This goes before the r == 0 test, so a cycle starting at b itself
        // wins.
        if (t <= r) return k + t + 3.5 + a;
        if (r == 0) return k + direct;
        return k + r + a;
    }

    ResourceTiming ResourceObservations::initialWorkerTiming(int index)
    {
        // Asking changes the record: an empty list becomes four zero timings, which is why the
        // method is not const.
        if (initialWorkers.empty()) initialWorkers.assign(4, ResourceTiming{});
        if (index < 0 || std::size_t(index) >= initialWorkers.size()) return {};
        return initialWorkers[std::size_t(index)];
    }
}
