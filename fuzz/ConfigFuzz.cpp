// Fuzz target of the configuration reader: the input holds "params.json", "recognizers.json",
// "fingerprints.json", one file of the "strategies" folder and "bwapi.ini" (see FuzzInput.h). The
// harness writes them into a scratch working directory and loads them as a game start would.
#include "FuzzInput.h"

#include "shell/Config.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
    namespace fs = std::filesystem;

    const char *const fileNames[] = {"bwapi-data/params.json", "bwapi-data/recognizers.json", "bwapi-data/fingerprints.json",
                                     "bwapi-data/strategies/opening.json", "bwapi-data/bwapi.ini"};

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

    void resetConfig()
    {
        Config::settings = Config::Settings{};
        Config::description.clear();
        Config::strategies = nlohmann::json::array();
        Config::recognizers = nlohmann::json::object();
        Config::fingerprints = nlohmann::json::object();
        Config::loaded = false;
    }

    bool startsWith(const std::string &text, const char *prefix) { return text.rfind(prefix, 0) == 0; }
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Memory-backed when the machine has it: a million runs write five million files.
    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "kestrimbard-config-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) finding("scratch directory", pattern);
    scratch = pattern;
    fs::create_directories(scratch / "bwapi-data" / "strategies");
    fs::current_path(scratch);
    std::atexit(removeScratch);
    Config::overrideModuleDirectory("");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<std::string> parts = fuzzinput::split(data, size, 5);
    for (std::size_t i = 0; i < parts.size(); ++i) std::ofstream(fileNames[i], std::ios::binary | std::ios::trunc) << parts[i];

    resetConfig();
    Config::load();
    Config::readLearnModeGate();

    const std::string &d = Config::description;
    if (!startsWith(d, "ok bwapi-data/params.json v") && !startsWith(d, "FALLBACK defaults (params.json "))
        finding("description beginning", d);
    if (!fuzzinput::isTidyMessage(d, 1000)) finding("untidy description", d);
    if (!Config::strategies.is_array() || Config::strategies.size() > 1) finding("strategies", d);
    if (!Config::recognizers.is_object() || !Config::fingerprints.is_object()) finding("documents", d);
    return 0;
}
