#pragma once
// The Direct3D 9 textures: one record per TextureID in the global TextureIdMap (the API texture
// and the sampler states it is bound with), creation and upload of 2D, cube and 3D textures in
// the managed pool, partial 2D updates, binding to a sampler, sampler parameters and deletion.
#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

struct D3D9TextureRecord
{
    IDirect3DBaseTexture9* texture = nullptr; // null when creation failed
    D3DTEXTUREADDRESS address = D3DTADDRESS_CLAMP;
    D3DTEXTUREFILTERTYPE minFilter = D3DTEXF_POINT;
    D3DTEXTUREFILTERTYPE magFilter = D3DTEXF_POINT;
    D3DTEXTUREFILTERTYPE mipFilter = D3DTEXF_NONE;
    DWORD anisotropy = 1;
    BOOL srgb = FALSE;
};

// How a TextureFormat is stored: the Direct3D format and the engine format whose pixel layout
// matches it in memory (the conversion target), or -1 when levels are copied as they are
// (block-compressed, half and float formats, L16).
struct D3D9TextureFormatEntry
{
    D3DFORMAT format;
    int layout;
};
D3D9TextureFormatEntry GetD3D9TextureFormatEntry(int textureFormat, bool convertTo32Bit);

D3D9TextureRecord* FindD3D9Texture(TextureID texture);
// A new record for the texture (which may be null), mapped to the TextureID; a record the ID
// had is freed first, without releasing its API texture.
D3D9TextureRecord* RegisterD3D9Texture(TextureID texture, IDirect3DBaseTexture9* apiTexture);
// Frees the record and removes the mapping; the API texture is the caller's.
void UnregisterD3D9Texture(TextureID texture);

void UploadD3D9Texture2D(IDirect3DDevice9& device, TextureID texture, const uint8_t* data, int dataSize, int width,
                         int height, int format, int mipCount, int usageMode, int colorSpace);
void UploadD3D9TextureSubData2D(IDirect3DDevice9& device, TextureID texture, const uint8_t* data, int dataSize,
                                int mipLevel, int x, int y, int width, int height, int format);
void UploadD3D9TextureCube(IDirect3DDevice9& device, TextureID texture, const uint8_t* data, int dataSize,
                           int faceDataSize, int size, int format, int mipCount);
void UploadD3D9Texture3D(IDirect3DDevice9& device, TextureID texture, const uint8_t* data, int dataSize, int width,
                         int height, int depth, int format, int mipCount);

// Sets the texture and its sampler states on the sampler; false (nothing set) without a record.
bool BindD3D9Texture(IDirect3DDevice9& device, DWORD sampler, TextureID texture);
// filter 0 point, 1 bilinear, 2 trilinear; wrap 0 repeat, 1 clamp; colour space 1 or 2 samples
// as sRGB.
void SetD3D9TextureParams(TextureID texture, TextureDimension dimension, int filter, int wrap, int anisoLevel,
                          bool hasMipMap, int colorSpace);
// Releases the API texture and forgets the record.
void DeleteD3D9Texture(TextureID texture);
