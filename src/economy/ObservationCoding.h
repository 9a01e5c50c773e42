#pragma once

// The observation records in the files' two forms: full (with the counters kept by the files'
// producer) and compact (only what play reads). Decoders read from an ObservationReader and never
// throw; a record cut short is complete but truncated.
#include "economy/ObservationCoder.h"
#include "economy/ObservationRecords.h"

namespace WorkerMiningOptimization
{
    enum class RecordForm
    {
        Full,
        Compact
    };

    PositionAndVelocity readPositionAndVelocity(ObservationReader &reader);
    void writePositionAndVelocity(ObservationWriter &writer, const PositionAndVelocity &key);

    void readGatherNode(ObservationReader &reader, RecordForm form, GatherPositionObservations &node, int depth = 0);
    void writeGatherNode(ObservationWriter &writer, RecordForm form, const GatherPositionObservations &node);

    void readReturnNode(ObservationReader &reader, RecordForm form, ReturnPositionObservations &node, int depth = 0);
    void writeReturnNode(ObservationWriter &writer, RecordForm form, const ReturnPositionObservations &node);

    void readResourceTiming(ObservationReader &reader, RecordForm form, ResourceTiming &timing);
    void writeResourceTiming(ObservationWriter &writer, RecordForm form, const ResourceTiming &timing);
}
