// The combiner stages as the main thread resolves them for both GL devices: each stage's texture,
// scale-offset and constant colour from the pass's properties.
#include <gtest/gtest.h>
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDeviceGLCommon/GLTextureCombiners.h"
#include "Runtime/Shaders/Language/ParsedShader.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
// The reference to an array of exactly four floats lets a row such as scaleOffsets[0] bind as it
// is, and an array of another length does not compile. The label tells the calls apart in a
// failure.
void ExpectFour(const float (&values)[4], float x, float y, float z, float w, const char* what)
{
    EXPECT_FLOAT_EQ(values[0], x) << what;
    EXPECT_FLOAT_EQ(values[1], y) << what;
    EXPECT_FLOAT_EQ(values[2], z) << what;
    EXPECT_FLOAT_EQ(values[3], w) << what;
}

TEST(GLCombinerStages, StagesResolveTheirTextureScaleOffsetAndConstantColour)
{
    const Tintral::FastPropertyName mainTexture("_CombinerStageTex");
    const Tintral::FastPropertyName tint("_CombinerStageTint");
    Tintral::PropertySheet properties;
    const TextureID texture(7);
    // A 2 x 2 texture drawn at half its UV scale in x.
    properties.SetTextureWithTexel(mainTexture, texture, 2, 2, 0.5f, 0.5f, 0.5f, 1.0f);
    properties.SetTextureOffset(mainTexture, 0.25f, 0.0f);
    properties.SetVector(tint, Vector4f(0.1f, 0.2f, 0.3f, 0.4f));

    RuntimeTextureStage stages[2];
    // A stage refers to its texture by the index of the property name, so the sheet must hold the
    // texture under that same name.
    stages[0].texture = mainTexture.index;
    stages[0].constantColor = PropertyVector("_CombinerStageTint");
    stages[1].constantColor = LiteralVector(1.0f, 0.5f, 0.25f, 0.0f); // no texture

    GLCombinerStageBinding bindings[kGLMaxCombinerStages];
    float scaleOffsets[kGLMaxCombinerStages][4] = {};
    float colors[kGLMaxCombinerStages][4] = {};
    ResolveGLCombinerStages(stages, 2, properties, bindings, scaleOffsets, colors);

    EXPECT_EQ(bindings[0].texture, texture);
    // Only the low four bits are compared with the dimension; the test leaves the higher ones
    // open.
    EXPECT_EQ(bindings[0].dimension & 15, int(kTexDim2D));
    ExpectFour(scaleOffsets[0], 0.5f, 1.0f, 0.25f, 0.0f, "the texture's scale-offset");
    ExpectFour(colors[0], 0.1f, 0.2f, 0.3f, 0.4f, "the constant colour from the property");
    EXPECT_EQ(bindings[1].texture, TextureID());
    // Scale 1 and offset 0 leave coordinates unchanged. The array began as zeros, so the ones were
    // written by the resolve.
    ExpectFour(scaleOffsets[1], 1.0f, 1.0f, 0.0f, 0.0f, "a stage without a texture");
    ExpectFour(colors[1], 1.0f, 0.5f, 0.25f, 0.0f, "a literal constant colour");
}

TEST(GLCombinerStages, NoMoreThanFourStagesAreResolved)
{
    Tintral::PropertySheet properties;
    RuntimeTextureStage stages[6];
    for (RuntimeTextureStage& stage : stages)
        stage.constantColor = LiteralVector(1.0f, 1.0f, 1.0f, 1.0f);
    // The arrays are two entries longer than the limit, so a fifth or sixth result would land in
    // memory the test owns. The colours start at zero and the literal is all ones, which makes
    // such a write visible.
    GLCombinerStageBinding bindings[kGLMaxCombinerStages + 2];
    float scaleOffsets[kGLMaxCombinerStages + 2][4] = {};
    float colors[kGLMaxCombinerStages + 2][4] = {};
    ResolveGLCombinerStages(stages, 6, properties, bindings, scaleOffsets, colors);
    ExpectFour(colors[kGLMaxCombinerStages - 1], 1.0f, 1.0f, 1.0f, 1.0f, "the last stage resolved");
    ExpectFour(colors[kGLMaxCombinerStages], 0.0f, 0.0f, 0.0f, 0.0f, "the fifth stage is left alone");
}

TEST(GLCombinerStages, TheHandleKeepsThePassStagesUntilDeleted)
{
    RuntimeTextureStage stages[3];
    TextureCombinersHandle handle = NewGLTextureCombiners(3, stages);
    ASSERT_NE(handle, nullptr);
    const GLTextureCombiners& combiners = *static_cast<const GLTextureCombiners*>(handle);
    EXPECT_EQ(combiners.stageCount, 3);
    // This compares addresses: the handle keeps the caller's array and no copy, so the stages have
    // to outlive it.
    EXPECT_EQ(combiners.stages, stages);
    DeleteGLTextureCombiners(handle);
    EXPECT_EQ(handle, nullptr);
    // The first delete set the variable to null, so this repeat passes null.
    DeleteGLTextureCombiners(handle);
    EXPECT_EQ(handle, nullptr) << "a null handle stays null";
}
} // namespace
