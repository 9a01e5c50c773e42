/*
 * Checks how configuration files on disk become settings, opening strategies, optional documents
 * and the one-line description of what was loaded. Most tests write files into a temporary work
 * directory, call Config::load and compare the description and the values with what they expect.
 * The loaded state is shared by the whole process and a second load does nothing, so a test that
 * needs another load resets the shell state and sets the module folder again first. File lookup
 * and the learn mode switch are called directly, since they answer from the files present at that
 * moment.
 */
#include "ShellTestSupport.h"
#include "shell/Config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sys/stat.h>

using ShellTest::TempWorkDir;

namespace
{
    // Gives each test an empty work directory with a module folder in it. Relative paths such as
    // bwapi-data/params.json resolve inside that directory.
    class ConfigTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Without this reset a load in an earlier test would make the load in this one do
            // nothing.
            ShellTest::resetShellState();
            std::filesystem::create_directories(dir.path() / "module");
            // The trailing slash matters: file names are appended directly to this string, here
            // and in the paths the tests expect.
            moduleDir = (dir.path() / "module").string() + "/";
            Config::overrideModuleDirectory(moduleDir);
        }
        void TearDown() override { ShellTest::resetShellState(); }

        // As a member it is built before SetUp and destroyed after TearDown, so the files last for
        // the whole test.
        TempWorkDir dir;
        std::string moduleDir;
    };

    // Built without any file, so it holds the initial values of the fields and serves as the
    // reference for every fallback.
    const Config::Settings defaults;

    // Compares a sample, not every field: the first setting read, a value derived from it, and
    // some from later sections. That is enough to notice a load that failed halfway and kept part
    // of what it had read.
    bool sameAsDefaults(const Config::Settings &s)
    {
        return s.strategyEngine == defaults.strategyEngine && s.newOpeningSelection == defaults.newOpeningSelection &&
               s.producerCapacity.gatesPerBase == defaults.producerCapacity.gatesPerBase &&
               s.pvpLategame.enabled == defaults.pvpLategame.enabled &&
               s.stormCast.minEnemies == defaults.stormCast.minEnemies &&
               s.frameGovernor.mode == defaults.frameGovernor.mode &&
               s.frameGovernor.limitMs == defaults.frameGovernor.limitMs;
    }
}

