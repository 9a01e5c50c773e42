/*
 * Encodes and decodes the trees of gather and return observations and the resource timings, field
 * by field. Each record has a reader and a writer that must visit the same fields in the same
 * order under the same form, because the data carries no tags: one field out of step shifts all
 * that follows. Nodes recurse into their children, and the readers pass a depth along to limit
 * this. When the input ends early, the reader's failure flag stops the list and map loops, and the
 * remaining fields read as zero.
 */
#include "economy/ObservationCoding.h"

namespace WorkerMiningOptimization
{
    namespace
    {
        // The callbacks supply the width and sign of key and value, so one loop serves the
        // histograms and the weights. The loop tests the failure flag before each pair, so a huge
        // stored count ends with the input.
        template <class Key, class Value, class ReadKey, class ReadValue>
        void readMap(ObservationReader &reader, ByteKeyMap<Key, Value> &map, ReadKey readKey, ReadValue readValue)
        {
            const std::uint32_t n = reader.count();
            for (std::uint32_t i = 0; i < n && !reader.failed(); ++i)
            {
                // Key and value are read in separate statements because their order in the input
                // matters, and the order in which call arguments are evaluated is not fixed.
                const Key key = readKey();
                const Value value = readValue();
                // A pair cut off in the middle would hold made-up zeros, so it is dropped; the
                // pairs before it stay.
                if (!reader.failed()) map.insert(key, value);
            }
        }

        template <class Key, class Value> void writeMap(ObservationWriter &writer, const ByteKeyMap<Key, Value> &map)
        {
            writer.count(map.size());
            for (const auto &[key, value] : map)
            {
                // Signed keys pass through as their byte: -3 is written as 0xFD, and i8() turns it
                // back into -3.
                writer.u8(std::uint8_t(key));
                // The value's size selects the width: four-byte histogram counters go out as u32,
                // the weights as one byte. This has to match the callbacks given to readMap.
                if constexpr (sizeof(Value) == 4) writer.u32(value);
                else writer.u8(value);
            }
        }

        // Gather keys are read as signed bytes and return keys as unsigned ones. Swapping them
        // would turn a gather key of -1 into 255.
        void readGatherHistogram(ObservationReader &r, GatherHistogram &m) { readMap(r, m, [&] { return r.i8(); }, [&] { return r.u32(); }); }
        void readGatherWeights(ObservationReader &r, GatherWeights &m) { readMap(r, m, [&] { return r.i8(); }, [&] { return r.u8(); }); }
        void readReturnHistogram(ObservationReader &r, ReturnHistogram &m) { readMap(r, m, [&] { return r.u8(); }, [&] { return r.u32(); }); }
        void readReturnWeights(ObservationReader &r, ReturnWeights &m) { readMap(r, m, [&] { return r.u8(); }, [&] { return r.u8(); }); }

        // A list of records, each read by `readOne` into a fresh element. An element cut short by the
        // end of the input is kept, as decoded; nothing is read after it.
        template <class Record, class ReadOne> void readList(ObservationReader &reader, std::vector<Record> &list, ReadOne readOne)
        {
            // No space is reserved from the stored count. Elements are added one at a time, so a
            // false count costs at most one extra element after the input ends.
            const std::uint32_t n = reader.count();
            for (std::uint32_t i = 0; i < n && !reader.failed(); ++i) readOne(list.emplace_back());
        }

        // In the compact form the histogram and both departure counters keep the values they had,
        // while the weights and the share are read in both forms.
        void readGatherResend(ObservationReader &reader, RecordForm form, GatherResendArrivalObservations &resend)
        {
            if (form == RecordForm::Full) readGatherHistogram(reader, resend.arrivalFrames);
            readGatherWeights(reader, resend.arrivalWeights);
            if (form == RecordForm::Full)
            {
                resend.lateDepartures = reader.u32();
                resend.onTimeDepartures = reader.u32();
            }
            resend.lateDepartureShare = reader.u8();
        }

        // Mirrors readGatherResend: the histogram comes before the weights, and the counters sit
        // between the weights and the share.
        void writeGatherResend(ObservationWriter &writer, RecordForm form, const GatherResendArrivalObservations &resend)
        {
            if (form == RecordForm::Full) writeMap(writer, resend.arrivalFrames);
            writeMap(writer, resend.arrivalWeights);
            if (form == RecordForm::Full)
            {
                writer.u32(resend.lateDepartures);
                writer.u32(resend.onTimeDepartures);
            }
            writer.u8(resend.lateDepartureShare);
        }

