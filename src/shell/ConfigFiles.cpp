#include "shell/Config.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace Config
{
    namespace
    {
        namespace fs = std::filesystem;

        const std::array<std::string, 4> searchFolders = {"bwapi-data/AI/Kestrimbard/", "bwapi-data/", "bwapi-data/read/",
                                                          "bwapi-data/write/"};

        std::optional<std::string> moduleDirectoryCache;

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
            const fs::path absolute = fs::absolute(path, error);
            if (!error) path = absolute.string();

            // Same limits as the Windows build, whose path buffer holds 260 characters.
            if (path.empty() || path.size() >= 260) return "";
            const auto separator = path.find_last_of("/\\");
            if (separator == std::string::npos) return "";
            return path.substr(0, separator + 1);
        }

        std::string trimLower(const std::string &text)
        {
            const auto first = text.find_first_not_of(" \t\r\n\f\v");
            if (first == std::string::npos) return "";
            const auto last = text.find_last_not_of(" \t\r\n\f\v");
            std::string out = text.substr(first, last - first + 1);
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
                std::error_code typeError;
                if (it->is_regular_file(typeError) && it->path().extension() == ".json") files.push_back(it->path());
            }
            if (error) return {};
            std::sort(files.begin(), files.end());
            return files;
        }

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

    std::string readFile(const std::string &path)
    {
        std::ifstream file(path);
        if (!file.is_open()) return "";
        std::ostringstream content;
        content << file.rdbuf();
        return content.str();
    }

    const std::string &moduleDirectory()
    {
        if (!moduleDirectoryCache) moduleDirectoryCache = findModuleDirectory();
        return *moduleDirectoryCache;
    }

    void overrideModuleDirectory(const std::string &directory) { moduleDirectoryCache = directory; }

    // Loads the opening definitions and returns the description's strategies part.
    std::string loadStrategies()
    {
        int appended = 0;
        int skipped = 0;
        const std::string folder = findStrategiesFolder();
        if (!folder.empty())
        {
            for (const auto &file : strategyFiles(folder))
            {
                try
                {
                    nlohmann::json document = nlohmann::json::parse(readFile(file.string()));
                    if (isValidStrategy(document))
                    {
                        strategies.push_back(std::move(document));
                        ++appended;
                    }
                    else
                        ++skipped;
                }
                catch (...)
                {
                    ++skipped;
                }
            }
        }

        std::string text = " strategies=" + std::to_string(appended);
        if (skipped > 0) text += " (skipped " + std::to_string(skipped) + " invalid)";
        return text;
    }

    bool readLearnModeGate()
    {
        std::ifstream file("bwapi-data/bwapi.ini");
        if (!file.is_open()) return false;
        std::string line;
        while (std::getline(file, line))
        {
            const auto equals = line.find('=');
            if (equals == std::string::npos) continue;
            if (trimLower(line.substr(0, equals)) == "learn_mode") return trimLower(line.substr(equals + 1)) == "gate";
        }
        return false;
    }
}