TEST_F(ConfigTest, DescriptionAndValuesForATableOfParamsFiles)
{
    // One row: the file's text, the expected description and a check on the resulting settings.
    struct Case
    {
        const char *name;
        const char *params;  // nullptr: no file at all
        // Compared in full, except when it equals the parse prefix below; then the parser's own
        // message follows and only the two ends are compared.
        std::string description;
        std::function<bool(const Config::Settings &)> check;
    };
    const std::string p = "bwapi-data/params.json";
    // Left open at the end because the wording after it comes from the JSON parser and differs
    // from row to row.
    const std::string parse = "FALLBACK defaults (params.json parse: ";
    // The version must be a JSON integer: 2.0 is refused, -3 is accepted. A wrongly typed setting
    // discards the whole file, including settings read before it, but a section that is not an
    // object is just ignored. Integer settings are lenient: 4.9 becomes 4, true becomes 1 and 1e20
    // stops at 2147483647, whereas true for a ratio is an error. A bank divisor below 1 is raised
    // to 1. An empty pvp_lategame object changes no value, yet makes its entry appear in the
    // description.
    const Case cases[] = {
        {"missing", nullptr, "FALLBACK defaults (params.json not found) strategies=0", sameAsDefaults},
        {"fraction version", R"({"version":2.0})", "FALLBACK defaults (params.json schema reject: " + p + ") strategies=0",
         sameAsDefaults},
        {"no version", R"({"strategy_engine":"new"})",
         "FALLBACK defaults (params.json schema reject: " + p + ") strategies=0", sameAsDefaults},
        {"root not an object", R"([1])", "FALLBACK defaults (params.json schema reject: " + p + ") strategies=0",
         sameAsDefaults},
        {"negative version", R"({"version":-3})", "ok " + p + " v-3 engine=legacy strategies=0", sameAsDefaults},
        {"wrong-typed first setting", R"({"version":1,"strategy_engine":5})", parse, sameAsDefaults},
        {"wrong-typed late setting undoes earlier ones",
         R"({"version":1,"strategy_engine":"new","frame_governor":{"limit_ms":"x"}})", parse, sameAsDefaults},
        {"boolean for a number setting", R"({"version":1,"army_composition":{"zealot_ratio":true}})", parse,
         sameAsDefaults},
        {"number for a flag", R"({"version":1,"dt_scout_proactive":1})", parse, sameAsDefaults},
        {"null for a text", R"({"version":1,"dt_suspect":null})", parse, sameAsDefaults},
        {"syntax error", R"({"version":1,)", parse, sameAsDefaults},
        {"empty file", "", parse, sameAsDefaults},
        {"governor mode only", R"({"version":1,"frame_governor":{"mode":"ladder"}})",
         "ok " + p + " v1 engine=legacy gov=ladder/55ms/skip3 strategies=0",
         [](const Config::Settings &s) { return s.frameGovernor.mode == "ladder" && s.frameGovernor.limitMs == 55; }},
        {"section that is not an object keeps its defaults", R"({"version":1,"frame_governor":5})",
         "ok " + p + " v1 engine=legacy strategies=0", sameAsDefaults},
        {"empty late-game object", R"({"version":1,"pvp_lategame":{}})",
         "ok " + p + " v1 engine=legacy late=on allinExit=on strategies=0",
         [](const Config::Settings &s) { return s.pvpLategame.enabled && s.pvpLategame.allinExitEnabled; }},
        {"bank divisor raised to 1", R"({"version":1,"producer_capacity":{"bank_divisor":0.5}})",
         "ok " + p + " v1 engine=legacy strategies=0",
         [](const Config::Settings &s) { return s.producerCapacity.bankDivisor == 1.0; }},
        {"ratio printed with two decimals", R"({"version":1,"army_composition":{"enabled":true,"zealot_ratio":0.333}})",
         "ok " + p + " v1 engine=legacy armyComp=on/0.33 strategies=0",
         [](const Config::Settings &s) { return s.armyComposition.zealotRatio == 0.333; }},
        {"integer from a fraction and a boolean",
         R"({"version":1,"storm_cast":{"enabled":true,"min_enemies":4.9},"storm_window":{"enabled":true,"min_frame":true}})",
         "ok " + p + " v1 engine=legacy stormCast=on/4 stormWindow=on/1 strategies=0",
         [](const Config::Settings &s) { return s.stormCast.minEnemies == 4 && s.stormWindow.minFrame == 1; }},
        {"integer beyond the range saturates", R"({"version":1,"frame_governor":{"limit_ms":1e20,"skip_max":-9e18}})",
         "ok " + p + " v1 engine=legacy gov=measure/2147483647ms/skip-2147483648 strategies=0",
         [](const Config::Settings &s) { return s.frameGovernor.limitMs == 2147483647; }},
        {"dt suspect record", R"({"version":1,"dt_suspect":"record"})",
         "ok " + p + " v1 engine=legacy dtSuspect=record strategies=0",
         [](const Config::Settings &s) { return s.dtSuspectMode == 1; }},
        {"dt suspect other text", R"({"version":1,"dt_suspect":"maybe"})", "ok " + p + " v1 engine=legacy strategies=0",
         [](const Config::Settings &s) { return s.dtSuspectMode == 0; }},
    };

    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row needs a load of its own, and load acts only once until the state is reset.
        ShellTest::resetShellState();
        Config::overrideModuleDirectory(moduleDir);
        // Clears the previous row's file, so that a row with nullptr has no file wherever it
        // stands in the table.
        std::filesystem::remove(dir.path() / "bwapi-data" / "params.json");
        // An empty string is not nullptr: it writes a file of zero bytes, which is a parse error
        // and not a missing file.
        if (c.params) dir.write("bwapi-data/params.json", c.params);

        Config::load();
        if (c.description == parse)
        {
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for the prefix.
            EXPECT_EQ(Config::description.rfind(parse, 0), 0u) << Config::description;
            // The strategies count follows even after a failed parse, since the openings are
            // loaded independently of the parameters.
            EXPECT_NE(Config::description.find(") strategies=0"), std::string::npos) << Config::description;
        }
        else
            EXPECT_EQ(Config::description, c.description);
        // Runs for the fallback rows too: a correct message with half-applied settings would still
        // fail.
        EXPECT_TRUE(c.check(Config::settings));
    }
}

