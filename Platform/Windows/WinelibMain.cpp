// Process entry point of the Winelib player (KAVRI_WINELIB=ON): the player of Main.cpp with the
// Direct3D 9 and Direct3D 11 devices offered to selection, which then tries them as the player
// settings and the command line say (Direct3D 9 first unless Direct3D 11 is asked for).
#include "Platform/Windows/Startup/PlayerWinMain.h"
#include "Runtime/GfxDeviceD3D11/GfxDeviceD3D11Install.h"
#include "Runtime/GfxDeviceD3D9/GfxDeviceD3D9Install.h"

int main(int argc, char** argv)
{
    InstallGfxDeviceD3D9();
    InstallGfxDeviceD3D11();
    return PlayerWinMain(argc, argv);
}
