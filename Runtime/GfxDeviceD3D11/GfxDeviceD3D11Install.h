#pragma once
// The front door of the Direct3D 11 device: nothing here names a Direct3D or Wine type. Defined
// only in the Winelib build (KAVRI_WINELIB=ON), where the Winelib player calls it.

// Offers the device to selection (GfxBackEndCreators::createD3D11); called at start-up before
// graphics initialisation. The creator reads "force-feature-level-*",
// "force-d3d11-no-singlethreaded", "force-driver-type-warp", "force-multigpu" and "adapter".
void InstallGfxDeviceD3D11();