// Every number here differs from its default, so a setting that is not read, or is read into the
// wrong field, shows up below.
TEST_F(ConfigTest, EverySettingCustomised)
{
    dir.write("bwapi-data/params.json", R"({"version":7,"strategy_engine":"new","producer_engine":"new",
        "producer_capacity":{"gates_per_base":5,"min_gates":2,"max_gates":30,"from_frame":9000,"bank_divisor":2.5},
        "dt_suspect":"on","d4_transitions":"on","attack_ratio_gate":{"enabled":true,"attack":1.5,"retreat":0.7},
        "pvp_lategame":{"enabled":false,"transition_frame":14000,"ht_target":6,"reaver_target":3,
                        "allin_exit_enabled":false,"allin_exit_frame":18000},
        "dt_scout_proactive":true,"opponent_response":true,"exchange_gate":{"enabled":true,"min_percent_gain":0.1},
        "battle_micro":{"enabled":true},"storm_timing":{"enabled":true},"storm_amulet":{"enabled":true},
        "archon_merge":{"enabled":true},"storm_cast":{"enabled":true,"min_enemies":4},
        "storm_window":{"enabled":true,"min_frame":12000},"fap_ht_value":{"enabled":true},
        "army_composition":{"enabled":true,"zealot_ratio":0.4},"storm_guard":{"enabled":true,"penalty":0.5},
        "window_push":{"enabled":true,"army_ratio":1.3,"min_frame":14000},
        "expand_throttle":{"enabled":true,"min_frame":16000},
        "frame_governor":{"mode":"ladder","limit_ms":40,"skip_max":2}})");
    Config::load();

    // Ratios are printed with two decimals, so 0.4 reads 0.40. The late-game entries are absent
    // because that section is switched off here, and the producer settings have no entry at all;
    // only the checks below cover them.
    EXPECT_EQ(Config::description,
              "ok bwapi-data/params.json v7 engine=new dtSuspect=on d4=on atkGate=on dtScout=pro oppResp=on exGate=on "
              "bMicro=on stormTiming=on stormAmulet=on archonMerge=on stormCast=on/4 stormWindow=on/12000 fapHtValue=on "
              "armyComp=on/0.40 stormGuard=on/0.50 windowPush=on/1.30@14000 expandThrottle=on@16000 "
              "gov=ladder/40ms/skip2 strategies=0");

    const Config::Settings &s = Config::settings;
    // This flag and the next are derived: they are true because the two engine texts are "new".
    EXPECT_TRUE(s.newOpeningSelection);
    EXPECT_TRUE(s.newProducerEngine);
    EXPECT_EQ(s.producerCapacity.gatesPerBase, 5);
    EXPECT_EQ(s.producerCapacity.minGates, 2);
    EXPECT_EQ(s.producerCapacity.maxGates, 30);
    EXPECT_EQ(s.producerCapacity.fromFrame, 9000);
    // Already at least 1, so the lower bound leaves it alone.
    EXPECT_EQ(s.producerCapacity.bankDivisor, 2.5);
    // The text becomes a number: "on" gives 2, "record" gives 1, and a text that is neither gives
    // 0.
    EXPECT_EQ(s.dtSuspectMode, 2);
    EXPECT_TRUE(s.d4TransitionsOn);
    EXPECT_TRUE(s.attackRatioGate.enabled);
    // Exact comparison works for these fractions because the JSON text and the C++ literal round
    // to the same double.
    EXPECT_EQ(s.attackRatioGate.attack, 1.5);
    EXPECT_EQ(s.attackRatioGate.retreat, 0.7);
    EXPECT_FALSE(s.pvpLategame.enabled);
    EXPECT_EQ(s.pvpLategame.transitionFrame, 14000);
    EXPECT_EQ(s.pvpLategame.htTarget, 6);
    EXPECT_EQ(s.pvpLategame.reaverTarget, 3);
    EXPECT_FALSE(s.pvpLategame.allinExitEnabled);
    EXPECT_EQ(s.pvpLategame.allinExitFrame, 18000);
    EXPECT_TRUE(s.dtScoutProactive);
    EXPECT_TRUE(s.opponentResponse);
    EXPECT_TRUE(s.exchangeGate.enabled);
    EXPECT_EQ(s.exchangeGate.minPercentGain, 0.1);
    EXPECT_TRUE(s.battleMicro.enabled);
    EXPECT_TRUE(s.stormTiming.enabled);
    EXPECT_TRUE(s.stormAmulet.enabled);
    EXPECT_TRUE(s.archonMerge.enabled);
    EXPECT_TRUE(s.stormCast.enabled);
    EXPECT_EQ(s.stormCast.minEnemies, 4);
    EXPECT_TRUE(s.stormWindow.enabled);
    EXPECT_EQ(s.stormWindow.minFrame, 12000);
    EXPECT_TRUE(s.fapHtValue.enabled);
    EXPECT_TRUE(s.armyComposition.enabled);
    EXPECT_EQ(s.armyComposition.zealotRatio, 0.4);
    EXPECT_TRUE(s.stormGuard.enabled);
    EXPECT_EQ(s.stormGuard.penalty, 0.5);
    EXPECT_TRUE(s.windowPush.enabled);
    EXPECT_EQ(s.windowPush.armyRatio, 1.3);
    EXPECT_EQ(s.windowPush.minFrame, 14000);
    EXPECT_TRUE(s.expandThrottle.enabled);
    EXPECT_EQ(s.expandThrottle.minFrame, 16000);
    EXPECT_EQ(s.frameGovernor.mode, "ladder");
    EXPECT_EQ(s.frameGovernor.limitMs, 40);
    EXPECT_EQ(s.frameGovernor.skipMax, 2);
}

