// Display-list patches: literals and the recording's own values replay as recorded; values
// from the global properties or built-ins point at where they live; defaults are patched
// without a source; a texture found nowhere fails the recording.
#include <gtest/gtest.h>
#include <cstring>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Shaders/DisplayListPatches.h"

using Tintral::FastPropertyName;

namespace
{
// "_PatchSheet*" live in the sheet, "_PatchGlobal*" in the global properties, the rest nowhere.
class PatchProperties : public ShaderPropertySource
{
public:
    const float* FindFloat(FastPropertyName name, ShaderPropertyFound& found) const override
    {
        found = Where(name);
        return found == kPropertyFoundInSheet  ? &m_SheetFloat
               : found == kPropertyFoundGlobal ? &m_GlobalFloat
                                               : &m_Zero.x;
    }
    const Vector4f* FindVector(FastPropertyName name, ShaderPropertyFound& found) const override
    {
        found = Where(name);
        return found == kPropertyNotFound ? &m_Zero : &m_GlobalVector;
    }
    const Matrix4x4f* FindMatrix(FastPropertyName, ShaderPropertyFound& found) const override
    {
        found = kPropertyNotFound;
        return &m_Identity;
    }
    bool FindTexture(FastPropertyName name, TextureBinding& binding, ShaderPropertyFound& found) const override
    {
        found = Where(name);
        binding.texture = found == kPropertyFoundInSheet ? 21 : 22;
        binding.dimension = kTexDim2D;
        return found != kPropertyNotFound;
    }
    Vector4f GetTextureScaleOffset(FastPropertyName) const override { return Vector4f(2, 3, 0.5f, 0.25f); }

    float m_SheetFloat = 1.0f;
    float m_GlobalFloat = 2.0f;
    Vector4f m_GlobalVector{5, 6, 7, 8};
    Vector4f m_Zero;
    Matrix4x4f m_Identity;

private:
    static ShaderPropertyFound Where(FastPropertyName name)
    {
        if (name == FastPropertyName("_PatchSheetF") || name == FastPropertyName("_PatchSheetTex"))
            return kPropertyFoundInSheet;
        if (name == FastPropertyName("_PatchGlobalF") || name == FastPropertyName("_PatchGlobalV") ||
            name == FastPropertyName("_PatchGlobalTex"))
            return kPropertyFoundGlobal;
        return kPropertyNotFound;
    }
};

ShaderPropertyBoundFloat PatchLiteral(float value) { return ShaderPropertyBoundFloat{value, -1}; }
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
    bool patchHasSource;
};

class RecordFloatPatchCases : public testing::TestWithParam<FloatCase>
{
};

TEST_P(RecordFloatPatchCases, WriteTheValueAndPatchOnlyWhatLivesElsewhere)
{
    PatchProperties properties;
    GpuProgramPatchInfo patches;
    float recorded[4] = {};
    const uint8_t* start = reinterpret_cast<const uint8_t*>(recorded);
    RecordFloatPatch(GetParam().value, &recorded[2], start, properties, patches);
    EXPECT_EQ(recorded[2], GetParam().written) << GetParam().what;
    ASSERT_EQ(patches.floats.size(), GetParam().patched ? 1u : 0u) << GetParam().what;
    if (GetParam().patched)
    {
        EXPECT_EQ(patches.floats[0].offset, 8u);
        EXPECT_EQ(patches.floats[0].source == &properties.m_GlobalFloat, GetParam().patchHasSource);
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
    const ShaderPropertyBoundVector whole{PatchBound("_PatchGlobalF"), PatchLiteral(0), PatchLiteral(0),
                                          PatchLiteral(0), FastPropertyName("_PatchGlobalV").index};
    RecordVectorPatch(whole, &recorded[4], start, properties, named);
    EXPECT_EQ(recorded[4], 5.0f);
    EXPECT_EQ(recorded[7], 8.0f);
    EXPECT_TRUE(named.floats.empty()) << "the component bindings are ignored";
    ASSERT_EQ(named.vectors.size(), 1u);
    EXPECT_EQ(named.vectors[0].offset, 16u);

    GpuProgramPatchInfo components;
    const ShaderPropertyBoundVector parts{PatchLiteral(4), PatchBound("_PatchGlobalF"), PatchBound("_PatchSheetF"),
                                          PatchBound("_PatchMissingF"), -1};
    RecordVectorPatch(parts, &recorded[0], start, properties, components);
    EXPECT_EQ(recorded[0], 4.0f);
    EXPECT_EQ(recorded[1], 2.0f);
    EXPECT_EQ(recorded[2], 1.0f);
    EXPECT_EQ(recorded[3], 0.0f);
    ASSERT_EQ(components.floats.size(), 2u);
    EXPECT_EQ(components.floats[0].offset, 4u);
    EXPECT_EQ(components.floats[1].offset, 12u);
    EXPECT_TRUE(components.vectors.empty());
}

TEST(RecordTexturePatch, FailsForTexturesFoundNowhereOrOfAnotherDimension)
{
    PatchProperties properties;
    GpuProgramPatchInfo patches;
    struct
    {
        TextureBinding binding;
        float scaleOffset[4];
    } recorded{};
    const uint8_t* start = reinterpret_cast<const uint8_t*>(&recorded);

    EXPECT_TRUE(RecordTexturePatch(FastPropertyName("_PatchSheetTex"), kTexDim2D, &recorded.binding,
                                   recorded.scaleOffset, start, properties, patches));
    EXPECT_EQ(recorded.binding.texture, 21u);
    EXPECT_EQ(recorded.scaleOffset[0], 2.0f);
    EXPECT_EQ(recorded.scaleOffset[3], 0.25f);
    EXPECT_TRUE(patches.textures.empty()) << "the recording's own texture";

    EXPECT_TRUE(RecordTexturePatch(FastPropertyName("_PatchGlobalTex"), kTexDimAny, &recorded.binding, nullptr, start,
                                   properties, patches));
    EXPECT_EQ(recorded.binding.texture, 22u);
    ASSERT_EQ(patches.textures.size(), 1u);
    EXPECT_EQ(patches.textures[0].offset, 0u);
    EXPECT_EQ(patches.textures[0].dimension, kTexDimAny);

    EXPECT_FALSE(RecordTexturePatch(FastPropertyName("_PatchGlobalTex"), kTexDim3D, &recorded.binding, nullptr, start,
                                    properties, patches));
    EXPECT_FALSE(RecordTexturePatch(FastPropertyName("_PatchMissingTex"), kTexDim2D, &recorded.binding, nullptr, start,
                                    properties, patches));
    EXPECT_EQ(patches.textures.size(), 1u);
}
}
