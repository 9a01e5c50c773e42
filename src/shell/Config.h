#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Process-wide settings from "params.json", read once per process by the first game start.
// Every setting holds its built-in default until then, and again after any failure to read the file.
// Each field is named after its key path in "params.json" ("frame_governor"."limit_ms" is
// settings.frameGovernor.limitMs).
namespace Config
{
    struct ProducerCapacity
    {
        int gatesPerBase = 4;
        int minGates = 3;
        int maxGates = 25;
        int fromFrame = 10000;
        double bankDivisor = 1.0;  // never below 1.0
    };

    struct AttackRatioGate
    {
        bool enabled = false;
        double attack = 1.25;
        double retreat = 0.8;
    };

    struct PvpLategame
    {
        bool enabled = true;
        int transitionFrame = 15000;
        int htTarget = 4;
        int reaverTarget = 2;
        bool allinExitEnabled = true;
        int allinExitFrame = 17000;
    };

    struct ExchangeGate
    {
        bool enabled = false;
        double minPercentGain = 0.05;
    };

    struct Toggle
    {
        bool enabled = false;
    };

    struct StormCast
    {
        bool enabled = false;
        int minEnemies = 3;
    };

    struct StormWindow
    {
        bool enabled = false;
        int minFrame = 13000;
    };

    struct ArmyComposition
    {
        bool enabled = false;
        double zealotRatio = 0.28;
    };

    struct StormGuard
    {
        bool enabled = false;
        double penalty = 0.55;
    };

    struct WindowPush
    {
        bool enabled = false;
        double armyRatio = 1.15;
        int minFrame = 13000;
    };

    struct ExpandThrottle
    {
        bool enabled = false;
        int minFrame = 15600;
    };

    struct FrameGovernor
    {
        std::string mode = "measure";  // only "ladder" changes behaviour
        int limitMs = 55;
        int skipMax = 3;
    };

    struct Settings
    {
        std::string strategyEngine = "legacy";
        bool newOpeningSelection = false;  // "strategy_engine" is exactly "new"
        std::string producerEngine = "legacy";
        bool newProducerEngine = false;  // "producer_engine" is exactly "new"
        ProducerCapacity producerCapacity;
        std::string dtSuspect = "off";
        int dtSuspectMode = 0;  // "on" 2, "record" 1, anything else 0
        std::string d4Transitions = "off";
        bool d4TransitionsOn = false;  // "d4_transitions" is exactly "on"
        AttackRatioGate attackRatioGate;
        PvpLategame pvpLategame;
        bool dtScoutProactive = false;
        bool opponentResponse = false;
        ExchangeGate exchangeGate;
        Toggle battleMicro;
        Toggle stormTiming;
        Toggle stormAmulet;
        Toggle archonMerge;
        StormCast stormCast;
        StormWindow stormWindow;
        Toggle fapHtValue;
        ArmyComposition armyComposition;
        StormGuard stormGuard;
        WindowPush windowPush;
        ExpandThrottle expandThrottle;
        FrameGovernor frameGovernor;
    };

    extern Settings settings;

    // One line saying what was loaded; written into every game-start line.
    extern std::string description;
    // Valid opening definitions of the "strategies" folder, in load order.
    extern nlohmann::json strategies;
    // Contents of "recognizers.json" and "fingerprints.json" (empty objects when absent).
    extern nlohmann::json recognizers;
    extern nlohmann::json fingerprints;
    // Set by the first load of the process; later loads do nothing.
    extern bool loaded;

    // Reads everything once per process. Never throws: failures leave the defaults in force and are
    // named in the description.
    void load();

    // First of the module's folder and the search folders holding name, or "" when none does.
    std::string findFile(const std::string &name);
    // Configuration files are read only when they are regular files of at most this size.
    constexpr long long maxConfigFileBytes = 16ll * 1024 * 1024;

    // A configuration file's content, or why it was not read.
    struct FileText
    {
        enum Problem
        {
            None,
            Skipped,     // not a regular file (a directory, pipe, device...) or too large: never read
            Unreadable,  // a regular file that could not be opened or read
        };
        std::string text;
        Problem problem = None;
        std::string reason;  // for the description: "a pipe, not a regular file", "Permission denied"...
    };
    // Reads a configuration file without blocking on a pipe or device and without reading past the
    // size limit.
    FileText readConfigFile(const std::string &path);
    // The whole file, or "" when it cannot be read as above.
    std::string readFile(const std::string &path);
    // Appends the valid opening definitions of the first "strategies" folder of the search folders;
    // returns the description's strategies part.
    std::string loadStrategies();
    // Replaces target by the file's object; notes a failure in the description.
    void loadOptionalJson(const std::string &fileName, nlohmann::json &target, const std::string &label);

    // Folder of the module's own library, separator included; "" when it cannot be told.
    const std::string &moduleDirectory();
    // Lets tests stand in for the library's folder.
    void overrideModuleDirectory(const std::string &directory);

    // Whether "bwapi-data/bwapi.ini" sets "learn_mode" to "gate" (scratch opponent files).
    bool readLearnModeGate();
}