        void readSecondResend(ObservationReader &reader, RecordForm form, SecondResendGatherPositionObservations &node, int depth)
        {
            // Past the limit the node keeps its defaults and the reader is marked failed, which
            // also ends the list loops of all the enclosing nodes.
            if (reader.tooDeep(depth)) return;
            node.position = readPositionAndVelocity(reader);
            if (form == RecordForm::Full) node.count = reader.u32();
            node.probability = reader.u8();
            // The children stand in the middle of the record, so a whole subtree is decoded before
            // this node's own resend data.
            readList(reader, node.children, [&](auto &child) { readSecondResend(reader, form, child, depth + 1); });
            readGatherResend(reader, form, node.resendArrival);
        }

        // Writes depth first, with each child complete before its next sibling. A childless
        // compact node with no weights takes 11 bytes: 7 for the position, then the probability,
        // two zero counts and the share.
        void writeSecondResend(ObservationWriter &writer, RecordForm form, const SecondResendGatherPositionObservations &node)
        {
            writePositionAndVelocity(writer, node.position);
            if (form == RecordForm::Full) writer.u32(node.count);
            writer.u8(node.probability);
            writer.count(node.children.size());
            for (const auto &child : node.children) writeSecondResend(writer, form, child);
            writeGatherResend(writer, form, node.resendArrival);
        }

        // The four counters exist only in the full form. The code byte is in both, so a speeds
        // record takes 17 bytes in full and 1 in compact.
        void readSpeeds(ObservationReader &reader, RecordForm form, ReturnSpeedOccurrences &speeds)
        {
            if (form == RecordForm::Full)
            {
                speeds.stopped = reader.u32();
                speeds.slow = reader.u32();
                speeds.medium = reader.u32();
                speeds.fast = reader.u32();
            }
            speeds.extraFramesCode = reader.u8();
        }

        void writeSpeeds(ObservationWriter &writer, RecordForm form, const ReturnSpeedOccurrences &speeds)
        {
            if (form == RecordForm::Full)
            {
                writer.u32(speeds.stopped);
                writer.u32(speeds.slow);
                writer.u32(speeds.medium);
                writer.u32(speeds.fast);
            }
            writer.u8(speeds.extraFramesCode);
        }

        // The two speed records have the same layout, so only their order tells them apart:
        // departureSpeeds first, directDepartureSpeeds second.
        void readReturnArrival(ObservationReader &reader, RecordForm form, ReturnArrivalObservations &arrival)
        {
            if (form == RecordForm::Full) readReturnHistogram(reader, arrival.arrivalFrames);
            readReturnWeights(reader, arrival.arrivalWeights);
            readSpeeds(reader, form, arrival.departureSpeeds);
            readSpeeds(reader, form, arrival.directDepartureSpeeds);
        }

        void writeReturnArrival(ObservationWriter &writer, RecordForm form, const ReturnArrivalObservations &arrival)
        {
            if (form == RecordForm::Full) writeMap(writer, arrival.arrivalFrames);
            writeMap(writer, arrival.arrivalWeights);
            writeSpeeds(writer, form, arrival.departureSpeeds);
            writeSpeeds(writer, form, arrival.directDepartureSpeeds);
        }
    }

    // On a failed reader the fields become zero, including the angle, whose default in a fresh key
    // is 255.
    PositionAndVelocity readPositionAndVelocity(ObservationReader &reader)
    {
        PositionAndVelocity key;
        key.x = reader.i16();
        key.y = reader.i16();
        key.velocityX = reader.i8();
        key.velocityY = reader.i8();
        key.angle = reader.u8();
        return key;
    }

    // These are the same seven bytes, in the same order, that PositionAndVelocity::hash() covers.
    void writePositionAndVelocity(ObservationWriter &writer, const PositionAndVelocity &key)
    {
        writer.i16(key.x);
        writer.i16(key.y);
        writer.i8(key.velocityX);
        writer.i8(key.velocityY);
        writer.u8(key.angle);
    }

