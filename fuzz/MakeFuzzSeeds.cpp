// Writes the fuzz targets' seed corpora: make_fuzz_seeds OUTPUT [MAPS]. OUTPUT/<target>/ gets the
// seeds of fuzz_<target>: windows cropped from every real map in MAPS (whole maps are too large to
// fuzz quickly), and the configuration files with every setting at its default and switched on.
#include "FuzzInput.h"

#include "economy/ObservationCoding.h"
#include "host/MapLoader.h"
#include "shell/Config.h"
#include "strategy/PvP.h"

#include <nlohmann/json.hpp>
#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
    namespace fs = std::filesystem;
    using json = nlohmann::json;

    // Seeds contain NUL separators and zstd data, so the stream is binary and passes each byte
    // through unchanged.
    void writeSeed(const fs::path &folder, const std::string &name, const std::string &content)
    {
        fs::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << content;
    }

    // `cells` is row-major and `stride` is the width of the whole grid, not of the window. With
    // stride 4, a 2 by 2 window at (1, 1) reads cells 5 and 6, then 9 and 10. Nothing is checked
    // here: the caller must keep the window inside the grid.
    std::string gridText(const std::vector<std::uint8_t> &cells, int stride, int x0, int y0, int columns, int rows)
    {
        std::string text;
        for (int y = y0; y < y0 + rows; ++y)
        {
            for (int x = x0; x < x0 + columns; ++x)
            {
                if (x > x0) text += ' ';
                text += std::to_string(int(cells[std::size_t(y) * stride + x]));
            }
            text += '\n';
        }
        return text;
    }

    // The map folder's files for the window of `size` tiles at (x0, y0), keeping the start locations
    // and neutrals that lie wholly inside it.
    std::string croppedMap(const host::MapData &map, int x0, int y0, int size)
    {
        // The window shrinks at the right and bottom edges instead of reaching past the grids: on
        // a map 128 tiles wide, x0 = 120 and size 20 give w = 8.
        const int w = std::min(size, map.width - x0);
        const int h = std::min(size, map.height - y0);
        std::string starts, neutrals;
        for (const auto &s : map.startLocations)
            if (s.x >= x0 && s.y >= y0 && s.x < x0 + w && s.y < y0 + h)
                starts += std::to_string(s.x - x0) + " " + std::to_string(s.y - y0) + "\n";
        for (const auto &n : map.neutrals)
        {
            // The right and bottom edges are exclusive. With x0 = 10 and w = 20, a neutral 2 tiles
            // wide at x = 28 ends at 30 and stays, while one 3 tiles wide is dropped.
            // MapFolderFuzz.cpp demands that each footprint of an accepted map lies inside it.
            if (n.topLeft.x < x0 || n.topLeft.y < y0 || n.topLeft.x + n.tileWidth > x0 + w || n.topLeft.y + n.tileHeight > y0 + h) continue;
            neutrals += std::to_string(n.typeId) + " " + std::to_string(n.resources) + " " + std::to_string(n.topLeft.x - x0) + " " +
                        std::to_string(n.topLeft.y - y0) + " " + std::to_string(n.tileWidth) + " " + std::to_string(n.tileHeight) + "\n";
        }
        // The parts must come in the order in which MapFolderFuzz.cpp fills host::MapFolderText.
        // Walkability has four cells per tile in each direction, hence the factors of 4 and the
        // separate stride: a window of 20 by 20 tiles carries 80 by 80 walk cells. The hash and
        // file name stay those of the whole map.
        return fuzzinput::join({map.hash + "\n" + map.fileName + "\n" + std::to_string(w) + " " + std::to_string(h) + "\n",
                                gridText(map.walkable, map.walkWidth(), x0 * 4, y0 * 4, w * 4, h * 4),
                                gridText(map.buildable, map.width, x0, y0, w, h), gridText(map.groundHeight, map.width, x0, y0, w, h),
                                starts, neutrals});
    }

    void writeMapSeeds(const fs::path &out, const fs::path &maps)
    {
        std::error_code ec;
        std::vector<fs::path> folders;
        // The error code keeps a folder that cannot be opened from throwing. When MAPS is left
        // out, `maps` is an empty path, the loop ends at once and "tiny" is the one map seed
        // written.
        for (fs::directory_iterator it(maps, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_directory()) folders.push_back(it->path());
        std::sort(folders.begin(), folders.end());
        int written = 0;
        for (const fs::path &folder : folders)
        {
            const host::MapData map = host::loadMapFolder(folder);
            // A window around each start location (its base) and one in the middle of the map.
            std::vector<BWAPI::TilePosition> corners;
            // Going back 8 tiles puts the start location well inside the 20-tile window. Near the
            // top or left edge the clamp takes over: s.x = 3 gives 0 instead of -5.
            for (const auto &s : map.startLocations) corners.emplace_back(std::clamp(s.x - 8, 0, map.width - 1), std::clamp(s.y - 8, 0, map.height - 1));
            corners.emplace_back(map.width / 2 - 10, map.height / 2 - 10);
            for (std::size_t i = 0; i < corners.size(); ++i, ++written)
                writeSeed(out, folder.filename().string() + "-" + std::to_string(i), croppedMap(map, corners[i].x, corners[i].y, 20));
        }
        // The smallest map there is, and one with nothing on it.
        writeSeed(out, "tiny", fuzzinput::join({std::string(40, 'a') + "\ntiny.scx\n1 1\n", "1 1 1 1\n1 1 1 1\n1 1 1 1\n1 1 1 1\n", "1\n", "0\n",
                                                "0 0\n", "176 1500 0 0 1 1\n"}));
        std::printf("%d map windows from %s\n", written, maps.string().c_str());
    }

    // Values come from a default-constructed Config::Settings, so a changed default reaches the
    // seeds by itself. The key names are spelled out by hand, so a new setting must be added here
    // too. `allOn` turns the switches on and leaves the numbers at their defaults.
    json defaultParams(bool allOn)
    {
        const Config::Settings d;
        const auto on = [&](bool value) { return allOn || value; };
        // In nlohmann's initializer lists, a list made up of pairs that each start with a string
        // becomes an object. The double braces around a lone "enabled" are therefore needed: with
        // single ones the value would be the array ["enabled", true].
        json p = {{"version", 1},
                  {"strategy_engine", allOn ? "new" : d.strategyEngine},
                  {"producer_engine", allOn ? "new" : d.producerEngine},
                  {"producer_capacity",
                   {{"gates_per_base", d.producerCapacity.gatesPerBase}, {"min_gates", d.producerCapacity.minGates},
                    {"max_gates", d.producerCapacity.maxGates}, {"from_frame", d.producerCapacity.fromFrame},
                    {"bank_divisor", d.producerCapacity.bankDivisor}}},
                  {"dt_suspect", allOn ? "on" : d.dtSuspect},
                  {"d4_transitions", allOn ? "on" : d.d4Transitions},
                  {"attack_ratio_gate", {{"enabled", on(d.attackRatioGate.enabled)}, {"attack", d.attackRatioGate.attack}, {"retreat", d.attackRatioGate.retreat}}},
                  {"pvp_lategame",
                   {{"enabled", on(d.pvpLategame.enabled)}, {"transition_frame", d.pvpLategame.transitionFrame}, {"ht_target", d.pvpLategame.htTarget},
                    {"reaver_target", d.pvpLategame.reaverTarget}, {"allin_exit_enabled", on(d.pvpLategame.allinExitEnabled)},
                    {"allin_exit_frame", d.pvpLategame.allinExitFrame}}},
                  {"dt_scout_proactive", on(d.dtScoutProactive)},
                  {"opponent_response", on(d.opponentResponse)},
                  {"exchange_gate", {{"enabled", on(d.exchangeGate.enabled)}, {"min_percent_gain", d.exchangeGate.minPercentGain}}},
                  {"battle_micro", {{"enabled", on(d.battleMicro.enabled)}}},
                  {"storm_timing", {{"enabled", on(d.stormTiming.enabled)}}},
                  {"storm_amulet", {{"enabled", on(d.stormAmulet.enabled)}}},
                  {"archon_merge", {{"enabled", on(d.archonMerge.enabled)}}},
                  {"storm_cast", {{"enabled", on(d.stormCast.enabled)}, {"min_enemies", d.stormCast.minEnemies}}},
                  {"storm_window", {{"enabled", on(d.stormWindow.enabled)}, {"min_frame", d.stormWindow.minFrame}}},
                  {"fap_ht_value", {{"enabled", on(d.fapHtValue.enabled)}}},
                  {"army_composition", {{"enabled", on(d.armyComposition.enabled)}, {"zealot_ratio", d.armyComposition.zealotRatio}}},
                  {"storm_guard", {{"enabled", on(d.stormGuard.enabled)}, {"penalty", d.stormGuard.penalty}}},
                  {"window_push", {{"enabled", on(d.windowPush.enabled)}, {"army_ratio", d.windowPush.armyRatio}, {"min_frame", d.windowPush.minFrame}}},
                  {"expand_throttle", {{"enabled", on(d.expandThrottle.enabled)}, {"min_frame", d.expandThrottle.minFrame}}},
                  {"frame_governor", {{"mode", allOn ? "ladder" : d.frameGovernor.mode}, {"limit_ms", d.frameGovernor.limitMs}, {"skip_max", d.frameGovernor.skipMax}}}};
        return p;
    }

    void writeConfigSeeds(const fs::path &out)
    {
        // The repository ships no configuration files, so the seeds are the defaults written out.
        const std::string strategy = R"({"name":"Example","matchup":"PvP","opening":["Probe","Pylon"]})";
        const std::string ini = "[ai]\nai = bwapi-data/AI/Kestrimbard.so\nlearn_mode = gate\n";
        // The five parts follow the order of `fileNames` in ConfigFuzz.cpp. This seed has indented
        // JSON and an ini with a section and spaces around "="; the next has compact JSON and a
        // bare key=value line.
        writeSeed(out, "defaults", fuzzinput::join({defaultParams(false).dump(2), "{}", "{}", strategy, ini}));
        writeSeed(out, "all-on", fuzzinput::join({defaultParams(true).dump(), R"({"PvP":{"workerRushWindow":3000}})", R"({"version":2})",
                                                  strategy, "learn_mode=train\n"}));
        // Five empty parts join to four NUL bytes, which split() turns back into five empty files.
        writeSeed(out, "empty", fuzzinput::join({"", "", "", "", ""}));
    }

    std::string compressed(const std::string &plain)
    {
        // ZSTD_compressBound gives the worst-case size, so there is room even for data that does
        // not shrink; the string is then cut to the length really used.
        std::string out(ZSTD_compressBound(plain.size()), '\0');
        out.resize(ZSTD_compress(out.data(), out.size(), plain.data(), plain.size(), 4));
        return out;
    }

    // Each layout's seed, written with the files' own coder: a first byte choosing the layout, then
    // the file, plain and compressed.
    void writeObservationSeeds(const fs::path &out)
    {
        using namespace WorkerMiningOptimization;
        GatherPositionObservations gather;
        gather.position = PositionAndVelocity(-2, 300, 0, 0, 128);
        gather.count = 9;
        gather.probability = 200;
        gather.arrivalFrames.insert(-3, 7);
        gather.arrivalWeights.insert(-3, 255);
        gather.resendArrival.arrivalWeights.insert(4, 255);
        // The child is a copy taken while the list of children is still empty, so the tree ends at
        // depth two. What is set above this line appears in both nodes; the second resend below
        // belongs to the root alone.
        gather.children.push_back(gather);
        gather.secondResends.emplace_back().position = PositionAndVelocity(1, 2, 3, 4, 5);
        ReturnPositionObservations back;
        back.position = PositionAndVelocity(50, 60, 1, -1, 64);
        back.arrival.arrivalWeights.insert(12, 255);
        back.arrival.departureSpeeds.extraFramesCode = 78;
        back.children.push_back(back);

        // Wraps a layout's content in the frame the layouts share: a count of 2, then the tiles
        // (3, 4) and (4, 4), each followed by the content. `writeContent` thus runs twice, and the
        // count must match the number of tiles in the loop.
        const auto file = [](const auto &writeContent) {
            ObservationWriter w;
            w.count(2);
            for (std::uint8_t x : {3, 4})
            {
                w.u8(x), w.u8(4);
                writeContent(w);
            }
            return w.out;
        };
        std::vector<std::string> files(8);
        // The index into `files` is the layout number the target switches on. Here and in the
        // later pairs the even layout is Full and the odd one Compact, which must agree with the
        // flags the target passes to its readers.
        for (int layout : {0, 1})
            files[std::size_t(layout)] = file([&](ObservationWriter &w) {
                w.count(1);
                writeGatherNode(w, layout == 0 ? RecordForm::Full : RecordForm::Compact, gather);
            });
        for (int layout : {2, 3})
            files[std::size_t(layout)] = file([&](ObservationWriter &w) {
                w.count(1);
                writeReturnNode(w, layout == 2 ? RecordForm::Full : RecordForm::Compact, back);
            });
        files[4] = file([&](ObservationWriter &w) {
            // The node gets a writer of its own because this layout stores it as a block of bytes
            // beside its state; the target reads that block as a string and decodes it later.
            ObservationWriter node;
            writeGatherNode(node, RecordForm::Compact, gather);
            w.count(1);
            writePositionAndVelocity(w, gather.position);
            w.bytes(node.out);
        });
        files[5] = file([&](ObservationWriter &w) {
            w.count(2);
            writePositionAndVelocity(w, gather.position);
            writePositionAndVelocity(w, back.position);
        });
        for (int layout : {6, 7})
            files[std::size_t(layout)] = file([&](ObservationWriter &w) {
                const RecordForm form = layout == 6 ? RecordForm::Full : RecordForm::Compact;
                ResourceTiming timing;
                timing.frames = 300;
                timing.framesMargin = 5;
                writeResourceTiming(w, form, timing);
                writeResourceTiming(w, form, timing);
                w.count(4);
                for (int k = 0; k < 4; ++k) writeResourceTiming(w, form, timing);
            });
        for (std::size_t layout = 0; layout < files.size(); ++layout)
        {
            // The selector stays outside the compression because the target takes off the first
            // byte before it decompresses. Values 0 to 7 pass through its `% 8` unchanged.
            const std::string selector(1, char(layout));
            writeSeed(out, "layout" + std::to_string(layout) + "-plain", selector + files[layout]);
            writeSeed(out, "layout" + std::to_string(layout) + "-zstd", selector + compressed(files[layout]));
        }
    }

    // Every PvP threshold at its default, and a few members of the kinds that must keep it.
    void writeRecognizersSeeds(const fs::path &out)
    {
        const PvP::RecognizerThresholds defaults;
        json pvp = json::object();
        for (const auto &[name, field] : PvP::recognizerThresholdFields()) pvp[name] = defaults.*field;
        writeSeed(out, "defaults", json{{"PvP", pvp}}.dump(2));
        // By the rule RecognizersFuzz.cpp checks, 4000 fits an int and may be taken. The fraction,
        // the string, null, 4294967296 (2^32) and -2147483649 (one below INT_MIN) must leave the
        // default in place.
        writeSeed(out, "kinds", R"({"PvP":{"proxyWindow":4000,"proxyMainDist":1500.5,"zealotFirstBy":"2700","midGameFrom":4294967296,)"
                                R"("earlyRoboBy":-2147483649,"turtleCannon2By":null,"other":1},"PvT":{"x":1}})");
        writeSeed(out, "not-an-object", R"([{"PvP":{"proxyWindow":1}}])");
    }
}

// Exit status 2 means a missing argument, 1 that an exception ended the run. Seeds written before
// the exception stay on disk, so a failed run can leave a partial corpus.
int main(int argc, char **argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: make_fuzz_seeds OUTPUT [MAPS]\n");
        return 2;
    }
    const fs::path out = argv[1];
    try
    {
        writeMapSeeds(out / "map_folder", argc > 2 ? fs::path(argv[2]) : fs::path());
        writeConfigSeeds(out / "config");
        writeObservationSeeds(out / "observation_file");
        writeRecognizersSeeds(out / "recognizers");
    }
    catch (const std::exception &e)
    {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
