#pragma once
// Input layouts: one declaration per vertex layout (eight elements, one per channel, absent
// channels reading slot 0 at offset 0 so that every shader input finds one), and per declaration
// one API input layout per vertex-shader input signature. Signatures are stored once per content,
// so that a stored signature's address identifies it.
#include <map>
#include <set>
#include <vector>
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDeviceD3D11/Wine/D3D11Api.h"

// What a VertexDeclaration* handed out by this device points to.
struct VertexDeclarationD3D11
{
    D3D11_INPUT_ELEMENT_DESC elements[kShaderChannelCount] = {};
    std::map<const std::vector<uint8_t>*, ID3D11InputLayout*> layouts;
};

class D3D11VertexDeclarationCache : public VertexDeclarationCache
{
public:
    ~D3D11VertexDeclarationCache() override { Clear(); }

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// The stored input signatures of vertex shaders (one-chunk containers).
class D3D11ShaderSignatures
{
public:
    // The stored signature of a shader's bytecode; null when it has no input signature.
    const std::vector<uint8_t>* Get(const uint8_t* bytecode, size_t size);
    size_t GetCount() const { return m_Signatures.size(); }

private:
    struct SizeThenContent
    {
        bool operator()(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) const
        {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        }
    };
    std::set<std::vector<uint8_t>, SizeThenContent> m_Signatures;
};

// The input layout of a declaration for a stored signature (made on first use); null for a null
// signature or when the API refuses.
ID3D11InputLayout* GetInputLayoutD3D11(VertexDeclarationD3D11& declaration, const std::vector<uint8_t>* signature);
