#pragma once

// The mining observation files: their names, the choice between a file's full and compact
// variants, and the layouts that fill the observation tables.
#include "economy/WorkerMiningOptimization.h"

#include <streambuf>
#include <string>
#include <utility>

namespace ObservationDataFiles
{
    // "<base>_<map hash>_lf<latency>[_p_q][.full]": the name of a file without its extension.
    std::string baseFileName(const std::string &base, const std::string &mapHash, int latency, bool full);
    // The path of the chosen variant in the data folders ("" when neither exists) and whether it is
    // the full one. With `preferFull` the full variant wins when both exist, else the compact one.
    std::pair<std::string, bool> fileName(const std::string &base, bool preferFull);

    // The layouts, decoded from `source` into the (emptied) table. False when the content is cut short
    // or is no valid encoding; the table then holds what was decoded before.
    bool readGatherFile(std::streambuf &source, bool full, std::map<WorkerMiningOptimization::TilePosition,
                                                                    WorkerMiningOptimization::ByState<WorkerMiningOptimization::GatherPositionObservations>> &table);
    bool readReturnFile(std::streambuf &source, bool full, std::map<WorkerMiningOptimization::TilePosition,
                                                                    WorkerMiningOptimization::ByState<WorkerMiningOptimization::ReturnPositionObservations>> &table);
    bool readCompactFile(std::streambuf &source,
                         std::map<WorkerMiningOptimization::TilePosition, WorkerMiningOptimization::ByState<std::string>> &table);
    bool readTenDistanceFile(std::streambuf &source, decltype(WorkerMiningOptimization::tenDistancePositions) &table);
    bool readResourceFile(std::streambuf &source, bool full, decltype(WorkerMiningOptimization::resourceObservations) &table);
}
