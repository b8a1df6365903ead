#pragma once
// The capability record of the Direct3D 11 adapter: GraphicsCaps from the adapter description,
// the device's feature level (the level tables of D3D11CapsTable.h), sample counts, optional
// features and the console report of the renderer.
struct GraphicsCaps;

// Reads the API device, device 1 and factory 2 (D3D11Runtime.h); called once after the API device
// exists and before the device object is made.
void FillGraphicsCapsD3D11(GraphicsCaps& caps);
