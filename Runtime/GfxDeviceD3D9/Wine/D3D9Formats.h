#pragma once
// The small vocabulary every part of the Direct3D 9 device uses: bit sizes of Direct3D formats,
// the stencil bits of depth formats, sample counts as multisample types and the Direct3D format
// of each render-texture format.
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

// The four-character formats Wine's header does not name.
const D3DFORMAT kD3D9FormatINTZ = D3DFORMAT(MAKEFOURCC('I', 'N', 'T', 'Z'));
const D3DFORMAT kD3D9FormatDF16 = D3DFORMAT(MAKEFOURCC('D', 'F', '1', '6'));
const D3DFORMAT kD3D9FormatNULL = D3DFORMAT(MAKEFOURCC('N', 'U', 'L', 'L'));
const D3DFORMAT kD3D9FormatRESZ = D3DFORMAT(MAKEFOURCC('R', 'E', 'S', 'Z'));

// Bits per pixel; an unknown format is logged and counts as 32.
int GetD3DFormatBits(D3DFORMAT format);
int GetD3DDepthFormatStencilBits(D3DFORMAT format);
// 0 and 1 give no multisampling, 2 to 16 that many samples; others are logged and give none.
D3DMULTISAMPLE_TYPE GetD3DMultiSampleType(int samples);
// The Direct3D format of a TextureFormat (0 to 21), D3DFMT_UNKNOWN where it has none.
D3DFORMAT GetD3D9TextureFormat(int textureFormat);
// The Direct3D format of a RenderTextureFormat, D3DFMT_UNKNOWN where it has none.
D3DFORMAT GetD3DRenderTextureFormat(int renderTextureFormat);
