#pragma once
// The front door of the Direct3D 9 device: nothing here names a Direct3D or Wine type. Defined
// only in the Winelib build (KAVRI_WINELIB=ON), where the Winelib player calls it.

// Offers the device to selection (GfxBackEndCreators::createD3D9); called at start-up before
// graphics initialisation. The creator reads the "adapter" option.
void InstallGfxDeviceD3D9();
