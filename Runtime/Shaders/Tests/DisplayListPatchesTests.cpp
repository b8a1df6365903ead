// Display-list patches: literals and the recording's own values replay as recorded; values
// from the global properties or built-ins point at where they live; defaults are patched
// without a source; a texture found nowhere fails the recording.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Shaders/DisplayListPatches.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

using Tintral::FastPropertyName;

namespace
{
// "_PatchSheet*" live in the recording's sheet, "_PatchGlobal*" in the global sheet, the rest
// nowhere.
struct PatchProperties
{
    // Hanging the global sheet on the context gives lookups a second place to search after the
    // recording's own sheet. The context keeps the address of a sibling member, so a copy of this
    // fixture would still point into the original's global sheet.
    PatchProperties()
    {
        context.properties = &global;
        sheet.SetFloat(FastPropertyName("_PatchSheetF"), 1.0f);
        sheet.SetTextureWithTexel(FastPropertyName("_PatchSheetTex"), 21, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
        // Scale (2, 3) and offset (0.5, 0.25) are four different numbers, so a swapped order in
        // the recorded scale-offset shows up in the texture test.
        sheet.SetTextureScale(FastPropertyName("_PatchSheetTex"), 2.0f, 3.0f);
        sheet.SetTextureOffset(FastPropertyName("_PatchSheetTex"), 0.5f, 0.25f);
        global.SetFloat(FastPropertyName("_PatchGlobalF"), 2.0f);
        global.SetVector(FastPropertyName("_PatchGlobalV"), Vector4f(5, 6, 7, 8));
        global.SetTextureWithTexel(FastPropertyName("_PatchGlobalTex"), 22, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    }
    // Returns the address inside the global sheet, not a copy. The float cases compare it with a
    // patch's source by pointer, so a patch that pointed at a copy of 2.0f would fail.
    const float* GlobalFloat() const { return global.GetFloat(FastPropertyName("_PatchGlobalF")); }

    Tintral::PropertySheet sheet, global;
    Tintral::ShaderPassContext context;
};

// A name index of -1 marks the value as a literal.
ShaderPropertyBoundFloat PatchLiteral(float value) { return ShaderPropertyBoundFloat{value, -1}; }
// The 0.0f beside the name is only a filler: the "sheet" case below expects 1.0f to be written and
// the "global" case 2.0f.
ShaderPropertyBoundFloat PatchBound(const char* name)
{
    return ShaderPropertyBoundFloat{0.0f, FastPropertyName(name).index};
}

struct FloatCase
{
    const char* what;
    ShaderPropertyBoundFloat value;
    float written;
    bool patched;
    // Read only when patched is true; the literal and sheet cases leave it false because they
    // expect no patch at all.
    bool patchHasSource;
};

class RecordFloatPatchCases : public testing::TestWithParam<FloatCase>
{
};

// Runs one binding through RecordFloatPatch and checks both results: the value written now, and
// the patch left for replay.
TEST_P(RecordFloatPatchCases, WriteTheValueAndPatchOnlyWhatLivesElsewhere)
{
    PatchProperties properties;
    GpuProgramPatchInfo patches;
    float recorded[4] = {};
    const uint8_t* start = reinterpret_cast<const uint8_t*>(recorded);
    // The value goes to the third float while start stays at the first, so a patch offset counted
    // in bytes from start must be 2 * 4 = 8. Writing to recorded[0] would give 0 and could not
    // tell a real offset from an unset one.
    RecordFloatPatch(GetParam().value, &recorded[2], start, properties.sheet, properties.context, patches);
    EXPECT_EQ(recorded[2], GetParam().written) << GetParam().what;
    // This has to be an ASSERT, since floats[0] is read next and would index an empty vector.
    ASSERT_EQ(patches.floats.size(), GetParam().patched ? 1u : 0u) << GetParam().what;
    if (GetParam().patched)
    {
        EXPECT_EQ(patches.floats[0].offset, 8u);
        // Together the two checks allow just two outcomes: with a source, the pointer is exactly
        // the global sheet's float; without one, as for "_PatchMissingF", it is null.
        EXPECT_EQ(patches.floats[0].source == properties.GlobalFloat(), GetParam().patchHasSource);
        EXPECT_EQ(patches.floats[0].source == nullptr, !GetParam().patchHasSource);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordFloatPatchCases,
                         testing::Values(FloatCase{"literal", PatchLiteral(9.0f), 9.0f, false, false},
                                         FloatCase{"sheet", PatchBound("_PatchSheetF"), 1.0f, false, false},
                                         FloatCase{"global", PatchBound("_PatchGlobalF"), 2.0f, true, true},
                                         FloatCase{"nowhere", PatchBound("_PatchMissingF"), 0.0f, true, false}));

TEST(RecordVectorPatch, AVectorNameIsOnePatchAndComponentsAreFloatPatches)
{
    PatchProperties properties;
    float recorded[8] = {};
    const uint8_t* start = reinterpret_cast<const uint8_t*>(recorded);

    GpuProgramPatchInfo named;
    // The x component is bound to a global float on purpose. If the components were recorded as
    // well as the vector name, named.floats would hold an entry for it.
    const ShaderPropertyBoundVector whole{PatchBound("_PatchGlobalF"), PatchLiteral(0), PatchLiteral(0),
                                          PatchLiteral(0), FastPropertyName("_PatchGlobalV").index};
    RecordVectorPatch(whole, &recorded[4], start, properties.sheet, properties.context, named);
    EXPECT_EQ(recorded[4], 5.0f);
    EXPECT_EQ(recorded[7], 8.0f);
    EXPECT_TRUE(named.floats.empty()) << "the component bindings are ignored";
    ASSERT_EQ(named.vectors.size(), 1u);
    // One patch covers all four floats, and &recorded[4] lies 4 * 4 = 16 bytes past start.
    EXPECT_EQ(named.vectors[0].offset, 16u);

    GpuProgramPatchInfo components;
    // With no vector name (-1), the components are handled one by one, and each takes a different
    // route: literal, global, sheet, nowhere.
    const ShaderPropertyBoundVector parts{PatchLiteral(4), PatchBound("_PatchGlobalF"), PatchBound("_PatchSheetF"),
                                          PatchBound("_PatchMissingF"), -1};
    RecordVectorPatch(parts, &recorded[0], start, properties.sheet, properties.context, components);
    EXPECT_EQ(recorded[0], 4.0f);
    EXPECT_EQ(recorded[1], 2.0f);
    EXPECT_EQ(recorded[2], 1.0f);
    EXPECT_EQ(recorded[3], 0.0f);
    // Only y and w leave patches, at bytes 1 * 4 = 4 and 3 * 4 = 12. The literal x and the sheet's
    // z are final as recorded.
    ASSERT_EQ(components.floats.size(), 2u);
    EXPECT_EQ(components.floats[0].offset, 4u);
    EXPECT_EQ(components.floats[1].offset, 12u);
    EXPECT_TRUE(components.vectors.empty());
}

TEST(RecordTexturePatch, FailsForTexturesFoundNowhereOrOfAnotherDimension)
{
    PatchProperties properties;
    GpuProgramPatchInfo patches;
    // The binding comes first so that its offset from start is 0, which the patch check below
    // relies on.
    struct
    {
        TextureBinding binding;
        float scaleOffset[4];
    } recorded{};
    const uint8_t* start = reinterpret_cast<const uint8_t*>(&recorded);

    EXPECT_TRUE(RecordTexturePatch(FastPropertyName("_PatchSheetTex"), kTexDim2D, &recorded.binding,
                                   recorded.scaleOffset, start, properties.sheet, properties.context, patches));
    EXPECT_EQ(recorded.binding.texture, 21u);
    EXPECT_EQ(recorded.scaleOffset[0], 2.0f);
    EXPECT_EQ(recorded.scaleOffset[3], 0.25f);
    EXPECT_TRUE(patches.textures.empty()) << "the recording's own texture";

    // A null scale-offset pointer is accepted when the caller wants just the binding. The patch
    // keeps the dimension that was asked for, here kTexDimAny, not one taken from the texture.
    EXPECT_TRUE(RecordTexturePatch(FastPropertyName("_PatchGlobalTex"), kTexDimAny, &recorded.binding, nullptr, start,
                                   properties.sheet, properties.context, patches));
    EXPECT_EQ(recorded.binding.texture, 22u);
    ASSERT_EQ(patches.textures.size(), 1u);
    EXPECT_EQ(patches.textures[0].offset, 0u);
    EXPECT_EQ(patches.textures[0].dimension, kTexDimAny);

    // The same texture was accepted a moment ago, so the dimension alone causes this failure.
    EXPECT_FALSE(RecordTexturePatch(FastPropertyName("_PatchGlobalTex"), kTexDim3D, &recorded.binding, nullptr, start,
                                    properties.sheet, properties.context, patches));
    EXPECT_FALSE(RecordTexturePatch(FastPropertyName("_PatchMissingTex"), kTexDim2D, &recorded.binding, nullptr, start,
                                    properties.sheet, properties.context, patches));
    // The patch list is shared by all four calls, so a size still at 1 shows that the two failed
    // calls added nothing.
    EXPECT_EQ(patches.textures.size(), 1u);
}
}
