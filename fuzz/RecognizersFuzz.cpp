// Fuzz target of the reader of "recognizers.json": the input is the file. The harness reads it as
// a game start does and fills the PvP thresholds from it; every threshold must be its default or
// the integer the document gives under its name, and nothing may throw.
#include "shell/Config.h"
#include "strategy/PvP.h"
#include "strategy/RecognizerThresholds.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
    namespace fs = std::filesystem;

    fs::path scratch;

    void removeScratch()
    {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }

    [[noreturn]] void finding(const char *what, const std::string &detail)
    {
        std::fprintf(stderr, "finding: %s: %s\n", what, detail.c_str());
        std::abort();
    }

    // What the document says of one threshold, worked out independently of the reader.
    bool expected(const nlohmann::json &document, const char *name, int fallback, int &out)
    {
        out = fallback;
        if (!document.is_object() || !document.contains("PvP") || !document["PvP"].is_object()) return true;
        const nlohmann::json &pvp = document["PvP"];
        if (!pvp.contains(name)) return true;
        const nlohmann::json &v = pvp[name];
        if (v.is_number_unsigned() && v.get<unsigned long long>() <= (unsigned long long)INT_MAX) out = int(v.get<unsigned long long>());
        else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX)
            out = int(v.get<long long>());
        return true;
    }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "kestrimbard-recognizers-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) finding("scratch directory", pattern);
    scratch = pattern;
    fs::create_directories(scratch / "bwapi-data");
    fs::current_path(scratch);
    std::atexit(removeScratch);
    Config::overrideModuleDirectory("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::ofstream("bwapi-data/recognizers.json", std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(data), std::streamsize(size));

    Config::description.clear();
    Config::recognizers = nlohmann::json::object();
    Config::loadOptionalJson("recognizers.json", Config::recognizers, "recognizers");
    if (!Config::recognizers.is_object()) finding("document", Config::description);

    const PvP::RecognizerThresholds defaults;
    const PvP::RecognizerThresholds loaded =
        RecognizerThresholds::load(Config::recognizers, "PvP", PvP::recognizerThresholdFields());
    for (const auto &[name, field] : PvP::recognizerThresholdFields())
    {
        int want = 0;
        expected(Config::recognizers, name, defaults.*field, want);
        if (loaded.*field != want) finding("threshold", std::string(name) + " is " + std::to_string(loaded.*field) + ", wanted " + std::to_string(want));
    }
    return 0;
}
