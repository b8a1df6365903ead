#pragma once
// One shared format object per distinct channel layout (kept for the life of the process), each
// with a small cache from (wanted channels, additional format) to the device's declaration.
#include <cstdint>
#include <map>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class MeshVertexFormat
{
public:
    MeshVertexFormat(uint32_t id, const VertexChannelsLayout& layout);

    uint32_t GetID() const { return m_ID; }
    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
    const VertexChannelsLayout& GetLayout() const { return m_Layout; }
    // The largest stream index among the present channels, plus 1 (1 without channels).
    int GetStreamCount() const;
    void SetUseRealDevice(bool real) { m_UseRealDevice = real; }

    // The declaration for the channels a pass reads: normal and tangent dropped when absent,
    // leading absent texture-coordinate sets dropped, then looked up or created.
    VertexDeclaration* GetVertexDecl(uint32_t wantedChannels, MeshVertexFormat* additional);
    // The eight descriptors a declaration of (mask, additional) is made of.
    VertexChannelsLayout BuildDeclarationLayout(uint32_t mask, const MeshVertexFormat* additional) const;
    // The mask GetVertexDecl looks up after its reductions.
    uint32_t ReduceWantedChannels(uint32_t wantedChannels) const;
    void ClearDeclarations() { m_Declarations.clear(); }
    size_t GetDeclarationCount() const { return m_Declarations.size(); }

private:
    struct Entry
    {
        uint32_t channelMask;
        MeshVertexFormat* additional;
        VertexDeclaration* declaration;
    };

    uint32_t m_ID;
    uint32_t m_AvailableChannels;
    VertexChannelsLayout m_Layout;
    bool m_UseRealDevice = false;
    dynamic_array<Entry> m_Declarations; // by additional pointer, then mask
};

class MeshVertexFormatCache
{
public:
    MeshVertexFormat* GetMeshVertexFormat(const VertexChannelsLayout& layout);
    // The packed single-stream layout of the mask with the default formats.
    MeshVertexFormat* GetDefaultMeshVertexFormat(uint32_t channelMask);

private:
    struct LayoutLess
    {
        bool operator()(const VertexChannelsLayout& a, const VertexChannelsLayout& b) const;
    };
    std::map<VertexChannelsLayout, MeshVertexFormat, LayoutLess> m_Formats;
    uint32_t m_Counter = 0;
};

MeshVertexFormatCache& GetMeshVertexFormatCache();
