#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzinput
{
    // One fuzz input stands for several files: their texts joined by NUL bytes, in a fixed order.
    // Missing parts are empty; bytes past the last part's separator belong to the last part.
    inline std::vector<std::string> split(const std::uint8_t *data, std::size_t size, std::size_t parts)
    {
        std::vector<std::string> out(parts);
        std::size_t part = 0;
        for (std::size_t i = 0; i < size; ++i)
        {
            const char c = char(data[i]);
            if (c == '\0' && part + 1 < parts) ++part;
            else out[part] += c;
        }
        return out;
    }

    inline std::string join(const std::vector<std::string> &parts)
    {
        std::string out;
        for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? std::string(1, '\0') : std::string()) + parts[i];
        return out;
    }

    // A message from a reader of outside input: one line, printable, and short however long the
    // input's tokens are.
    inline bool isTidyMessage(const std::string &message, std::size_t maxLength)
    {
        if (message.empty() || message.size() > maxLength) return false;
        for (unsigned char c : message)
            if (c < 0x20 || c == 0x7F) return false;
        return true;
    }
}
