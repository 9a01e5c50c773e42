/*
 * Keeps the record of the current game and the history of past games against this opponent.
 * initialize loads the history and starts a fresh record, update fills in events as they happen,
 * and onGameEnd adds the result and writes the history back. The record is one shared JSON object
 * that the strategy setters also append to. The opponent's name and the learn mode together decide
 * the file name, so both must be settled before a path is built.
 */
#include "strategy/Opponent.h"

#include "map/Base.h"
#include "map/Map.h"
#include "map/PathFinding.h"
#include "shell/Config.h"
#include "shell/DataFiles.h"
#include "shell/FrameCounter.h"
#include "strategy/OpponentHistory.h"
#include "units/MyUnitImpl.h"
#include "units/Units.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <cctype>
#include <ctime>

namespace Opponent
{
    bool enemyRaceUnknown = false;
    bool learnMode = false;
    std::vector<nlohmann::json> history;
    // Set when the file was read and decides at game end whether it is rewritten or only appended
    // to.
    bool historyUnreadable = false;
    nlohmann::json gameRecord = nlohmann::json::object();
    // Holds only keys that went through writeKey. The placeholders set at the start are not in it,
    // so it tells a real event from a default.
    std::set<std::string> writtenKeys;

    namespace
    {
        // The largest 32-bit int marks an event that has not happened, so a real frame number
        // always compares as earlier.
        constexpr int notYet = 2147483647;

        std::string name;

        // Drops white space and lowers the case, so "Red Dragon 7" becomes "reddragon7" and
        // variants of a name share one history. The characters are taken as unsigned because
        // isspace and tolower are undefined for negative values.
        std::string normalisedEnemyName()
        {
            if (!BWAPI::BroodwarPtr) return "";
            const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
            if (!enemy) return "";
            std::string text;
            for (unsigned char c : enemy->getName())
                if (!std::isspace(c)) text += char(std::tolower(c));
            return text;
        }

        // Random and Unknown give false, so enemyRaceUnknown stays set for them.
        bool isKnownRace(BWAPI::Race race)
        {
            return race == BWAPI::Races::Protoss || race == BWAPI::Races::Terran || race == BWAPI::Races::Zerg;
        }

        std::string localTimeNow()
        {
            const std::time_t now = std::time(nullptr);
            std::tm local{};
            localtime_r(&now, &local);
            char text[32];
            // strftime returns 0 when the text does not fit and leaves the buffer unspecified,
            // hence the empty string. The 19 characters of this format fit easily.
            return std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) ? text : "";
        }

        void writeKey(const std::string &key, const nlohmann::json &value)
        {
            gameRecord[key] = value;
            writtenKeys.insert(key);
        }

        // Stores the frame at which a completed enemy unit, neither building nor worker, is first
        // seen within 800 pixels of our main's centre. Once the placeholder is replaced the first
        // test returns early, so later units cannot overwrite it.
        void recordFirstAttack()
        {
            if (currentFrame >= 20000 || gameRecord.value("enemyFirstAttackFrame", notYet) != notYet) return;
            const Base *ourMain = Map::getPlayerBases(BWAPI::BroodwarPtr->self()).main;
            const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
            if (!ourMain || !enemy) return;
            for (BWAPI::Unit unit : enemy->getUnits())
            {
                if (!unit->exists() || !unit->isCompleted()) continue;
                if (unit->getType().isBuilding() || unit->getType().isWorker()) continue;
                if (unit->getDistance(ourMain->centre) >= 800) continue;
                writeKey("enemyFirstAttackFrame", currentFrame);
                return;
            }
        }

        // Records an enemy force in our main while our own army is away. Both sides need at least
        // four units, and frame 11999 is the last one that counts.
        void recordSneakAttack()
        {
            if (currentFrame > 11999 || writtenKeys.count("sneakAttack")) return;
            Base *ourMain = Map::getPlayerBases(BWAPI::BroodwarPtr->self()).main;
            const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
            if (!ourMain || !enemy) return;
            const Base *enemyMain = Map::getPlayerBases(enemy).main;
            // These cheap tests come before the loop, which asks for two ground distances per
            // unit.
            if (!enemyMain || Units::enemyUnitsAtBase(ourMain).size() < 4) return;

            int away = 0;
            for (BWAPI::UnitType type : {BWAPI::UnitTypes::Protoss_Zealot, BWAPI::UnitTypes::Protoss_Dragoon})
            {
                const auto units = Units::myCompletedUnitsByType.find(type);
                if (units == Units::myCompletedUnitsByType.end()) continue;
                for (const auto &unit : units->second)
                {
                    if (!unit->gameUnit) continue;
                    const auto [x, y] = unit->position;
                    const int toOurs = PathFinding::getGroundDistance(2, x, y, ourMain->centre.x, ourMain->centre.y, type);
                    const int toTheirs =
                        PathFinding::getGroundDistance(2, x, y, enemyMain->centre.x, enemyMain->centre.y, type);
                    // A unit is away when the enemy main is as near by ground as ours or nearer:
                    // 3000 to ours and 1200 to theirs counts.
                    if (toOurs >= toTheirs) ++away;
                }
            }
            if (away >= 4) writeKey("sneakAttack", currentFrame);
        }

