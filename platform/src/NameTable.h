#pragma once

#include <array>
#include <string>
#include <vector>

namespace BWAPI::detail
{
    // Looks up a type's name in a table indexed by id; out-of-range ids read the last (Unknown) entry.
    template<std::size_t N>
    const std::string &nameAt(const std::array<std::string, N> &names, int id)
    {
        if (id < 0 || std::size_t(id) >= N) return names[N - 1];
        return names[std::size_t(id)];
    }

    // Every handle of a type, in id order.
    template<class T>
    std::vector<T> allOf(int count)
    {
        std::vector<T> all;
        all.reserve(std::size_t(count));
        for (int id = 0; id < count; ++id) all.push_back(T(id));
        return all;
    }
}
