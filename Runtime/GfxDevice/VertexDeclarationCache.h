#pragma once
// Vertex layouts and the per-device cache of the API's vertex declarations for them.
#include <cstdint>
#include <cstddef>
#include <map>
#include "Runtime/GfxDevice/ChannelAssigns.h"

struct VertexDeclaration;

// How one vertex channel's components are stored (bytes per component in brackets).
enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,   // 32-bit float (4)
    kChannelFormatFloat16 = 1, // 16-bit half float (2)
    kChannelFormatColor = 2,   // unsigned normalised byte (1); a colour holds R, G, B, A
    kChannelFormatByte = 3,    // signed normalised byte, value / 127 (1)
    kChannelFormatCount = 4
};

// Where each vertex channel lives: stream, byte offset, format and dimension (0 = channel
// absent). Compared as its 32 raw bytes.
struct VertexChannelsLayout // 32 bytes
{
    struct Channel
    {
        uint8_t stream = 0;
        uint8_t offset = 0;
        uint8_t format = 0;    // VertexChannelFormat
        uint8_t dimension = 0; // components; 0 = absent
    };
    Channel channels[kShaderChannelCount];

    // The packed single-stream layout of a channel mask (VertexChannelLayout.h sizes).
    static VertexChannelsLayout FromChannelMask(uint32_t channelMask);
    // The immediate vertex's fixed layout (ImmediateMode.h) restricted to the mask.
    static VertexChannelsLayout ForImmediateVertex(uint32_t channelMask);
};
static_assert(sizeof(VertexChannelsLayout) == 32, "layouts are compared as bytes");

// An ordered map from layout to declaration. Back-ends supply the creation and destruction;
// a failed creation (null) is cached like any other result.
class VertexDeclarationCache
{
public:
    virtual ~VertexDeclarationCache() = default;

    VertexDeclaration* GetVertexDecl(const VertexChannelsLayout& layout);
    // Destroys every cached declaration, then empties the map.
    void Clear();
    size_t GetCount() const { return m_Declarations.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    struct LayoutLess
    {
        bool operator()(const VertexChannelsLayout& a, const VertexChannelsLayout& b) const;
    };
    std::map<VertexChannelsLayout, VertexDeclaration*, LayoutLess> m_Declarations;
};