// Reads the untouched defaults object, not Config::settings, so the result does not depend on any
// load. A default changed on purpose has to be changed here as well, and in the descriptions above
// that print it.
TEST_F(ConfigTest, DefaultsMatchTheSettingsTable)
{
    const Config::Settings &s = defaults;
    EXPECT_EQ(s.strategyEngine, "legacy");
    EXPECT_EQ(s.producerEngine, "legacy");
    EXPECT_EQ(s.producerCapacity.gatesPerBase, 4);
    EXPECT_EQ(s.producerCapacity.minGates, 3);
    EXPECT_EQ(s.producerCapacity.maxGates, 25);
    EXPECT_EQ(s.producerCapacity.fromFrame, 10000);
    // The default is also the smallest value the loader accepts for the divisor.
    EXPECT_EQ(s.producerCapacity.bankDivisor, 1.0);
    EXPECT_EQ(s.dtSuspect, "off");
    EXPECT_EQ(s.d4Transitions, "off");
    EXPECT_EQ(s.attackRatioGate.attack, 1.25);
    EXPECT_EQ(s.attackRatioGate.retreat, 0.8);
    // Late game and its all-in exit start switched on, which is why an empty pvp_lategame object
    // is already described as late=on allinExit=on.
    EXPECT_TRUE(s.pvpLategame.enabled);
    EXPECT_EQ(s.pvpLategame.transitionFrame, 15000);
    EXPECT_EQ(s.pvpLategame.htTarget, 4);
    EXPECT_EQ(s.pvpLategame.reaverTarget, 2);
    EXPECT_TRUE(s.pvpLategame.allinExitEnabled);
    EXPECT_EQ(s.pvpLategame.allinExitFrame, 17000);
    EXPECT_EQ(s.exchangeGate.minPercentGain, 0.05);
    EXPECT_EQ(s.stormCast.minEnemies, 3);
    EXPECT_EQ(s.stormWindow.minFrame, 13000);
    EXPECT_EQ(s.armyComposition.zealotRatio, 0.28);
    EXPECT_EQ(s.stormGuard.penalty, 0.55);
    EXPECT_EQ(s.windowPush.armyRatio, 1.15);
    EXPECT_EQ(s.windowPush.minFrame, 13000);
    EXPECT_EQ(s.expandThrottle.minFrame, 15600);
    EXPECT_EQ(s.frameGovernor.mode, "measure");
    // This and the skip limit are the 55ms/skip3 seen in descriptions where only the governor's
    // mode was given.
    EXPECT_EQ(s.frameGovernor.limitMs, 55);
    EXPECT_EQ(s.frameGovernor.skipMax, 3);
}

