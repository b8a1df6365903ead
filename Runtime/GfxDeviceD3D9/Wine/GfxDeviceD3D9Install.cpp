/*
 * Registers CreateD3D9GfxDevice as the Direct3D 9 back-end creator; it must run before that
 * creator is used.
 */
#include "Runtime/GfxDeviceD3D9/GfxDeviceD3D9Install.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"

void InstallGfxDeviceD3D9() { GetGfxBackEndCreators().createD3D9 = &CreateD3D9GfxDevice; }
