/*
 * Locates the bot's configuration files on disk and reads them with a size limit. Lookups try the
 * module's own folder first and then a fixed list of folders relative to the working directory,
 * while opening definitions come from that list alone. File content passes through one reader that
 * returns either text or a problem with its reason, so callers parse what they get and count or
 * ignore failures. The module's folder is worked out once and cached, and accepted opening
 * definitions accumulate in the shared strategies array.
 */
#include "shell/Config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Config
{
    namespace
    {
        namespace fs = std::filesystem;

        // Order is priority: the first folder with a match wins. Names are appended directly, so
        // each entry has to end with a separator.
        const std::array<std::string, 4> searchFolders = {"bwapi-data/AI/Kestrimbard/", "bwapi-data/", "bwapi-data/read/",
                                                          "bwapi-data/write/"};

        // Unset means not looked up yet; a stored "" means the lookup failed or was overridden
        // with nothing, and is not retried.
        std::optional<std::string> moduleDirectoryCache;

        // The error_code overload keeps a failed lookup from throwing; such a path counts as
        // absent.
        bool exists(const std::string &path)
        {
            std::error_code error;
            return fs::exists(path, error);
        }

        // Any address inside this library; the dynamic loader names the file that holds it.
        void anchor() {}

        std::string findModuleDirectory()
        {
            Dl_info info{};
            if (dladdr(reinterpret_cast<void *>(&anchor), &info) == 0 || !info.dli_fname) return "";

            std::string path = info.dli_fname;
            std::error_code error;
            // The loader may report a path relative to the working directory. If it can't be made
            // absolute, the reported path is used as it stands.
            const fs::path absolute = fs::absolute(path, error);
            if (!error) path = absolute.string();

            // Same limits as the Windows build, whose path buffer holds 260 characters.
            if (path.empty() || path.size() >= 260) return "";
            const auto separator = path.find_last_of("/\\");
            if (separator == std::string::npos) return "";
            // Keeps the separator so that a file name can be appended directly: "/opt/ai/lib.so"
            // gives "/opt/ai/".
            return path.substr(0, separator + 1);
        }

        // What an entry that is not a regular file is, for the description.
        std::string kindOf(mode_t mode)
        {
            if (S_ISDIR(mode)) return "a directory";
            if (S_ISFIFO(mode)) return "a pipe";
            if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
            if (S_ISSOCK(mode)) return "a socket";
            return "not a regular file";
        }

        std::string trimLower(const std::string &text)
        {
            const auto first = text.find_first_not_of(" \t\r\n\f\v");
            if (first == std::string::npos) return "";
            const auto last = text.find_last_not_of(" \t\r\n\f\v");
            std::string out = text.substr(first, last - first + 1);
            // Taking unsigned char matters: passing a negative char to std::tolower is undefined.
            std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            return out;
        }

        // First search folder holding a "strategies" directory; "" when none does or on any error.
        std::string findStrategiesFolder()
        {
            for (const auto &folder : searchFolders)
            {
                std::error_code error;
                const std::string candidate = folder + "strategies";
                // A folder whose "strategies" directory is empty still wins; later folders are not
                // merged in.
                if (fs::is_directory(candidate, error)) return candidate;
            }
            return "";
        }

        // The folder's regular ".json" files, sorted by name; empty when the folder cannot be listed.
        std::vector<fs::path> strategyFiles(const std::string &folder)
        {
            std::vector<fs::path> files;
            std::error_code error;
            fs::directory_iterator it(folder, error);
            if (error) return {};
            for (const fs::directory_iterator end; it != end; it.increment(error))
            {
                if (error) return {};
                // Kept apart from the listing's error, so an entry whose type can't be told is
                // left out without ending the listing.
                std::error_code typeError;
                if (it->is_regular_file(typeError) && it->path().extension() == ".json") files.push_back(it->path());
            }
            // A failed increment moves the iterator to the end and so stops the loop; this check
            // then drops the partial list.
            if (error) return {};
            // Directory order is unspecified; sorting keeps the load order the same between runs.
            std::sort(files.begin(), files.end());
            return files;
        }

        // Requires string "name" and "matchup"; "opening" may be missing but must be an array when
        // present. {"name":"A","matchup":"PvP"} passes, and adding "opening":"x" makes it fail.
        bool isValidStrategy(const nlohmann::json &document)
        {
            if (!document.is_object()) return false;
            const auto name = document.find("name");
            const auto matchup = document.find("matchup");
            const auto opening = document.find("opening");
            return name != document.end() && name->is_string() && matchup != document.end() && matchup->is_string() &&
                   (opening == document.end() || opening->is_array());
        }
    }

    std::string findFile(const std::string &name)
    {
        const std::string &moduleFolder = moduleDirectory();
        if (!moduleFolder.empty() && exists(moduleFolder + name)) return moduleFolder + name;
        for (const auto &folder : searchFolders)
            if (exists(folder + name)) return folder + name;
        return "";
    }

    FileText readConfigFile(const std::string &path)
    {
        FileText result;
        // Checked before opening: opening a pipe would wait for a writer, a device may never end.
        struct stat info{};
        if (::stat(path.c_str(), &info) != 0) return {"", FileText::Unreadable, std::strerror(errno)};
        if (!S_ISREG(info.st_mode)) return {"", FileText::Skipped, kindOf(info.st_mode) + ", not a regular file"};

        // O_NONBLOCK keeps the open from waiting if a pipe has taken the file's place since the
        // check above.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return {"", FileText::Unreadable, std::strerror(errno)};
        // The entry may have been replaced since it was looked at.
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
            result = {"", FileText::Skipped, "not a regular file"};
        else if (info.st_size > maxConfigFileBytes)
            result = {"", FileText::Skipped, "larger than 16 MB"};
        else
        {
            char buffer[65536];
            while (true)
            {
                const ssize_t n = ::read(fd, buffer, sizeof(buffer));
                // A signal interrupted the read before any data arrived, so it is simply tried
                // again.
                if (n < 0 && errno == EINTR) continue;
                if (n < 0)
                {
                    // Replacing the whole result also drops text already read, so callers never
                    // see a truncated file.
                    result = {"", FileText::Unreadable, std::strerror(errno)};
                    break;
                }
                if (n == 0) break;
                result.text.append(buffer, std::size_t(n));
                // Checked again while reading because the file can grow after its size was taken.
                // Exactly 16777216 bytes still pass; the text can exceed that by at most one
                // buffer before it is discarded.
                if (result.text.size() > std::size_t(maxConfigFileBytes))
                {
                    result = {"", FileText::Skipped, "larger than 16 MB"};
                    break;
                }
            }
        }
        ::close(fd);
        return result;
    }

    // An empty file and a failed read look the same here; use readConfigFile when the difference
    // matters.
    std::string readFile(const std::string &path) { return readConfigFile(path).text; }

    const std::string &moduleDirectory()
    {
        if (!moduleDirectoryCache) moduleDirectoryCache = findModuleDirectory();
        return *moduleDirectoryCache;
    }

    // The value is used verbatim, so it needs its trailing separator. "" makes findFile skip the
    // module's folder.
    void overrideModuleDirectory(const std::string &directory) { moduleDirectoryCache = directory; }

    // Loads the opening definitions and returns the description's strategies part.
    std::string loadStrategies()
    {
        int appended = 0;
        int skipped = 0;
        int unreadable = 0;
        const std::string folder = findStrategiesFolder();
        if (!folder.empty())
        {
            for (const auto &file : strategyFiles(folder))
            {
                const FileText read = readConfigFile(file.string());
                if (read.problem != FileText::None)
                {
                    // Counts both problems, Skipped and Unreadable; the other counter is for files
                    // that were read but rejected.
                    ++unreadable;
                    continue;
                }
                try
                {
                    nlohmann::json document = nlohmann::json::parse(read.text);
                    if (isValidStrategy(document))
                    {
                        // Appends without clearing, so a second call would add the same
                        // definitions again.
                        strategies.push_back(std::move(document));
                        ++appended;
                    }
                    else
                        ++skipped;
                }
                catch (...)
                {
                    // A parse error costs only this file; the loop goes on with the next.
                    ++skipped;
                }
            }
        }

        // With five files accepted and one malformed, the result is " strategies=5 (skipped 1
        // invalid)".
        std::string text = " strategies=" + std::to_string(appended);
        if (skipped > 0) text += " (skipped " + std::to_string(skipped) + " invalid)";
        if (unreadable > 0) text += " (skipped " + std::to_string(unreadable) + " unreadable)";
        return text;
    }

    // Section headers are ignored, and an unreadable file gives no lines and therefore false.
    bool readLearnModeGate()
    {
        std::istringstream file(readConfigFile("bwapi-data/bwapi.ini").text);
        std::string line;
        while (std::getline(file, line))
        {
            const auto equals = line.find('=');
            if (equals == std::string::npos) continue;
            // The first "learn_mode" line decides, whatever follows it. Trimming also removes the
            // "\r" that getline leaves on Windows line endings, so " Learn_Mode = GATE\r" counts
            // as set.
            if (trimLower(line.substr(0, equals)) == "learn_mode") return trimLower(line.substr(equals + 1)) == "gate";
        }
        return false;
    }
}
