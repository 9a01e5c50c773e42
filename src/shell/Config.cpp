/*
 * Loads the JSON configuration once and records in a single description line how that went. load
 * first has loadParams find, read and parse params.json, and readSettings fill a separate Settings
 * object that replaces the shared one only when the whole document was accepted. If that fails,
 * the defaults apply and the description opens with FALLBACK and the reason. The strategies and
 * two optional files follow, and the optional loader appends its problems to the same description,
 * so loadParams has to come first.
 */
#include "shell/Config.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

namespace Config
{
    Settings settings;
    std::string description;
    // These start as an empty array and empty objects rather than null, so code using them finds
    // the expected kind even when a file is absent.
    nlohmann::json strategies = nlohmann::json::array();
    nlohmann::json recognizers = nlohmann::json::object();
    nlohmann::json fingerprints = nlohmann::json::object();
    // Set by the first load, whether or not the files could be used.
    bool loaded = false;

    namespace
    {
        using json = nlohmann::json;

        // Throws the JSON library's own type error, so a setting of the wrong type reaches the
        // same handler in loadParams as a parse error.
        [[noreturn]] void wrongType(const json &value, const char *expected)
        {
            throw json::type_error::create(302, std::string("type must be ") + expected + ", but is " + value.type_name(),
                                           &value);
        }

        // Integer settings take any number (a fraction is cut toward zero, values beyond the range
        // saturate) and booleans (1 or 0).
        int toInteger(const json &value)
        {
            if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
            // Tested before the signed case because the library also reports unsigned values as
            // integers; reading a huge one as signed would turn it negative.
            if (value.is_number_unsigned())
            {
                const auto v = value.get<std::uint64_t>();
                return v > std::uint64_t(INT_MAX) ? INT_MAX : int(v);
            }
            // Clamped while still 64 bits wide, so -5000000000 becomes INT_MIN instead of
            // wrapping.
            if (value.is_number_integer()) return int(std::clamp<std::int64_t>(value.get<std::int64_t>(), INT_MIN, INT_MAX));
            if (value.is_number_float())
            {
                const double v = value.get<double>();
                // The limits are checked before the cast because converting a double outside the
                // range of int is undefined in C++. Within it, 2.9 gives 2 and -2.9 gives -2.
                if (v >= 2147483647.0) return INT_MAX;
                if (v <= -2147483648.0) return INT_MIN;
                return int(v);
            }
            // Strings, null, arrays and objects end up here.
            wrongType(value, "number");
        }

        // Reads member key of object into the setting; an absent member keeps the setting's value.
        class Reader
        {
        public:
            // Keeps a plain pointer, so the document must outlive the reader. A null pointer
            // stands for a missing section and makes each read leave its setting alone.
            explicit Reader(const json *object) : object(object) {}

            void text(const char *key, std::string &out) const
            {
                // A member that is present but null is not treated as absent: it fails the type
                // check and with it the whole load.
                if (const json *v = member(key))
                {
                    if (!v->is_string()) wrongType(*v, "string");
                    out = v->get<std::string>();
                }
            }
            // Stricter than integer settings: 1 and 0 are rejected here, although toInteger
            // accepts true and false.
            void flag(const char *key, bool &out) const
            {
                if (const json *v = member(key))
                {
                    if (!v->is_boolean()) wrongType(*v, "boolean");
                    out = v->get<bool>();
                }
            }
            void integer(const char *key, int &out) const
            {
                if (const json *v = member(key)) out = toInteger(*v);
            }
            // Whole numbers are accepted too and converted, so 1 and 1.0 read the same.
            void number(const char *key, double &out) const
            {
                if (const json *v = member(key))
                {
                    if (!v->is_number()) wrongType(*v, "number");
                    out = v->get<double>();
                }
            }

        private:
            const json *member(const char *key) const
            {
                if (!object) return nullptr;
                const auto it = object->find(key);
                return it == object->end() ? nullptr : &*it;
            }

            const json *object;
        };

        // A key path's members are read only when the first key holds an object.
        const json *section(const json &document, const char *key)
        {
            // A section that holds something other than an object is treated like a missing one: a
            // plain number under storm_cast raises no error and leaves that section's defaults in
            // place.
            const auto it = document.find(key);
            return it != document.end() && it->is_object() ? &*it : nullptr;
        }

