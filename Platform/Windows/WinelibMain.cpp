// Process entry point of the Winelib player (KAVRI_WINELIB=ON): the player of Main.cpp with the
// Direct3D 9 device offered to selection, which then tries it first.
#include "Platform/Windows/Startup/PlayerWinMain.h"
#include "Runtime/GfxDeviceD3D9/GfxDeviceD3D9Install.h"

int main(int argc, char** argv)
{
    InstallGfxDeviceD3D9();
    return PlayerWinMain(argc, argv);
}