// The order is tested from its end: the write folder is searched last and the module folder first.
TEST_F(ConfigTest, SearchOrderOfTheConfigurationFiles)
{
    // Each row adds a file in a folder earlier in the search order than the rows before.
    const std::pair<std::string, std::string> rows[] = {
        {"bwapi-data/write/", "bwapi-data/write/params.json"},
        {"bwapi-data/read/", "bwapi-data/read/params.json"},
        {"bwapi-data/", "bwapi-data/params.json"},
        {"bwapi-data/AI/Kestrimbard/", "bwapi-data/AI/Kestrimbard/params.json"},
        {"module/", moduleDir + "params.json"},
    };
    for (const auto &[folder, expected] : rows)
    {
        // Files from earlier rows stay in place, so each new one has to win over all of them. In
        // the last row five candidates exist and the module folder's is returned.
        dir.write(folder + "params.json", R"({"version":1})");
        EXPECT_EQ(Config::findFile("params.json"), expected);
    }

    ShellTest::resetShellState();  // no module folder known: it is skipped
    // The module folder's file is still on disk, so getting the next candidate shows that the
    // folder is not looked at, rather than searched in vain.
    Config::overrideModuleDirectory("");
    EXPECT_EQ(Config::findFile("params.json"), "bwapi-data/AI/Kestrimbard/params.json");
}

namespace
{
    // Puts an entry that is not a plain readable file at path: reading a pipe would wait for a
    // writer for ever and /dev/zero would never end, so a reader that opens them hangs the test.
    void makeEntry(const std::string &kind, const std::filesystem::path &path)
    {
        // The strategies folder, for one, may not exist yet when an entry is placed in it.
        std::filesystem::create_directories(path.parent_path());
        if (kind == "directory") std::filesystem::create_directories(path);
        else if (kind == "pipe") ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (kind == "device") std::filesystem::create_symlink("/dev/zero", path);
        else if (kind == "oversized")
        {
            // The temporary stream closes at the end of this statement, so the two bytes are on
            // disk before the file is resized.
            std::ofstream(path) << "{}";
            // One byte above the limit, the smallest size that must be refused. Resizing fills the
            // rest with zeros, so no 16 MB have to be written by the test.
            std::filesystem::resize_file(path, std::uintmax_t(Config::maxConfigFileBytes) + 1);
        }
        // Unreadable even for root, who may open any file: the start of a process's memory is unmapped.
        else if (kind == "unreadable") std::filesystem::create_symlink("/proc/self/mem", path);
    }
}