        // Reads the settings in the order of the settings table, so the first wrong-typed member
        // in that order names the failure.
        Settings readSettings(const json &document)
        {
            // Starts from the defaults, which stay wherever the document says nothing.
            Settings s;
            const Reader top(&document);
            const Reader producerCapacity(section(document, "producer_capacity"));

            top.text("strategy_engine", s.strategyEngine);
            // Derived after the text is read, so it also follows the default when the member is
            // absent. Any text other than "new" gives false.
            s.newOpeningSelection = s.strategyEngine == "new";
            top.text("producer_engine", s.producerEngine);
            s.newProducerEngine = s.producerEngine == "new";
            producerCapacity.integer("gates_per_base", s.producerCapacity.gatesPerBase);
            producerCapacity.integer("min_gates", s.producerCapacity.minGates);
            producerCapacity.integer("max_gates", s.producerCapacity.maxGates);
            producerCapacity.integer("from_frame", s.producerCapacity.fromFrame);
            top.text("dt_suspect", s.dtSuspect);
            // Unknown words count as off: "on" gives 2, "record" gives 1 and anything else 0.
            s.dtSuspectMode = s.dtSuspect == "on" ? 2 : (s.dtSuspect == "record" ? 1 : 0);
            top.text("d4_transitions", s.d4Transitions);
            s.d4TransitionsOn = s.d4Transitions == "on";
            producerCapacity.number("bank_divisor", s.producerCapacity.bankDivisor);
            // The divisor is never below 1: 0, a negative value or 0.25 all become 1.0.
            s.producerCapacity.bankDivisor = std::max(s.producerCapacity.bankDivisor, 1.0);

            const Reader attackRatioGate(section(document, "attack_ratio_gate"));
            attackRatioGate.flag("enabled", s.attackRatioGate.enabled);
            attackRatioGate.number("attack", s.attackRatioGate.attack);
            attackRatioGate.number("retreat", s.attackRatioGate.retreat);

            const Reader pvpLategame(section(document, "pvp_lategame"));
            pvpLategame.flag("enabled", s.pvpLategame.enabled);
            pvpLategame.integer("transition_frame", s.pvpLategame.transitionFrame);
            pvpLategame.integer("ht_target", s.pvpLategame.htTarget);
            pvpLategame.integer("reaver_target", s.pvpLategame.reaverTarget);
            pvpLategame.flag("allin_exit_enabled", s.pvpLategame.allinExitEnabled);
            pvpLategame.integer("allin_exit_frame", s.pvpLategame.allinExitFrame);

            top.flag("dt_scout_proactive", s.dtScoutProactive);
            top.flag("opponent_response", s.opponentResponse);

            const Reader exchangeGate(section(document, "exchange_gate"));
            exchangeGate.flag("enabled", s.exchangeGate.enabled);
            exchangeGate.number("min_percent_gain", s.exchangeGate.minPercentGain);

            // For a section with a single setting a temporary reader is enough; a missing section
            // again keeps the default.
            Reader(section(document, "battle_micro")).flag("enabled", s.battleMicro.enabled);
            Reader(section(document, "storm_timing")).flag("enabled", s.stormTiming.enabled);
            Reader(section(document, "storm_amulet")).flag("enabled", s.stormAmulet.enabled);
            Reader(section(document, "archon_merge")).flag("enabled", s.archonMerge.enabled);

            const Reader stormCast(section(document, "storm_cast"));
            stormCast.flag("enabled", s.stormCast.enabled);
            stormCast.integer("min_enemies", s.stormCast.minEnemies);

            const Reader stormWindow(section(document, "storm_window"));
            stormWindow.flag("enabled", s.stormWindow.enabled);
            stormWindow.integer("min_frame", s.stormWindow.minFrame);

            Reader(section(document, "fap_ht_value")).flag("enabled", s.fapHtValue.enabled);

            const Reader armyComposition(section(document, "army_composition"));
            armyComposition.flag("enabled", s.armyComposition.enabled);
            armyComposition.number("zealot_ratio", s.armyComposition.zealotRatio);

            const Reader stormGuard(section(document, "storm_guard"));
            stormGuard.flag("enabled", s.stormGuard.enabled);
            stormGuard.number("penalty", s.stormGuard.penalty);

            const Reader windowPush(section(document, "window_push"));
            windowPush.flag("enabled", s.windowPush.enabled);
            windowPush.number("army_ratio", s.windowPush.armyRatio);
            windowPush.integer("min_frame", s.windowPush.minFrame);

            const Reader expandThrottle(section(document, "expand_throttle"));
            expandThrottle.flag("enabled", s.expandThrottle.enabled);
            expandThrottle.integer("min_frame", s.expandThrottle.minFrame);

            const Reader frameGovernor(section(document, "frame_governor"));
            frameGovernor.text("mode", s.frameGovernor.mode);
            frameGovernor.integer("limit_ms", s.frameGovernor.limitMs);
            frameGovernor.integer("skip_max", s.frameGovernor.skipMax);
            return s;
        }

