/*
 * Hooks the D3D11 device factory into the shared creator table; no device is created here.
 */
#include "Runtime/GfxDeviceD3D11/GfxDeviceD3D11Install.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
#include "Runtime/GfxDeviceD3D11/Wine/GfxDeviceD3D11.h"

void InstallGfxDeviceD3D11() { GetGfxBackEndCreators().createD3D11 = &CreateGfxDeviceD3D11; }
