#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

// The named integer thresholds a matchup's recognizer predicates read (frames, unit counts, pixel
// distances). Each matchup keeps one record with built-in defaults; "recognizers.json" may override
// any of them under the matchup's object ({"PvP": {"proxyWindow": 4000}}).
namespace RecognizerThresholds
{
    // The override of one threshold: the matchup object's member of that name when its value is an
    // integer that fits in 32 bits. Anything else (no such member, a fraction, a string, a number
    // out of range, a document or matchup member that is not an object) gives none.
    std::optional<int> overrideOf(const nlohmann::json &document, const char *matchup, const char *name);

    // A record's thresholds by name, in record order.
    template <class Record>
    using Fields = std::vector<std::pair<const char *, int Record::*>>;

    // The defaults of Record with the document's overrides applied.
    template <class Record>
    Record load(const nlohmann::json &document, const char *matchup, const Fields<Record> &fields)
    {
        Record record;
        for (const auto &[name, field] : fields)
            if (const auto value = overrideOf(document, matchup, name)) record.*field = *value;
        return record;
    }
}
