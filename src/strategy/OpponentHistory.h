#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

// The opponent's history file on disk: one compact JSON record per line, oldest first, no line feed
// after the last. Reading keeps every line that parses; writing never leaves a half-written file in
// place of the old one.
namespace OpponentHistory
{
    using Records = std::vector<nlohmann::json>;

    // At most this many records are kept; the oldest go first.
    constexpr std::size_t maxRecords = 500;

    // Every line of the text that parses as JSON, in order. Empty lines, lines that do not parse (a
    // truncated last line among them) and a trailing carriage return are passed over.
    Records parse(std::string_view text);
    // The file's text for the records: compact records separated by single line feeds.
    std::string serialise(const Records &records);

    struct FileContents
    {
        Records records;
        // The file exists but could not be read: it must not be overwritten.
        bool unreadable = false;
    };
    // A missing file or an empty path gives no records and is not unreadable.
    FileContents readFile(const std::string &path);

    // The file name part for an opponent's name: characters that are not safe in a file name (path
    // separators, the reserved punctuation of other platforms, control characters) become "_".
    std::string safeFileName(const std::string &name);

    // The temporary file a rewrite of `path` goes through.
    std::string temporaryPath(const std::string &path);
    // Writes the whole text to the temporary file; false when it cannot be written completely.
    bool writeTemporary(const std::string &path, const std::string &text);
    // Writes the text to the temporary file and renames it over `path`; on any failure `path` is left
    // as it was. False when nothing was replaced.
    bool replaceFile(const std::string &path, const std::string &text);
    // Adds one record after the file's last line without rewriting the file; used when the file
    // could not be read.
    bool appendRecord(const std::string &path, const nlohmann::json &record);
}
