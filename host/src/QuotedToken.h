#pragma once

#include <cstdio>
#include <string>

namespace host
{
    // A token from outside input as messages show it: in single quotes, cut after 80 characters
    // (without splitting a UTF-8 sequence) and with control characters written as \xNN, so a
    // runaway line or binary garbage cannot flood or garble the terminal.
    inline std::string quotedToken(const std::string &token)
    {
        constexpr std::size_t shown = 80;
        std::size_t end = token.size() <= shown ? token.size() : shown;
        while (end < token.size() && end > 0 && (static_cast<unsigned char>(token[end]) & 0xC0) == 0x80) --end;
        std::string text = "'";
        for (std::size_t i = 0; i < end; ++i)
        {
            const auto c = static_cast<unsigned char>(token[i]);
            if (c < 0x20 || c == 0x7F)
            {
                char escaped[5];
                std::snprintf(escaped, sizeof(escaped), "\\x%02X", c);
                text += escaped;
            }
            else
                text += char(c);
        }
        text += "'";
        if (end < token.size()) text += "... (" + std::to_string(token.size()) + " characters)";
        return text;
    }
}
