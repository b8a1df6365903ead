// Process entry point of the Winelib player (KAVRI_WINELIB=ON): the player of Main.cpp with the
// Direct3D 9 and Direct3D 11 devices offered to selection, which then tries them as the player
// settings and the command line say (Direct3D 9 first unless Direct3D 11 is asked for).
#include <dlfcn.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/Windows/Startup/PlayerWinMain.h"
#include "Runtime/Foundation/Utility/ApplicationPaths.h"
#include "Runtime/GfxDeviceD3D11/GfxDeviceD3D11Install.h"
#include "Runtime/GfxDeviceD3D9/GfxDeviceD3D9Install.h"
#include "Runtime/GfxDeviceWine/WineMainThread.h"

namespace
{
// The process's executable is Wine's loader; the program is this shared object
// ("<name>.exe.so"), which Wine runs as "<name>.exe": the player finds "<name>_Data" beside it.
void NameTheProgramsOwnPath()
{
    Dl_info info = {};
    if (dladdr(reinterpret_cast<void*>(&NameTheProgramsOwnPath), &info) == 0 || info.dli_fname == nullptr)
        return;
    char* resolved = realpath(info.dli_fname, nullptr);
    if (resolved == nullptr)
        return;
    std::string path(resolved);
    std::free(resolved);
    const std::string suffix = ".so";
    if (path.size() > suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        path.resize(path.size() - suffix.size());
    SetApplicationPath(KavriStr(path.c_str()));
}

struct CommandLine
{
    int argc;
    char** argv;
};

int RunPlayer(void* argument)
{
    const CommandLine* commandLine = static_cast<const CommandLine*>(argument);
    return PlayerWinMain(commandLine->argc, commandLine->argv);
}
} // namespace

int main(int argc, char** argv)
{
    NameTheProgramsOwnPath();
    InstallGfxDeviceD3D9();
    InstallGfxDeviceD3D11();
    // The devices call Wine from the thread that made them, which must be a thread Wine knows;
    // the engine's render thread is a plain one, so the player renders on its main thread unless
    // the command line chooses otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    static char renderOnMainThread[] = "-force-gfx-st";
    bool threadingChosen = false;
    for (int i = 1; i < argc; ++i)
        threadingChosen = threadingChosen || std::strncmp(argv[i], "-force-gfx-", 11) == 0;
    if (!threadingChosen)
        arguments.push_back(renderOnMainThread);
    arguments.push_back(nullptr);
    // The player (and the managed runtime in it) runs on a thread Wine made: see WineMainThread.h.
    CommandLine commandLine = {int(arguments.size()) - 1, arguments.data()};
    return RunOnWineThread(RunPlayer, &commandLine, size_t(16) << 20);
}