    // Reads one node and its whole subtree. The caller passes a fresh node, as lists and maps are
    // added to and not cleared first.
    void readGatherNode(ObservationReader &reader, RecordForm form, GatherPositionObservations &node, int depth)
    {
        if (reader.tooDeep(depth)) return;
        node.position = readPositionAndVelocity(reader);
        if (form == RecordForm::Full) node.count = reader.u32();
        node.probability = reader.u8();
        // Unlike the histogram inside the resend record, this one is present in the compact form
        // too, so it must not be put under the form test.
        readGatherHistogram(reader, node.arrivalFrames);
        readGatherWeights(reader, node.arrivalWeights);
        readList(reader, node.children, [&](auto &child) { readGatherNode(reader, form, child, depth + 1); });
        readGatherResend(reader, form, node.resendArrival);
        // Second resends count on from the same depth as the children, so the limit holds for the
        // mixed nesting as a whole. With the root at depth 0, a chain of 1001 nodes can be read
        // and one more fails.
        readList(reader, node.secondResends, [&](auto &next) { readSecondResend(reader, form, next, depth + 1); });
        if (form == RecordForm::Full)
        {
            node.lateDepartures = reader.u32();
            node.onTimeDepartures = reader.u32();
        }
        node.lateDepartureShare = reader.u8();
    }

    // With empty maps and lists a node takes 15 bytes in the compact form and 36 in the full one.
    // The difference is the count, the node's two departure counters, and the resend record's
    // histogram count and two counters.
    void writeGatherNode(ObservationWriter &writer, RecordForm form, const GatherPositionObservations &node)
    {
        writePositionAndVelocity(writer, node.position);
        if (form == RecordForm::Full) writer.u32(node.count);
        writer.u8(node.probability);
        writeMap(writer, node.arrivalFrames);
        writeMap(writer, node.arrivalWeights);
        writer.count(node.children.size());
        for (const auto &child : node.children) writeGatherNode(writer, form, child);
        writeGatherResend(writer, form, node.resendArrival);
        writer.count(node.secondResends.size());
        for (const auto &next : node.secondResends) writeSecondResend(writer, form, next);
        if (form == RecordForm::Full)
        {
            writer.u32(node.lateDepartures);
            writer.u32(node.onTimeDepartures);
        }
        writer.u8(node.lateDepartureShare);
    }

    // The children come before the two arrival records. Those share one layout, so swapping the
    // calls would silently exchange arrivals with and without a resend.
    void readReturnNode(ObservationReader &reader, RecordForm form, ReturnPositionObservations &node, int depth)
    {
        if (reader.tooDeep(depth)) return;
        node.position = readPositionAndVelocity(reader);
        if (form == RecordForm::Full) node.count = reader.u32();
        node.probability = reader.u8();
        readList(reader, node.children, [&](auto &child) { readReturnNode(reader, form, child, depth + 1); });
        readReturnArrival(reader, form, node.arrival);
        readReturnArrival(reader, form, node.resendArrival);
    }

    // A childless node with empty maps takes 15 bytes in the compact form and 85 in the full one,
    // mostly because of the sixteen speed counters.
    void writeReturnNode(ObservationWriter &writer, RecordForm form, const ReturnPositionObservations &node)
    {
        writePositionAndVelocity(writer, node.position);
        if (form == RecordForm::Full) writer.u32(node.count);
        writer.u8(node.probability);
        writer.count(node.children.size());
        for (const auto &child : node.children) writeReturnNode(writer, form, child);
        writeReturnArrival(writer, form, node.arrival);
        writeReturnArrival(writer, form, node.resendArrival);
    }

    // The full form is 24 bytes and the compact one just the last 4. Reading with the wrong form
    // would take frames from the low bytes of the count, or the count from frames and
    // framesMargin.
    void readResourceTiming(ObservationReader &reader, RecordForm form, ResourceTiming &timing)
    {
        if (form == RecordForm::Full)
        {
            timing.count = reader.u32();
            timing.accumulatorA = reader.u64();
            timing.accumulatorB = reader.u64();
        }
        timing.frames = reader.u16();
        timing.framesMargin = reader.u16();
    }

    // Must keep the field widths of readResourceTiming: one u32 and two u64 in the full form, then
    // two u16 in both.
    void writeResourceTiming(ObservationWriter &writer, RecordForm form, const ResourceTiming &timing)
    {
        if (form == RecordForm::Full)
        {
            writer.u32(timing.count);
            writer.u64(timing.accumulatorA);
            writer.u64(timing.accumulatorB);
        }
        writer.u16(timing.frames);
        writer.u16(timing.framesMargin);
    }
}