// Puts the same kind of bad entry in the place of each file that is read: parameters, recognizers,
// one opening and the host's ini. None may stop the load, and the good opening beside the bad one
// must still be loaded.
TEST_F(ConfigTest, EntriesThatAreNotReadableFilesAreReportedNotParsed)
{
    struct Case
    {
        const char *kind;
        // PATH stands for the full path, filled in later because it depends on the temporary
        // directory. The recognizers message has no path.
        std::string params, recognizers;
    };
    // The first four are turned down by type or size, hence "skipped". The last looks like a
    // regular file and fails only when it is read, so its message carries the system's error text.
    const Case cases[] = {
        {"directory", "skipped: PATH is a directory, not a regular file", "skipped: a directory, not a regular file"},
        {"pipe", "skipped: PATH is a pipe, not a regular file", "skipped: a pipe, not a regular file"},
        {"device", "skipped: PATH is a device, not a regular file", "skipped: a device, not a regular file"},
        {"oversized", "skipped: PATH is larger than 16 MB", "skipped: larger than 16 MB"},
        {"unreadable", "unreadable: PATH: Input/output error", "unreadable: Input/output error"},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.kind);
        ShellTest::resetShellState();
        Config::overrideModuleDirectory(moduleDir);
        // remove_all copes with whatever kind the previous row left, a directory included, and
        // removes a symbolic link without touching its target.
        std::filesystem::remove_all(dir.path() / "bwapi-data");
        std::filesystem::remove_all(moduleDir + "params.json");
        // The entry found first is skipped; the search does not go on to the good file behind it.
        dir.write("bwapi-data/params.json", R"({"version":1})");
        // The module folder comes first in the search order, so this entry is the one found.
        makeEntry(c.kind, moduleDir + "params.json");
        makeEntry(c.kind, dir.path() / "bwapi-data/recognizers.json");
        dir.write("bwapi-data/strategies/a.json", R"({"name":"A","matchup":"PvP"})");
        makeEntry(c.kind, dir.path() / "bwapi-data/strategies/b.json");
        makeEntry(c.kind, dir.path() / "bwapi-data/bwapi.ini");

        Config::load();
        std::string params = c.params;
        // Replaces the four letters of PATH; every row's text contains them, so find always
        // succeeds.
        params.replace(params.find("PATH"), 4, moduleDir + "params.json");
        // A strategies entry that is not a regular file is not an opening file at all.
        const bool regularStrategy = std::string(c.kind) == "oversized" || std::string(c.kind) == "unreadable";
        // The count of 1 is the good opening. An oversized or unreadable one is reported as
        // skipped, while a directory, pipe or device with that name is passed over in silence.
        EXPECT_EQ(Config::description, "FALLBACK defaults (params.json " + params + ") strategies=1" +
                                           (regularStrategy ? " (skipped 1 unreadable)" : "") + " recognizers(" + c.recognizers + ")");
        EXPECT_TRUE(sameAsDefaults(Config::settings));
        EXPECT_EQ(Config::strategies.size(), 1u);
        // The ini reader meets the same entry and must answer false instead of hanging or
        // throwing.
        EXPECT_FALSE(Config::readLearnModeGate());
    }
}

// A damaged file can hold a token of any length, and the parser's message repeats it. The
// description has to stay a short line all the same.
TEST_F(ConfigTest, ParseErrorsQuoteAtMost80CharactersOfTheBadToken)
{
    // 5000 digits are far beyond the range of a double, which ends near 1.8e308, so the parser
    // reports the number as out of range.
    const std::string digits(5000, '7');
    // The text ends in \q, which is not a valid JSON escape, so parsing fails only after 3000
    // letters have been read into the token.
    const std::string text = std::string(R"({"version":1,"dt_suspect":")") + std::string(3000, 'a') + "\\q\"}";
    struct Case
    {
        std::string params, message;
    };
    // In the second row the stray x does not change the message: the number ends before it and is
    // already out of range.
    const Case cases[] = {
        {R"({"version":)" + digits + "}", "number out of range: '7777"},
        {R"({"version":)" + digits + "x}", "number out of range: '7777"},
        {text, "last read: '\"aaaa"},
    };
    for (const auto &[params, message] : cases)
    {
        ShellTest::resetShellState();
        Config::overrideModuleDirectory(moduleDir);
        dir.write("bwapi-data/params.json", params);
        Config::load();
        SCOPED_TRACE(Config::description);
        EXPECT_EQ(Config::description.rfind("FALLBACK defaults (params.json parse: ", 0), 0u);
        EXPECT_NE(Config::description.find(message), std::string::npos);
        // The closing quote followed by dots and a bracket is the mark of a shortened token, so
        // this fails if the whole token was printed.
        EXPECT_NE(Config::description.find("'... ("), std::string::npos);
        // Leaves room for the fixed words and 80 quoted characters, but not for 3000 or 5000.
        EXPECT_LT(Config::description.size(), 400u);
    }
}

