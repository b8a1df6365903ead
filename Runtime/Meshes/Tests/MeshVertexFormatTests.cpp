// Vertex formats: one shared format per layout, and the declaration layouts a pass gets when it
// asks for channels the format lacks or for an additional stream.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Meshes/VertexData.h"

namespace
{
// Builds a channel mask with one bit per channel: channels 0 and 3 give 1 | 8 = 9. A repeated
// channel changes nothing, and a channel number must stay below 32.
uint32_t FormatBits(std::initializer_list<int> channels)
{
    uint32_t mask = 0;
    for (int c : channels)
        mask |= 1u << c;
    return mask;
}
} // namespace

// Formats are compared by pointer, since equal layouts must yield the same object. The cache is
// shared with the other test, so IDs are compared with one another and not with fixed numbers.
TEST(MeshVertexFormat, EqualLayoutsShareOneFormatAndNewOnesTakeTheNextID)
{
    MeshVertexFormatCache& cache = GetMeshVertexFormatCache();
    MeshVertexFormat* a = cache.GetDefaultMeshVertexFormat(FormatBits({kShaderChannelVertex, kShaderChannelNormal}));
    MeshVertexFormat* b = cache.GetDefaultMeshVertexFormat(FormatBits({kShaderChannelVertex, kShaderChannelNormal}));
    EXPECT_EQ(a, b);
    MeshVertexFormat* c = cache.GetDefaultMeshVertexFormat(
        FormatBits({kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTexCoord3, kShaderChannelTangent}));
    EXPECT_NE(a, c);
    // Holds only if the four-channel layout was not requested before the two-channel one, as an ID
    // is given when a layout is first seen.
    EXPECT_GT(c->GetID(), a->GetID());
    EXPECT_EQ(FormatBits({kShaderChannelVertex, kShaderChannelNormal}), a->GetAvailableChannels());
}

TEST(MeshVertexFormat, DeclarationsDropAbsentChannelsAndFallBackToLowerTextureSets)
{
    MeshVertexFormatCache& cache = GetMeshVertexFormatCache();
    MeshVertexFormat* set1Only =
        cache.GetDefaultMeshVertexFormat(FormatBits({kShaderChannelVertex, kShaderChannelTexCoord1}));
    const uint32_t wanted =
        FormatBits({kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTexCoord0, kShaderChannelTexCoord1});
    // The normal is absent and goes. Set 0 goes too, because a missing set is replaced by a lower
    // one only, and set 1 is higher.
    EXPECT_EQ(FormatBits({kShaderChannelVertex, kShaderChannelTexCoord1}), set1Only->ReduceWantedChannels(wanted));

    MeshVertexFormat* sets01 = cache.GetDefaultMeshVertexFormat(
        FormatBits({kShaderChannelVertex, kShaderChannelTexCoord0, kShaderChannelTexCoord1}));
    // Set 3 is missing while sets 0 and 1 are present; the nearest lower one, set 1, has to be
    // taken, not set 0.
    const VertexChannelsLayout layout =
        sets01->BuildDeclarationLayout(FormatBits({kShaderChannelVertex, kShaderChannelTexCoord3}), nullptr);
    EXPECT_EQ(0, memcmp(&sets01->GetLayout().channels[kShaderChannelTexCoord1],
                        &layout.channels[kShaderChannelTexCoord3], sizeof(ChannelInfo)))
        << "set 3 reads set 1";
    // A dimension of 0 marks a channel as absent from a layout.
    EXPECT_EQ(0, layout.channels[kShaderChannelTexCoord1].dimension) << "not asked for";
    // Set 1 starts after the position's 12 bytes and set 0's 8 bytes: 12 + 8 = 20.
    EXPECT_EQ(20, layout.channels[kShaderChannelTexCoord3].offset);

    // An additional format's streams follow the mesh format's.
    VertexChannelsLayout twoStreams;
    // The values are stream, offset, format and dimension: three floats of position in stream 0,
    // two of texture coordinates in stream 1.
    twoStreams.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    twoStreams.channels[kShaderChannelTexCoord0] = {1, 0, kChannelFormatFloat, 2};
    MeshVertexFormat* mesh = cache.GetMeshVertexFormat(twoStreams);
    MeshVertexFormat* colors = cache.GetDefaultMeshVertexFormat(FormatBits({kShaderChannelColor}));
    const VertexChannelsLayout withColors = mesh->BuildDeclarationLayout(
        FormatBits({kShaderChannelVertex, kShaderChannelColor, kShaderChannelTexCoord0}), colors);
    // Colour is in stream 0 of its own format and moves up by the mesh format's two streams: 0 + 2
    // = 2. The mesh's own channels keep their stream numbers.
    EXPECT_EQ(2, withColors.channels[kShaderChannelColor].stream);
    EXPECT_EQ(kChannelFormatColor, withColors.channels[kShaderChannelColor].format);
    EXPECT_EQ(1, withColors.channels[kShaderChannelTexCoord0].stream);
}
