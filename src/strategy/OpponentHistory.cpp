/*
 * Converts game records to and from line-based text and guards the file that holds them.
 * readFile() tells a missing file, which is an empty history, from one that exists but cannot be
 * read, so that a caller knows when a rewrite would lose data. replaceFile() builds the new text
 * beside the old file and then renames it, while appendRecord() needs none of the old content.
 */
#include "strategy/OpponentHistory.h"

#include <filesystem>
#include <fstream>

namespace OpponentHistory
{
    Records parse(std::string_view text)
    {
        Records records;
        std::size_t start = 0;
        while (start <= text.size())
        {
            std::size_t end = text.find('\n', start);
            // The last line has no line feed, so it runs to the end of the text; start then passes
            // size() and the loop ends.
            if (end == std::string_view::npos) end = text.size();
            std::string_view line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (!line.empty())
            {
                // With exceptions turned off, a bad line comes back as a discarded value and costs
                // only itself.
                nlohmann::json value = nlohmann::json::parse(line, nullptr, false);
                if (!value.is_discarded()) records.push_back(std::move(value));
            }
            start = end + 1;
        }
        return records;
    }

    std::string serialise(const Records &records)
    {
        std::string text;
        for (std::size_t i = 0; i < records.size(); ++i)
        {
            if (i > 0) text += '\n';
            // Bytes that are not valid UTF-8 are replaced, where the default would throw. Line
            // feeds inside strings are escaped, so a record stays on one line.
            text += records[i].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        return text;
    }

    FileContents readFile(const std::string &path)
    {
        FileContents contents;
        if (path.empty()) return contents;
        std::error_code error;
        const auto status = std::filesystem::status(path, error);
        // Tested before error, because a missing file may set the error code as well.
        if (status.type() == std::filesystem::file_type::not_found) return contents;
        if (error || status.type() != std::filesystem::file_type::regular)
        {
            contents.unreadable = true;
            return contents;
        }

        std::ifstream file(path, std::ios::binary);
        if (!file.is_open())
        {
            contents.unreadable = true;
            return contents;
        }
        std::string text;
        // The last read usually falls short and fails, yet gcount() still holds its bytes: 70000
        // bytes arrive as 65536 and then 4464.
        char buffer[65536];
        while (file.read(buffer, sizeof buffer) || file.gcount() > 0) text.append(buffer, std::size_t(file.gcount()));
        // Stopping anywhere but at the end counts as unreadable, so that part of a history is not
        // taken for the whole.
        if (file.bad() || !file.eof())
        {
            contents.unreadable = true;
            return contents;
        }
        contents.records = parse(text);
        return contents;
    }

    std::string safeFileName(const std::string &name)
    {
        static const std::string_view reserved = "/\\:*?\"<>|";
        std::string safe;
        // Unsigned, so that bytes from 0x80 up are not negative and mistaken for control
        // characters; they pass through unchanged.
        for (unsigned char c : name)
            safe += (c < 0x20 || c == 0x7f || reserved.find(char(c)) != std::string_view::npos) ? '_' : char(c);
        return safe;
    }

    std::string temporaryPath(const std::string &path) { return path + ".tmp"; }

    bool writeTemporary(const std::string &path, const std::string &text)
    {
        std::ofstream file(temporaryPath(path), std::ios::binary | std::ios::trunc);
        if (!file.is_open()) return false;
        file.write(text.data(), std::streamsize(text.size()));
        // Closing flushes the buffer, so a write that fails only then still shows in fail().
        file.close();
        return !file.fail();
    }

    bool replaceFile(const std::string &path, const std::string &text)
    {
        const std::string temporary = temporaryPath(path);
        std::error_code error;
        if (!writeTemporary(path, text))
        {
            std::filesystem::remove(temporary, error);
            return false;
        }
        std::filesystem::rename(temporary, path, error);
        if (error)
        {
            std::filesystem::remove(temporary, error);
            return false;
        }
        return true;
    }

    bool appendRecord(const std::string &path, const nlohmann::json &record)
    {
        std::error_code error;
        const auto size = std::filesystem::file_size(path, error);
        // A missing file gives an error and an empty one size 0; both start without a line feed.
        // Otherwise the line feed ends the previous record first.
        const bool startsLine = !error && size > 0;
        std::ofstream file(path, std::ios::binary | std::ios::app);
        if (!file.is_open()) return false;
        const std::string line = (startsLine ? "\n" : "") + serialise({record});
        file.write(line.data(), std::streamsize(line.size()));
        file.close();
        return !file.fail();
    }
}
