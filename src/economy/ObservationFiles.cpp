/*
 * Finds and loads the stored mining observations for the current map and latency. File names are
 * built from the map hash and the latency, then resolved to a path, and an empty path means there
 * is no such file. Each table is loaded on its own and ends up empty if its file is missing or
 * damaged, so one bad file does not affect the others. initialize() drives this and remembers the
 * map hash to avoid loading the same map twice.
 */
#include "economy/ObservationFiles.h"

#include "economy/ObservationCoding.h"
#include "economy/ZstdStream.h"
#include "shell/DataFiles.h"

#include <BWAPI/Game.h>

#include <new>
#include <stdexcept>

using namespace WorkerMiningOptimization;

namespace ObservationDataFiles
{
    namespace
    {
        // The suffix is part of the name on disk, so files are found only if they were stored
        // under the same one. Other bases, such as 10distance, get none.
        std::string parameterSuffix(const std::string &base)
        {
            if (base == "gatherpositions") return "_12_5";
            if (base == "returnpositions" || base == "resources") return "_15_5";
            return "";
        }
    }

    // For base "resources", hash "abc", latency 3 and the full form this gives
    // "resources_abc_lf3_15_5.full"; the extension is passed separately to resolvePath.
    std::string baseFileName(const std::string &base, const std::string &mapHash, int latency, bool full)
    {
        return base + "_" + mapHash + "_lf" + std::to_string(latency) + parameterSuffix(base) + (full ? ".full" : "");
    }

    // The bool tells whether the path is the full file, which the caller needs in order to choose
    // the decoder. The other form is the fallback; with neither present the result is an empty
    // path and false.
    std::pair<std::string, bool> fileName(const std::string &base, bool preferFull)
    {
        const std::string hash = BWAPI::BroodwarPtr->mapHash();
        const int latency = BWAPI::BroodwarPtr->getLatencyFrames();
        const std::string compact = DataFiles::resolvePath(baseFileName(base, hash, latency, false), "bin.zstd", false);
        const std::string full = DataFiles::resolvePath(baseFileName(base, hash, latency, true), "bin.zstd", false);
        if (preferFull) return full.empty() ? std::make_pair(compact, false) : std::make_pair(full, true);
        return compact.empty() ? std::make_pair(full, !full.empty()) : std::make_pair(compact, false);
    }

    template <class Table, class Read> bool loadFile(const std::string &path, Table &table, Read read)
    {
        table.clear();
        if (path.empty()) return false;
        bool ok = false;
        // Decompression, memory and stream errors all end as a plain false, so a bad file does not
        // stop the game from starting.
        try
        {
            zstd::ifstream stream(path);
            if (stream.good()) ok = read(*stream.rdbuf(), table);
        }
        catch (const zstd::exception &)
        {
        }
        catch (const std::bad_alloc &)
        {
        }
        catch (const std::ios_base::failure &)
        {
        }
        // A damaged file is refused whole: play goes on as without it.
        if (!ok) table.clear();
        return ok;
    }
}

namespace WorkerMiningOptimization
{
    void initialize()
    {
        using namespace ObservationDataFiles;
        // The tracking is cleared on each call, even when the map is the same and the observation
        // tables are kept.
        gatherTracking.clear();
        returnTracking.clear();

        // Without a game (the tracking is only being cleared) there is no map to load for.
        if (!BWAPI::BroodwarPtr) return;
        const std::string hash = BWAPI::BroodwarPtr->mapHash();
        if (hash == loadedMapHash) return;

        const auto loadNodes = [](const std::pair<std::string, bool> &chosen, auto &table, auto read) {
            table.clear();
            // A compact path is ignored here, since the node reader is told to expect the full
            // form.
            if (chosen.second) loadFile(chosen.first, table, [&](std::streambuf &s, auto &t) { return read(s, true, t); });
        };
        const auto loadCompact = [](const std::pair<std::string, bool> &chosen, auto &table) {
            table.clear();
            // The counterpart of loadNodes: it refuses a full path, so the compact reader is not
            // run on a full file.
            if (!chosen.second && !chosen.first.empty()) loadFile(chosen.first, table, readCompactFile);
        };

        loadNodes(fileName("gatherpositions", true), gatherObservations, readGatherFile);
        // The compact table is tried when the full file is absent, damaged or holds no entries.
        if (gatherObservations.empty()) loadCompact(fileName("gatherpositions", false), compactGatherObservations);

        loadFile(fileName("10distance", false).first, tenDistancePositions, readTenDistanceFile);

        loadNodes(fileName("returnpositions", true), returnObservations, readReturnFile);
        if (returnObservations.empty()) loadCompact(fileName("returnpositions", false), compactReturnObservations);

        // Both forms load into the same table here, so the flag is handed on to tell the reader
        // which one it gets.
        const auto resources = fileName("resources", false);
        loadFile(resources.first, resourceObservations,
                 [&](std::streambuf &s, auto &t) { return readResourceFile(s, resources.second, t); });

        // Set even when files were missing, so they are not searched for again until the map
        // changes.
        loadedMapHash = hash;
    }
}
