// The interface and object identifiers of Direct3D 11 and DXGI, defined once for the library
// (every other source only declares them).
#include <initguid.h>
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"
