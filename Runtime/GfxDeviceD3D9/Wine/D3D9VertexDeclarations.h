#pragma once
// Direct3D 9 vertex declarations for vertex layouts, one per layout for the device's life.
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"

// What a VertexDeclaration* handed out by this device points to.
struct D3D9VertexDeclaration
{
    IDirect3DVertexDeclaration9* declaration = nullptr;
    uint32_t channelMask = 0; // bit c: ShaderChannel c is present
};

class D3D9VertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~D3D9VertexDeclarationCache() override { Clear(); }
    void SetDevice(IDirect3DDevice9* device) { m_Device = device; }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;

private:
    IDirect3DDevice9* m_Device = nullptr;
};

inline const D3D9VertexDeclaration* AsD3D9VertexDeclaration(const VertexDeclaration* declaration)
{
    return reinterpret_cast<const D3D9VertexDeclaration*>(declaration);
}
