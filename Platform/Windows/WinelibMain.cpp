// Process entry point of the Winelib player (KAVRI_WINELIB=ON): the player of Main.cpp with the
// Direct3D 9 and Direct3D 11 devices offered to selection, which then tries them as the player
// settings and the command line say (Direct3D 9 first unless Direct3D 11 is asked for).
#include <dlfcn.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "Platform/Windows/Startup/PlayerWinMain.h"
#include "Runtime/Foundation/Utility/ApplicationPaths.h"
#include "Runtime/GfxDeviceD3D11/GfxDeviceD3D11Install.h"
#include "Runtime/GfxDeviceD3D9/GfxDeviceD3D9Install.h"
// Wine's headers last, after the tree's own.
#include <windows.h>

namespace
{
// The process image is Wine's loader: the player is this module ("<game>.exe.so"), and its data
// folder is "<game>_Data" beside it, as beside the native player named "<game>".
void NameThisModuleAsTheApplication()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&NameThisModuleAsTheApplication), &info) == 0 || info.dli_fname == nullptr)
        return;
    char* resolved = realpath(info.dli_fname, nullptr);
    if (resolved == nullptr)
        return;
    KavriStr path(resolved);
    std::free(resolved);
    const char kSuffix[] = ".so";
    if (path.size() > strlen(kSuffix) && path.compare(path.size() - strlen(kSuffix), strlen(kSuffix), kSuffix) == 0)
        path.resize(path.size() - strlen(kSuffix));
    SetApplicationPath(path);
}

struct PlayerArguments
{
    int argc;
    char** argv;
    int exitCode;
};

DWORD WINAPI RunPlayer(void* data)
{
    auto* arguments = static_cast<PlayerArguments*>(data);
    arguments->exitCode = PlayerWinMain(arguments->argc, arguments->argv);
    return 0;
}
}

int main(int argc, char** argv)
{
    NameThisModuleAsTheApplication();
    InstallGfxDeviceD3D9();
    InstallGfxDeviceD3D11();
    // Wine runs this main thread on a stack of its own, outside the bounds the thread library
    // reports for it, which the script runtime checks when it attaches a thread; a thread Wine
    // starts has its stack where the thread library says. The player runs on one.
    PlayerArguments arguments{argc, argv, 1};
    HANDLE thread = CreateThread(nullptr, 16u << 20, &RunPlayer, &arguments, 0, nullptr);
    if (thread == nullptr)
        return PlayerWinMain(argc, argv);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return arguments.exitCode;
}