// Files a and b are good; an opening list may be left out. Three are invalid: c has an object as
// its opening, d lacks the closing brace and e has a number as its name. The text file, the
// upper-case extension and the directory named sub.json do not count as openings, so they are not
// among the 3 skipped.
TEST_F(ConfigTest, StrategiesFolder)
{
    dir.write("bwapi-data/strategies/a.json", R"({"name":"A","matchup":"PvP","opening":[]})");
    dir.write("bwapi-data/strategies/b.json", R"({"name":"B","matchup":"PvZ"})");
    dir.write("bwapi-data/strategies/c.json", R"({"name":"C","matchup":"PvT","opening":{}})");
    dir.write("bwapi-data/strategies/d.json", R"({"name":"D")");
    dir.write("bwapi-data/strategies/e.json", R"({"name":5,"matchup":"PvT"})");
    dir.write("bwapi-data/strategies/notes.txt", R"({"name":"X","matchup":"PvT"})");
    dir.write("bwapi-data/strategies/upper.JSON", R"({"name":"Y","matchup":"PvT"})");
    std::filesystem::create_directories(dir.path() / "bwapi-data/strategies/sub.json");
    // Later folders of the search list and the module folder are not used.
    dir.write("bwapi-data/read/strategies/z.json", R"({"name":"Z","matchup":"PvP"})");
    // For params.json this folder would come first; openings are not taken from it.
    dir.write("module/strategies/m.json", R"({"name":"M","matchup":"PvP"})");

    Config::load();
    // The openings are loaded although there is no params.json, and the invalid ones do not keep
    // the good ones out.
    EXPECT_EQ(Config::description, "FALLBACK defaults (params.json not found) strategies=2 (skipped 3 invalid)");
    ASSERT_EQ(Config::strategies.size(), 2u);
    // The order is that of the file names. Reading a directory promises no order by itself, so
    // this expectation needs a sorted list.
    EXPECT_EQ(Config::strategies[0]["name"], "A");
    EXPECT_EQ(Config::strategies[1]["name"], "B");
}

// With no other strategies folder the module's is still not used as a fallback, and it is not
// mentioned as skipped either.
TEST_F(ConfigTest, StrategiesOnlyInTheModuleFolderAreNotLoaded)
{
    dir.write("module/strategies/m.json", R"({"name":"M","matchup":"PvP"})");
    Config::load();
    EXPECT_EQ(Config::description, "FALLBACK defaults (params.json not found) strategies=0");
}

// A missing document and a good one both leave the description unchanged; only a problem adds a
// suffix.
TEST_F(ConfigTest, OptionalDocuments)
{
    struct Case
    {
        // nullptr means no file for either document, while an empty string means an empty file,
        // which fails to parse.
        const char *recognizers;
        const char *fingerprints;
        std::string suffix;
    };
    // Text that is not JSON is a parse failure. Valid JSON whose root is not an object, such as
    // [1] or a plain string, is a schema reject. When both documents fail, recognizers is named
    // first.
    const Case cases[] = {
        {nullptr, nullptr, ""},
        {R"({"PvP":{"workerRushWindow":3000}})", R"({"version":2})", ""},
        {"[1]", nullptr, " recognizers(schema reject)"},
        {"garbage", R"("text")", " recognizers(parse fail) fingerprints(schema reject)"},
        {nullptr, "", " fingerprints(parse fail)"},
    };
    for (const Case &c : cases)
    {
        ShellTest::resetShellState();
        Config::overrideModuleDirectory(moduleDir);
        // Both files go before each row; otherwise a nullptr row would find the one written by the
        // row before it.
        std::filesystem::remove(dir.path() / "bwapi-data/recognizers.json");
        std::filesystem::remove(moduleDir + "fingerprints.json");
        if (c.recognizers) dir.write("bwapi-data/recognizers.json", c.recognizers);
        // Written to the module folder while recognizers goes to bwapi-data, so both places are
        // covered.
        if (c.fingerprints) dir.write("module/fingerprints.json", c.fingerprints);

        Config::load();
        EXPECT_EQ(Config::description, "FALLBACK defaults (params.json not found) strategies=0" + c.suffix);
        // Holds after a failure as well, so code that looks up keys does not have to check for
        // another JSON type first.
        EXPECT_TRUE(Config::recognizers.is_object());
        EXPECT_TRUE(Config::fingerprints.is_object());
    }
    // The last good case left its documents in place.
    ShellTest::resetShellState();
    // The last row had no recognizers file, so a good one is written and loaded afresh to check
    // its content.
    Config::overrideModuleDirectory(moduleDir);
    dir.write("bwapi-data/recognizers.json", R"({"PvP":{"workerRushWindow":3000}})");
    Config::load();
    EXPECT_EQ(Config::recognizers["PvP"]["workerRushWindow"], 3000);
}

