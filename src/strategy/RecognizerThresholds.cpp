/*
 * Looks up one integer override by matchup and name, giving no value whenever a step of the lookup
 * fails, so that the caller's default stays.
 */
#include "strategy/RecognizerThresholds.h"

#include <cstdint>
#include <limits>

namespace RecognizerThresholds
{
    std::optional<int> overrideOf(const nlohmann::json &document, const char *matchup, const char *name)
    {
        if (!document.is_object()) return std::nullopt;
        const auto section = document.find(matchup);
        if (section == document.end() || !section->is_object()) return std::nullopt;
        const auto member = section->find(name);
        if (member == section->end()) return std::nullopt;

        // A value that does not fit would wrap into a threshold nobody wrote: keep the default.
        if (member->is_number_unsigned())
        {
            // Unsigned goes first because is_number_integer also accepts unsigned values, and a
            // huge one would wrap when read as signed. 3000000000 exceeds 2147483647 and is
            // dropped.
            const auto value = member->get<std::uint64_t>();
            if (value > std::uint64_t(std::numeric_limits<int>::max())) return std::nullopt;
            return int(value);
        }
        if (member->is_number_integer())
        {
            // Negative numbers arrive here; -5 fits and is returned.
            const auto value = member->get<std::int64_t>();
            if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
            return int(value);
        }
        return std::nullopt;
    }
}
