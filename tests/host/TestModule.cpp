// A module library for the host's tests: reports every callback to a sink the test installs, and
// trains a worker from its depot on frame 1 so the test can see the command arrive.
#include <BWAPI/AIModule.h>
#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <BWAPI/Unit.h>

#include <filesystem>
#include <string>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
    void (*sink)(const char *) = nullptr;
    BWAPI::Game *game = nullptr;
    std::string startDir; // the working directory onStart ran in

    // Lines recorded before the test installs its sink (gameInit runs while the library is opened).
    std::vector<std::string> &early()
    {
        static std::vector<std::string> lines;
        return lines;
    }

    void record(const std::string &line)
    {
        if (sink) sink(line.c_str());
        else early().push_back(line);
    }

    class RecordingModule : public BWAPI::AIModule
    {
    public:
        ~RecordingModule() override { record("destroyed"); }

        void onStart() override
        {
            startDir = std::filesystem::current_path().string();
            BWAPI::Player enemy = game->enemy();
            record("onStart frame=" + std::to_string(game->getFrameCount()) + " map=" + game->mapName() + " self=" +
                   game->self()->getName() + " enemy=" + (enemy ? enemy->getName() : "none") +
                   " sameHandle=" + (BWAPI::BroodwarPtr == game ? "1" : "0"));
        }

        void onFrame() override
        {
            const int frame = game->getFrameCount();
            record("onFrame " + std::to_string(frame));
            if (frame != 1) return;
            for (BWAPI::Unit u : game->self()->getUnits())
            {
                if (u->getType().isResourceDepot())
                {
                    const bool accepted = u->train(game->self()->getRace().getWorker());
                    record(std::string("train ") + (accepted ? "accepted" : "refused"));
                }
            }
        }

        void onEnd(bool isWinner) override { record(std::string("onEnd ") + (isWinner ? "win" : "loss")); }
    };
}

EXPORT void gameInit(BWAPI::Game *g)
{
    game = g;
    BWAPI::BroodwarPtr = g;
    record("gameInit");
}

EXPORT BWAPI::AIModule *newAIModule()
{
    record("newAIModule");
    return new RecordingModule;
}

EXPORT void setTestModuleSink(void (*callback)(const char *))
{
    sink = callback;
    for (const std::string &line : early()) sink(line.c_str());
    early().clear();
}

EXPORT const char *testModuleStartDir()
{
    return startDir.c_str();
}