// The second file is valid and would change both the version and the engine, so an unchanged
// description and flag show that the second load read nothing.
TEST_F(ConfigTest, LoadsOncePerProcess)
{
    dir.write("bwapi-data/params.json", R"({"version":1,"strategy_engine":"new"})");
    Config::load();
    // A copy, not a reference; a reference would be compared with itself after the second load.
    const std::string first = Config::description;
    dir.write("bwapi-data/params.json", R"({"version":2})");
    Config::load();
    EXPECT_EQ(Config::description, first);
    EXPECT_TRUE(Config::settings.newOpeningSelection);
}

// Key and value match in any case, with spaces and a carriage return trimmed. Section headings and
// lines without an equals sign are passed over. The first learn_mode line decides, so train
// followed by gate gives false. Both words must match whole: xlearn_mode and gated do not count.
TEST_F(ConfigTest, LearnModeFromTheHostIni)
{
    const std::pair<const char *, bool> cases[] = {
        {nullptr, false},
        {"learn_mode = Gate\n", true},
        {"[ai]\r\n  LEARN_MODE=gate  \r\n", true},
        {"no separator here\nlearn_mode=gate\n", true},
        {"learn_mode=train\nlearn_mode=gate\n", false},
        {"xlearn_mode=gate\n", false},
        {"learn_mode=gated\n", false},
    };
    // No reset between rows: the answer comes from the file on each call and not from the loaded
    // configuration.
    for (const auto &[content, expected] : cases)
    {
        // Lets the nullptr row stand for a host without an ini file, whatever its place in the
        // table.
        std::filesystem::remove(dir.path() / "bwapi-data/bwapi.ini");
        if (content) dir.write("bwapi-data/bwapi.ini", content);
        EXPECT_EQ(Config::readLearnModeGate(), expected) << (content ? content : "(no file)");
    }
}

TEST_F(ConfigTest, ControlCharactersOfABadTokenAreEscaped)
{
    // Found by fuzzing: the parser quotes a DEL byte as it stands.
    dir.write("bwapi-data/params.json", "{\"version\":1,\"storm_cast\":{\"enabled\":fals\x7f}}");
    Config::load();
    // The byte appears as the four characters \x7F, with upper-case digits, so the description
    // stays printable when it is logged.
    EXPECT_NE(Config::description.find("fals\\x7F') strategies=0"), std::string::npos) << Config::description;
}

// Text settings are free text, so a long one or one with a line break could spoil the one-line
// description. Only the display is shortened and escaped.
TEST_F(ConfigTest, TextSettingsAreShownOnOneLineOfAtMost80Characters)
{
    const std::string engine(100, 'e');
    // Inside the raw string \n is a JSON escape, so the file holds a backslash and an n, and the
    // parser turns them into a real line break.
    dir.write("bwapi-data/params.json",
              R"({"version":1,"strategy_engine":")" + engine + R"(","frame_governor":{"mode":"lad\nder"}})");
    Config::load();
    // Of the 100 letters the first 80 are shown, followed by the full length. The line break in
    // the mode is shown as \x0A, so "lad" and "der" stay on one line.
    EXPECT_EQ(Config::description, "ok bwapi-data/params.json v1 engine=" + engine.substr(0, 80) +
                                       "...(100 characters) gov=lad\\x0Ader/55ms/skip3 strategies=0");
    // The setting itself keeps the whole text.
    EXPECT_EQ(Config::settings.strategyEngine, engine);
    // In this ordinary literal \n is the line break itself, which the stored setting keeps
    // unescaped.
    EXPECT_EQ(Config::settings.frameGovernor.mode, "lad\nder");
}
