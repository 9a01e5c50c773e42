/*
 * Extracts crash guard messages that were added to a log after a chosen moment. The caller takes
 * logMark beforehand and hands it to crashGuardLinesSince, which reads on from that byte.
 */
#include "host/ModuleLog.h"

#include <fstream>

namespace host
{
    namespace
    {
        const std::string guardPrefix = "CRASH GUARD: ";
        const std::string guardTail = " - degrading to minimal mode";
    }

    std::uintmax_t logMark(const std::filesystem::path &log)
    {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(log, ec);
        // A log that does not exist yet gives 0, so everything written later counts as new.
        return ec ? 0 : size;
    }

    std::vector<std::string> crashGuardLinesSince(const std::filesystem::path &log, std::uintmax_t mark)
    {
        std::vector<std::string> found;
        std::ifstream in(log, std::ios::binary);
        if (!in) return found;
        // A log now shorter than the mark was started afresh and is read from its beginning: mark
        // 500 with 120 bytes starts at 0.
        if (mark <= logMark(log)) in.seekg(std::streamoff(mark));

        std::string line;
        while (std::getline(in, line))
        {
            if (in.eof()) break; // a line still being written
            if (line.rfind(guardPrefix, 0) != 0) continue;
            line.erase(0, guardPrefix.size());
            if (line.size() >= guardTail.size() && line.compare(line.size() - guardTail.size(), guardTail.size(), guardTail) == 0)
                line.erase(line.size() - guardTail.size());
            found.push_back(line);
        }
        return found;
    }
}
