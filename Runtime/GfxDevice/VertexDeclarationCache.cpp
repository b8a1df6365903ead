/*
 * Builds vertex layouts from channel masks and keeps one declaration for each distinct layout.
 * Both builders start from a zeroed layout and fill in just the channels present, so equal masks
 * give equal bytes, which is what the cache compares. A miss calls the derived class to create the
 * declaration. The destructor does not release declarations, so Clear has to run while the derived
 * class still exists.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include <cstddef>
#include <cstring>
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/VertexChannelLayout.h"

namespace
{
const uint8_t kChannelDimensions[kShaderChannelCount] = {3, 3, 4, 2, 2, 2, 2, 4};
}

VertexChannelsLayout VertexChannelsLayout::FromChannelMask(uint32_t channelMask)
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if (!(channelMask & (1u << c)))
            continue;
        Channel& channel = layout.channels[c];
        // Fits in a byte: the largest offset is that of the tangent behind all other channels, 60.
        channel.offset = uint8_t(GetVertexChannelOffset(channelMask, ShaderChannel(c)));
        channel.format = c == kShaderChannelColor ? kChannelFormatColor : kChannelFormatFloat;
        channel.dimension = kChannelDimensions[c];
    }
    return layout;
}

VertexChannelsLayout VertexChannelsLayout::ForImmediateVertex(uint32_t channelMask)
{
    // Colours are four floats and texture coordinates three in the immediate vertex.
    struct Place
    {
        uint8_t offset, dimension;
    };
    const Place places[kShaderChannelCount] = {{uint8_t(offsetof(ImmediateVertex, position)), 3},
                                               {uint8_t(offsetof(ImmediateVertex, normal)), 3},
                                               {uint8_t(offsetof(ImmediateVertex, color)), 4},
                                               {uint8_t(offsetof(ImmediateVertex, texCoords)), 3},
                                               {uint8_t(offsetof(ImmediateVertex, texCoords) + 12), 3},
                                               {uint8_t(offsetof(ImmediateVertex, texCoords) + 24), 3},
                                               {uint8_t(offsetof(ImmediateVertex, texCoords) + 36), 3},
                                               {0, 0}}; // no tangent
    VertexChannelsLayout layout;
    // A tangent bit in the mask is ignored, as its dimension is 0. Format and stream keep their
    // zero defaults, so colour is read as floats here, unlike in the packed layout.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((channelMask & (1u << c)) && places[c].dimension)
        {
            layout.channels[c].offset = places[c].offset;
            layout.channels[c].dimension = places[c].dimension;
        }
    return layout;
}

bool VertexDeclarationCache::LayoutLess::operator()(const VertexChannelsLayout& a, const VertexChannelsLayout& b) const
{
    // Comparing raw bytes works because the struct is 32 single-byte fields without padding. The
    // order has no meaning beyond being consistent for the map.
    return std::memcmp(&a, &b, sizeof(VertexChannelsLayout)) < 0;
}

VertexDeclaration* VertexDeclarationCache::GetVertexDecl(const VertexChannelsLayout& layout)
{
    auto found = m_Declarations.find(layout);
    if (found != m_Declarations.end())
        return found->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    // Null is stored too, so a layout that failed is not tried again until Clear.
    m_Declarations.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    for (auto& entry : m_Declarations)
        if (entry.second)
            DestroyVertexDeclaration(entry.second);
    m_Declarations.clear();
}