        // The description is one line of the game-start log: control characters from the files are
        // written as \xNN.
        std::string escapeControls(const std::string &text)
        {
            std::string out;
            for (const char ch : text)
            {
                // Where char is signed, bytes from 0x80 up are negative and would pass the test
                // below as control characters. The cast lets UTF-8 text through unchanged.
                const auto c = static_cast<unsigned char>(ch);
                if (c < 0x20 || c == 0x7F)
                {
                    // Room for the backslash, the x, two hex digits and the terminating zero; a
                    // newline becomes \x0A.
                    char escaped[5];
                    std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
                    out += escaped;
                }
                else
                    out += ch;
            }
            return out;
        }

        // A text setting as the description shows it: cut after 80 characters, escaped as above.
        std::string shown(const std::string &text)
        {
            constexpr std::size_t limit = 80;
            // The limit counts bytes. The loop below moves the cut back over UTF-8 continuation
            // bytes so that no character is split: if a three-byte character starts at byte 79,
            // the cut moves from 80 to 79.
            std::size_t end = std::min(text.size(), limit);
            while (end < text.size() && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
            // Escaping follows the cut, so an escape sequence is not broken in half, though the
            // result can be longer than 80 characters.
            std::string out = escapeControls(text.substr(0, end));
            if (end < text.size()) out += "...(" + std::to_string(text.size()) + " characters)";
            return out;
        }

        // A ratio as its first four characters printed with six decimals (0.28 gives "0.28").
        std::string ratio(double value)
        {
            char text[64];
            // A very large value is truncated to the buffer, which does no harm as only the first
            // four characters are used. They are cut, not rounded: 0.999 gives "0.99" and 12.5
            // gives "12.5".
            std::snprintf(text, sizeof(text), "%.6f", value);
            return std::string(text).substr(0, 4);
        }

        // Builds the success line from the settings just read, naming mostly the features that are
        // switched on. The document is passed as well because some entries depend on a section
        // being present, not just on the resulting value.
        std::string describe(const std::string &path, const json &version, const json &document, const Settings &s)
        {
            std::string d = "ok " + path + " v" + version.dump() + " engine=" + shown(s.strategyEngine);
            if (s.dtSuspectMode != 0) d += " dtSuspect=" + shown(s.dtSuspect);
            if (s.d4TransitionsOn) d += " d4=on";
            // A gate that is on merely by default is not shown; the section has to be in the file.
            if (section(document, "attack_ratio_gate") && s.attackRatioGate.enabled) d += " atkGate=on";
            if (section(document, "pvp_lategame"))
            {
                if (s.pvpLategame.enabled) d += " late=on";
                if (s.pvpLategame.allinExitEnabled) d += " allinExit=on";
            }
            if (s.dtScoutProactive) d += " dtScout=pro";
            if (s.opponentResponse) d += " oppResp=on";
            if (s.exchangeGate.enabled) d += " exGate=on";
            if (s.battleMicro.enabled) d += " bMicro=on";
            if (s.stormTiming.enabled) d += " stormTiming=on";
            if (s.stormAmulet.enabled) d += " stormAmulet=on";
            if (s.archonMerge.enabled) d += " archonMerge=on";
            // The number after the slash is the threshold in force, so a minimum of 3 enemies
            // reads stormCast=on/3.
            if (s.stormCast.enabled) d += " stormCast=on/" + std::to_string(s.stormCast.minEnemies);
            if (s.stormWindow.enabled) d += " stormWindow=on/" + std::to_string(s.stormWindow.minFrame);
            if (s.fapHtValue.enabled) d += " fapHtValue=on";
            if (s.armyComposition.enabled) d += " armyComp=on/" + ratio(s.armyComposition.zealotRatio);
            if (s.stormGuard.enabled) d += " stormGuard=on/" + ratio(s.stormGuard.penalty);
            if (s.windowPush.enabled)
                d += " windowPush=on/" + ratio(s.windowPush.armyRatio) + "@" + std::to_string(s.windowPush.minFrame);
            if (s.expandThrottle.enabled) d += " expandThrottle=on@" + std::to_string(s.expandThrottle.minFrame);
            // Shown whenever the section exists, whatever its mode says. A limit of 40 and a skip
            // of 2 end the entry with /40ms/skip2.
            if (section(document, "frame_governor"))
                d += " gov=" + shown(s.frameGovernor.mode) + "/" + std::to_string(s.frameGovernor.limitMs) + "ms/skip" +
                     std::to_string(s.frameGovernor.skipMax);
            return d;
        }

        // A parse error quotes the token it stopped at; a runaway token (a whole file of digits, a
        // string without its closing quote) is cut to 80 characters so the description stays one line.
        // A number too large for a double is called out of range.
        std::string shortenedMessage(std::string message)
        {
            constexpr std::size_t limit = 80;
            const std::string overflow = "number overflow parsing '";
            // Must come before the marker search, because the second marker is part of the wording
            // put in here.
            if (const auto at = message.find(overflow); at != std::string::npos)
                message.replace(at, overflow.size(), "number out of range: '");
            std::size_t tokenStart = std::string::npos;
            // The first marker found wins and tokenStart then points just past the opening quote.
            for (const std::string marker : {"last read: '", "out of range: '"})
            {
                if (const auto at = message.find(marker); at != std::string::npos)
                {
                    tokenStart = at + marker.size();
                    break;
                }
            }
            // A message that quotes no token is only escaped.
            if (tokenStart == std::string::npos) return escapeControls(message);
            // The token ends the message or stands before what the parser expected.
            std::size_t tokenEnd = message.rfind("'; expected ");
            // Without an expected part, the closing quote should be the last character. The search
            // above runs from the back because the token itself may contain the same words.
            if (tokenEnd == std::string::npos || tokenEnd < tokenStart) tokenEnd = message.size() - 1;
            // If no closing quote is where it should be, the message has another shape and is
            // passed on whole rather than cut at a wrong place.
            if (tokenEnd < tokenStart || message[tokenEnd] != '\'') return escapeControls(message);
            const std::size_t tokenLength = tokenEnd - tokenStart;
            if (tokenLength <= limit) return escapeControls(message);
            // A token of 5000 digits keeps its first 80, followed by the note (5000 characters)
            // and whatever stood after the closing quote. As in shown, the cut moves back so that
            // it does not split a UTF-8 character.
            std::size_t cut = tokenStart + limit;
            while (cut > tokenStart && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
            return escapeControls(message.substr(0, cut)) + "'... (" + std::to_string(tokenLength) + " characters)" +
                   escapeControls(message.substr(tokenEnd + 1));
        }

        // Reads "params.json" into the settings and returns the description's opening part.
        std::string loadParams()
        {
            const std::string path = findFile("params.json");
            if (path.empty()) return "FALLBACK defaults (params.json not found)";

            const FileText file = readConfigFile(path);
            // Skipped and unreadable files are reported apart, each with its own reason, and both
            // leave the defaults in force.
            if (file.problem == FileText::Skipped)
                return "FALLBACK defaults (params.json skipped: " + path + " is " + file.reason + ")";
            if (file.problem == FileText::Unreadable)
                return "FALLBACK defaults (params.json unreadable: " + path + ": " + file.reason + ")";

            try
            {
                const json document = json::parse(file.text);
                // For a document that is not an object the iterator is end(), and the test below
                // rejects it before version is dereferenced. The version must be a whole number: 2
                // passes, while 2.0 and "2" do not.
                const auto version = document.is_object() ? document.find("version") : document.end();
                if (!document.is_object() || version == document.end() || !version->is_number_integer())
                    return "FALLBACK defaults (params.json schema reject: " + path + ")";

                // Reading and describing both work on a local copy, so an exception from either
                // leaves no half-filled settings behind.
                Settings read = readSettings(document);
                std::string text = describe(path, *version, document, read);
                settings = std::move(read);
                return text;
            }
            catch (const std::exception &e)
            {
                // One bad member costs the whole file: even the members read correctly before it
                // are given up for the defaults.
                settings = Settings{};
                return "FALLBACK defaults (params.json parse: " + shortenedMessage(e.what()) + ")";
            }
            catch (...)
            {
                // Covers exceptions not derived from std::exception, so they do not escape from
                // load either.
                settings = Settings{};
                return "FALLBACK defaults (params.json parse: unknown error)";
            }
        }
    }

    void load()
    {
        // Later calls do nothing, so a changed file is not picked up again. The flag is set before
        // the work starts, which means a failed load is not retried.
        if (loaded) return;
        loaded = true;

        // Assigns the description while the following steps append to it; run later, it would wipe
        // their notes.
        description = loadParams();
        description += loadStrategies();
        loadOptionalJson("recognizers.json", recognizers, "recognizers");
        loadOptionalJson("fingerprints.json", fingerprints, "fingerprints");
    }

    void loadOptionalJson(const std::string &fileName, nlohmann::json &target, const std::string &label)
    {
        const std::string path = findFile(fileName);
        // A missing optional file is normal: the target stays as it was and the description does
        // not mention it.
        if (path.empty()) return;
        const FileText file = readConfigFile(path);
        if (file.problem == FileText::Skipped)
        {
            description += " " + label + "(skipped: " + file.reason + ")";
            return;
        }
        if (file.problem == FileText::Unreadable)
        {
            description += " " + label + "(unreadable: " + file.reason + ")";
            return;
        }
        try
        {
            // Parsed into a local value first, so a failure leaves the target untouched.
            json document = json::parse(file.text);
            // Valid JSON of another kind, such as an array, is refused because the target is meant
            // to stay an object.
            if (document.is_object())
                target = std::move(document);
            else
                description += " " + label + "(schema reject)";
        }
        catch (...)
        {
            // Only the fact of the failure is noted, without the parser's message that loadParams
            // would include.
            description += " " + label + "(parse fail)";
        }
    }
}
