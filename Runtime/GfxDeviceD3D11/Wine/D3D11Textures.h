#pragma once
// Textures of the Direct3D 11 device: one record per TextureID (the API texture, its
// shader-resource view and the sampler settings last given), kept in the process-wide
// TextureIdMap; cached sampler states; the views and samplers bound per stage.
#include <cstdint>
#include <map>
#include <set>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"

// The sampler settings of a texture: filter (0 point, 1 bilinear, 2 trilinear), wrap (0 repeat,
// 1 clamp), anisotropy, mip bias.
struct SamplerKeyD3D11
{
    float bias = 0.0f;
    uint8_t filter = 0;
    uint8_t wrap = 0;
    uint8_t anisotropy = 0;
    uint8_t flags = 0;
};

struct TextureD3D11
{
    ID3D11Resource* texture = nullptr;
    ID3D11ShaderResourceView* view = nullptr;
    SamplerKeyD3D11 sampler;
};

class TexturesD3D11
{
public:
    TexturesD3D11() { InvalidateBindings(); }
    ~TexturesD3D11() { Clear(); }
    // Creates (or rewrites) a 2D texture from its mip chain; a format the device cannot take
    // prints why and leaves the texture as it was.
    void Upload2D(TextureID id, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                  int colorSpace);
    void SetParams(TextureID id, int filter, int wrap, int anisotropy, float bias);
    void Delete(TextureID id);
    // A record that borrows a render surface's texture and view (released by the surface);
    // Forget drops it without releasing them.
    void RegisterBorrowed(TextureID id, ID3D11Resource* texture, ID3D11ShaderResourceView* view);
    void Forget(TextureID id);
    TextureD3D11* Find(TextureID id) const;
    // The sampler state of a key, made once.
    ID3D11SamplerState* GetSampler(const SamplerKeyD3D11& key);
    // Binds a texture's view at `unit` and its sampler at `samplerUnit` (negative: none) of a
    // stage, calling the API only for what changed; an unknown texture unbinds the unit.
    void Bind(ID3D11DeviceContext& context, int stage, int unit, int samplerUnit, TextureID id);
    // Forgets what is bound (the next binds reach the API).
    void InvalidateBindings();
    // Releases every texture and sampler state.
    void Clear();
    int GetViewBinds() const { return m_ViewBinds; }

private:
    struct KeyOrder
    {
        bool operator()(const SamplerKeyD3D11& a, const SamplerKeyD3D11& b) const;
    };
    std::map<TextureID, TextureD3D11> m_Textures;
    std::set<TextureID> m_Borrowed; // records whose objects a render surface owns
    std::map<SamplerKeyD3D11, ID3D11SamplerState*, KeyOrder> m_Samplers;
    enum
    {
        kStages = 6,
        kUnits = 32
    };
    ID3D11ShaderResourceView* m_BoundViews[kStages][kUnits] = {};
    ID3D11SamplerState* m_BoundSamplers[kStages][kUnits] = {};
    int m_ViewBinds = 0;
};