        std::string historyPath(bool forWriting) { return DataFiles::resolvePath(historyFileBase(), "json", forWriting); }
    }

    void initialize()
    {
        writtenKeys.clear();
        // Learn mode and name are set before historyPath is called below, since the file name is
        // built from both.
        learnMode = Config::readLearnModeGate();
        name = normalisedEnemyName();
        const BWAPI::Player enemy = BWAPI::BroodwarPtr->enemy();
        enemyRaceUnknown = !enemy || !isKnownRace(enemy->getRace());

        history.clear();
        gameRecord = nlohmann::json::object();
        gameRecord["startTime"] = localTimeNow();

        OpponentHistory::FileContents contents = OpponentHistory::readFile(historyPath(false));
        history = std::move(contents.records);
        historyUnreadable = contents.unreadable;

        gameRecord["mapHash"] = BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->mapHash() : "";
        // Gives every record the same keys, so an event that never came reads as the placeholder
        // instead of being absent.
        for (const char *key : {"pylonInOurMain", "firstDarkTemplarCompleted", "firstMutaliskCompleted",
                                "firstLurkerAtOurMain", "sneakAttack"})
            gameRecord[key] = notYet;
        gameRecord["elevatoredUnits"] = 0;
        gameRecord["enemyFirstAttackFrame"] = notYet;
        gameRecord["myStrategy"] = nlohmann::json::array();
        gameRecord["enemyStrategy"] = nlohmann::json::array();
    }

    // Safe to call each frame, as both recorders stop by themselves once their event is stored or
    // their time has passed.
    void update()
    {
        recordFirstAttack();
        recordSneakAttack();
    }

    void onGameEnd(bool isWinner)
    {
        const BWAPI::Player self = BWAPI::BroodwarPtr ? BWAPI::BroodwarPtr->self() : nullptr;
        gameRecord["won"] = isWinner;
        gameRecord["endIsVictorious"] = self && self->isVictorious();
        gameRecord["endIsDefeated"] = self && self->isDefeated();

        // The push copies the record, so the result fields have to be set before it.
        history.push_back(gameRecord);
        // New records go to the back, so trimming the front drops the oldest: three over the limit
        // removes the first three.
        if (history.size() > OpponentHistory::maxRecords)
            history.erase(history.begin(), history.end() - std::ptrdiff_t(OpponentHistory::maxRecords));

        // A history we could not read is never replaced: this game's record is added after it, and
        // the summary, which would count only this game, is left as it was.
        const std::string path = historyPath(true);
        if (historyUnreadable)
        {
            OpponentHistory::appendRecord(path, gameRecord);
            return;
        }
        OpponentHistory::replaceFile(path, OpponentHistory::serialise(history));
        OpponentHistory::replaceFile(DataFiles::resolvePath(historyFileBase() + "_agg", "json", true),
                                     openingSummary(history).dump() + "\n");
    }

    // Tries again while the name is empty, which covers a call made before the enemy was
    // available.
    const std::string &getName()
    {
        if (name.empty()) name = normalisedEnemyName();
        return name;
    }

    // Appends a pair of frame and name, so a change of strategy during the game keeps the earlier
    // entries.
    void setMyStrategy(const std::string &strategy)
    {
        gameRecord["myStrategy"].push_back(nlohmann::json::array({currentFrame, strategy}));
    }

    void setEnemyStrategy(const std::string &strategy)
    {
        gameRecord["enemyStrategy"].push_back(nlohmann::json::array({currentFrame, strategy}));
    }

    // The prefix keeps learn mode games in files of their own, apart from the regular history, and
    // the summary file inherits it.
    std::string historyFileBase()
    {
        return std::string(learnMode ? "scratch_kestrimbard_" : "kestrimbard_") + OpponentHistory::safeFileName(getName());
    }
}
