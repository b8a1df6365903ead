/*
 * Turns vertex channel layouts into shared format objects and finds, for the channels a pass
 * reads, the device declaration to bind. The cache keeps one format per distinct layout; that
 * format reduces the wanted mask, searches its own sorted list and, on a miss, builds a combined
 * layout and asks the device for a declaration. Equal layouts give the same pointer, so the
 * address of an additional format can serve as part of a lookup key.
 */
#include "Runtime/Meshes/MeshVertexFormat.h"
#include <algorithm>
#include <cstring>
#include <mutex>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/VertexData.h"

namespace
{
const uint32_t kNormalAndTangent = (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);

// The sort order of the declaration list: search and insertion must agree on it, or the binary
// search misses entries. std::less gives unrelated pointers a total order, which a bare < does not
// promise.
bool EntryLess(MeshVertexFormat* additionalA, uint32_t maskA, MeshVertexFormat* additionalB, uint32_t maskB)
{
    if (additionalA != additionalB)
        return std::less<MeshVertexFormat*>()(additionalA, additionalB);
    return maskA < maskB;
}
} // namespace

MeshVertexFormat::MeshVertexFormat(uint32_t id, const VertexChannelsLayout& layout)
    : m_ID(id), m_AvailableChannels(0), m_Layout(layout), m_Declarations(kMemVertexData)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (layout.channels[c].dimension != 0)
            m_AvailableChannels |= 1u << c;
}

int MeshVertexFormat::GetStreamCount() const
{
    int highest = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (m_Layout.channels[c].dimension != 0 && m_Layout.channels[c].stream > highest)
            highest = m_Layout.channels[c].stream;
    return highest + 1;
}

uint32_t MeshVertexFormat::ReduceWantedChannels(uint32_t wanted) const
{
    wanted &= m_AvailableChannels | ~kNormalAndTangent;
    // Clears the sets below the first present one. With only set 1 present, wanted sets 0, 1 and 2
    // become 1 and 2; set 2 stays because BuildDeclarationLayout can fill it from set 1.
    for (int k = 0; k < 4; ++k)
    {
        const uint32_t bit = 1u << (kShaderChannelTexCoord0 + k);
        if (m_AvailableChannels & bit)
            break;
        wanted &= ~bit;
    }
    return wanted;
}

VertexChannelsLayout MeshVertexFormat::BuildDeclarationLayout(uint32_t mask, const MeshVertexFormat* additional) const
{
    int streamCount = GetStreamCount();
    VertexChannelsLayout extra;
    if (additional != nullptr)
    {
        extra = additional->m_Layout;
        // The additional format's streams are numbered after this one's: with two streams here,
        // its stream 0 becomes 2.
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (extra.channels[c].dimension != 0)
                extra.channels[c].stream = uint8_t(extra.channels[c].stream + streamCount);
        streamCount += additional->GetStreamCount();
    }
    VertexChannelsLayout out;
    ChannelInfo lastTexCoord;
    for (int c = 0; c < kShaderChannelCount && (1u << c) <= mask; ++c)
    {
        // A channel present in both formats is taken from the additional one.
        const ChannelInfo& source =
            (additional != nullptr && extra.channels[c].dimension != 0) ? extra.channels[c] : m_Layout.channels[c];
        const bool isTexCoord = c >= kShaderChannelTexCoord0 && c <= kShaderChannelTexCoord3;
        if (!(mask & (1u << c)))
        {
            // An unwanted set is still remembered, as a later set that is wanted but absent falls
            // back on it.
            if (isTexCoord && source.dimension != 0)
                lastTexCoord = source;
            continue;
        }
        if (source.dimension != 0)
            out.channels[c] = source;
        else if (isTexCoord)
            out.channels[c] = lastTexCoord;
        if (isTexCoord && source.dimension != 0)
            lastTexCoord = source;
    }
    (void)streamCount;
    return out;
}

VertexDeclaration* MeshVertexFormat::GetVertexDecl(uint32_t wantedChannels, MeshVertexFormat* additional)
{
    const uint32_t mask = ReduceWantedChannels(wantedChannels);
    Entry* begin = m_Declarations.begin();
    Entry* end = m_Declarations.end();
    Entry* at = std::lower_bound(begin, end, mask, [additional](const Entry& entry, uint32_t key) {
        return EntryLess(entry.additional, entry.channelMask, additional, key);
    });
    if (at != end && at->additional == additional && at->channelMask == mask)
        return at->declaration;
    VertexDeclaration* declaration = nullptr;
    const VertexChannelsLayout layout = BuildDeclarationLayout(mask, additional);
    if (IsGfxDevice())
        declaration = (m_UseRealDevice ? GetRealGfxDevice() : GetGfxDevice()).GetVertexDeclaration(layout);
    // Kept as an index because the insertion may move the array's storage; inserting at this place
    // keeps the list sorted.
    const size_t index = size_t(at - begin);
    m_Declarations.insert(m_Declarations.begin() + index, 1, Entry{mask, additional, declaration});
    return declaration;
}

bool MeshVertexFormatCache::LayoutLess::operator()(const VertexChannelsLayout& a, const VertexChannelsLayout& b) const
{
    return memcmp(&a, &b, sizeof(VertexChannelsLayout)) < 0;
}

MeshVertexFormat* MeshVertexFormatCache::GetMeshVertexFormat(const VertexChannelsLayout& layout)
{
    auto found = m_Formats.find(layout);
    if (found != m_Formats.end())
        return &found->second;
    ++m_Counter;
    // Map nodes stay put when others are added, so pointers handed out earlier remain valid. IDs
    // start at 1.
    return &m_Formats.emplace(layout, MeshVertexFormat(m_Counter, layout)).first->second;
}

MeshVertexFormat* MeshVertexFormatCache::GetDefaultMeshVertexFormat(uint32_t channelMask)
{
    VertexChannelsLayout layout;
    BuildPackedChannelsLayout(channelMask, GetDefaultChannelFormats(), layout);
    return GetMeshVertexFormat(layout);
}

MeshVertexFormatCache& GetMeshVertexFormatCache()
{
    // Formats live as long as the process; the device layer never sees them freed.
    static MeshVertexFormatCache* s_Cache = new MeshVertexFormatCache();
    return *s_Cache;
}
