// Texture combiners: creation limits and the texture-environment calls a combiner word makes.
#include <memory>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceOpenGL/Tests/GLTestTables.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/PropertySheet.h"

using GLTestTables::Call;
using GLTestTables::RecordingGL;

namespace
{
// scale << 24 | first argument << 16 | operation << 8 | second argument; an argument byte is
// operand << 2 | source (sources: 0 previous, 1 texture, 2 constant, 3 primary colour).
constexpr uint32_t CombinerWord(uint32_t scale, uint32_t first, uint32_t operation, uint32_t second)
{
    return scale << 24 | first << 16 | operation << 8 | second;
}
constexpr uint32_t kTextureTimesPrimary = CombinerWord(1, 1, 1, 3);
// previous x texture + constant (three operands, multiply-add kind).
constexpr uint32_t kMultiplyAdd = CombinerWord(1, 0, 0x80 | 0x20 | 2, 1);

struct CombinerRecording
{
    RecordingGL gl;
    std::unique_ptr<GfxDeviceGL> device;
    explicit CombinerRecording(int units = 4)
    {
        GetGraphicsCaps().maxTexUnits = units;
        GetGraphicsCaps().maxLights = 0;
        device = std::make_unique<GfxDeviceGL>();
        gl.ClearCalls();
    }
    // The unit's combiners as the device set them, bound with the given constant colours.
    void Bind(TextureCombinersHandle combiners, int stages)
    {
        GLCombinerStageBinding bindings[4];
        const float matrices[4][4] = {{1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}};
        const float colors[4][4] = {};
        (void)stages;
        device->SetTextureCombinersThreadable(combiners, bindings, matrices, colors);
    }
    // The value the recorded TexEnvi calls gave a name last.
    double TexEnv(GLenum name) const
    {
        double value = -1;
        for (const Call& call : gl.CallsOf("TexEnvi"))
            if (call.args[1] == name)
                value = call.args[2];
        return value;
    }
};
}

TEST(GLCombinerTests, CreationFailsForTooManyStagesOrUnsupportedThreeOperandWords)
{
    CombinerRecording r;
    std::vector<RuntimeTextureStage> stages(6);
    EXPECT_EQ(r.device->CreateTextureCombiners(6, stages.data(), nullptr, false, false), nullptr);
    TextureCombinersHandle four = r.device->CreateTextureCombiners(4, stages.data(), nullptr, false, false);
    EXPECT_NE(four, nullptr);
    r.device->DeleteTextureCombiners(four);
    EXPECT_EQ(four, nullptr);

    struct Case
    {
        bool ati, nv;
        uint32_t word;
        bool supported;
    };
    const Case cases[] = {
        {false, false, kMultiplyAdd, false},
        {false, true, kMultiplyAdd, true},
        {true, false, kMultiplyAdd, true},
        {false, false, CombinerWord(1, 0, 0x80, 1), true}, // interpolation needs no extension
        {false, false, kTextureTimesPrimary, true},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().gl.hasCombine3ATI = c.ati;
        GetGraphicsCaps().gl.hasCombine4NV = c.nv;
        EXPECT_EQ(GfxDeviceGL::IsCombineModeSupported(c.word), c.supported) << std::hex << c.word;
        stages[0].colorCombiner = c.word;
        TextureCombinersHandle made = r.device->CreateTextureCombiners(1, stages.data(), nullptr, false, false);
        EXPECT_EQ(made != nullptr, c.supported) << std::hex << c.word;
        r.device->DeleteTextureCombiners(made);
    }
}

TEST(GLCombinerTests, WordsBecomeTextureEnvironmentStateSentOnlyWhenTheyChange)
{
    CombinerRecording r;
    GetGraphicsCaps().gl.hasCombine4NV = true;
    std::vector<RuntimeTextureStage> stages(2);
    stages[0].colorCombiner = kTextureTimesPrimary;
    stages[0].alphaCombiner = CombinerWord(2, 1, 6, 3); // operation 6 has no alpha form
    stages[1].colorCombiner = kMultiplyAdd;
    stages[1].usesLightmapMatrix = true;
    TextureCombinersHandle combiners = r.device->CreateTextureCombiners(2, stages.data(), nullptr, false, false);
    ASSERT_NE(combiners, nullptr);
    r.Bind(combiners, 2);

    const std::vector<Call> envi = r.gl.CallsOf("TexEnvi");
    ASSERT_FALSE(envi.empty());
    EXPECT_EQ(envi[0], (Call{"TexEnvi", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE}}));
    EXPECT_EQ(envi[1], (Call{"TexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE}}));
    EXPECT_EQ(envi[2], (Call{"TexEnvi", {GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE}}));
    EXPECT_EQ(envi[4], (Call{"TexEnvi", {GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR}}));
    bool alphaReplace = false, alphaOperandAlpha = false, combine4 = false;
    for (const Call& call : envi)
    {
        alphaReplace |= call == Call{"TexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE}};
        alphaOperandAlpha |= call == Call{"TexEnvi", {GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA}};
        combine4 |= call == Call{"TexEnvi", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, 0x8503}};
    }
    EXPECT_TRUE(alphaReplace) << "alpha operation 6 is applied as replace";
    EXPECT_TRUE(alphaOperandAlpha) << "alpha arguments read alpha";
    EXPECT_TRUE(combine4) << "multiply-add without the ATI extension takes the NV path";
    EXPECT_EQ(r.TexEnv(GL_COMBINE_RGB), GL_ADD);
    const std::vector<Call> scales = r.gl.CallsOf("TexEnvf");
    EXPECT_EQ(scales[1], (Call{"TexEnvf", {GL_TEXTURE_ENV, GL_ALPHA_SCALE, 2.0}}));
    EXPECT_EQ(r.device->GetState().textureMatrixMask, 2);

    // The same combiners again: only the colours and the texture matrices.
    r.gl.ClearCalls();
    r.Bind(combiners, 2);
    EXPECT_EQ(r.gl.CountOf("TexEnvi"), 0);
    EXPECT_EQ(r.gl.CountOf("TexEnvf"), 0);
    EXPECT_EQ(r.gl.CountOf("TexEnvfv"), 2);
    EXPECT_EQ(r.gl.CountOf("LoadMatrixf"), 2);
    r.device->DeleteTextureCombiners(combiners);
}

TEST(GLCombinerTests, UnitsBeyondAShorterPassAreTurnedOff)
{
    CombinerRecording r;
    std::vector<RuntimeTextureStage> stages(4);
    TextureCombinersHandle four = r.device->CreateTextureCombiners(4, stages.data(), nullptr, false, false);
    TextureCombinersHandle two = r.device->CreateTextureCombiners(2, stages.data(), nullptr, false, false);
    r.Bind(four, 4);
    // Units 2 and 3 had texturing on (as a bound texture leaves it).
    for (int unit : {2, 3})
        const_cast<DeviceStateGL&>(r.device->GetState()).units[unit].enabledDim = kTexDim2D;
    r.gl.ClearCalls();
    r.Bind(two, 2);
    EXPECT_EQ(r.gl.CallsOf("Disable"), (std::vector<Call>{{"Disable", {GL_TEXTURE_2D}}, {"Disable", {GL_TEXTURE_2D}}}));
    EXPECT_EQ(r.device->GetState().units[2].enabledDim, kTexDimNone);
    EXPECT_EQ(r.device->GetState().units[3].enabledDim, kTexDimNone);
    EXPECT_EQ(r.device->GetState().activeTextureUnit, 0);
    r.device->DeleteTextureCombiners(four);
    r.device->DeleteTextureCombiners(two);
}

// A renderer's property block names textures by property: a fixed-function stage sampling that
// property takes the block's texture for the renderer's draws, and the pass's own texture comes
// back for a renderer without one. Built-in names (the per-object reflection cube a renderer's
// block carries) are negative indices and are overridden the same way (the disc of a realtime
// reflection probe drew with no texture at all), and the block's last record of the name holds
// (it then drew with the black default cube the block held first).
TEST(GLCombinerTests, PropertyBlockTexturesReplaceTheStageTexturesTheyName)
{
    const Tintral::FastPropertyName stageNames[] = {Tintral::FastPropertyName("_MainTex"),
                                                    Tintral::FastPropertyName("kavri_SpecCube0")};
    ASSERT_TRUE(stageNames[1].IsBuiltinTexture());
    for (const Tintral::FastPropertyName& stageName : stageNames)
    {
        SCOPED_TRACE(stageName.GetName());
        CombinerRecording r;
        const uint8_t texel[4] = {255, 255, 255, 255};
        TextureID textures[2];
        GLuint names[2];
        for (int i = 0; i < 2; ++i)
        {
            textures[i] = r.device->CreateTextureID();
            r.gl.ClearCalls();
            r.device->UploadTexture2D(textures[i], kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
            const std::vector<Call> binds = r.gl.CallsOf("BindTexture");
            ASSERT_FALSE(binds.empty());
            names[i] = GLuint(binds.back().args[1]);
        }
        const Tintral::FastPropertyName otherTex("_DetailTex");
        std::vector<RuntimeTextureStage> stages(1);
        stages[0].texture = stageName.index;
        stages[0].colorCombiner = kTextureTimesPrimary;
        TextureCombinersHandle combiners = r.device->CreateTextureCombiners(1, stages.data(), nullptr, false, false);
        ASSERT_NE(combiners, nullptr);
        GLCombinerStageBinding bindings[4];
        bindings[0].texture = textures[0];
        bindings[0].dimension = kTexDim2D;
        const float matrices[4][4] = {{1, 1, 0, 0}};
        const float colors[4][4] = {};
        r.device->SetTextureCombinersThreadable(combiners, bindings, matrices, colors);
        r.device->DeleteTextureCombiners(combiners); // the pass set-up deletes them; the device keeps what it needs

        auto lastBound = [&]() {
            const std::vector<Call> binds = r.gl.CallsOf("BindTexture");
            return binds.empty() ? GLuint(0) : GLuint(binds.back().args[1]);
        };
        MaterialPropertyBlock own(kMemTempAlloc), unrelated(kMemTempAlloc), none(kMemTempAlloc);
        // The render loops write a per-object texture again when it changes before the block is
        // applied (the reflection cube after the probe cache's defaults): the last record holds.
        own.AddPropertyTexture(stageName, kTexDim2D, textures[0]);
        own.AddPropertyTexture(stageName, kTexDim2D, textures[1]);
        unrelated.AddPropertyTexture(otherTex, kTexDim2D, textures[1]);

        r.gl.ClearCalls();
        r.device->SetMaterialProperties(none);
        EXPECT_EQ(r.gl.CountOf("BindTexture"), 0) << "nothing to override, nothing to undo";
        r.device->SetMaterialProperties(own);
        EXPECT_EQ(lastBound(), names[1]) << "the block's texture for the stage sampling the property";
        r.device->SetMaterialProperties(unrelated);
        EXPECT_EQ(lastBound(), names[0]) << "a block without the property: the pass's texture again";
        r.gl.ClearCalls();
        r.device->SetMaterialProperties(none);
        EXPECT_EQ(r.gl.CountOf("BindTexture"), 0);
        r.device->SetMaterialProperties(own);
        r.device->SetMaterialProperties(none);
        EXPECT_EQ(lastBound(), names[0]) << "an empty block after an overriding one restores the pass's texture";

        // A pass without stages turns every unit off; a block then has no stage to put a texture
        // on (the stages of the pass before must not come back: an image filter's blit left its
        // source sampled by the next frame's untextured objects).
        static const Tintral::PropertySheet kNoStageValues;
        r.device->SetTextureCombiners(nullptr, kNoStageValues);
        r.gl.ClearCalls();
        r.device->SetMaterialProperties(own);
        r.device->SetMaterialProperties(unrelated);
        EXPECT_EQ(r.gl.CountOf("BindTexture"), 0);
        EXPECT_EQ(r.gl.CountOf("Enable"), 0);
    }
}

// The sheet form of the combiners resolves each stage's texture itself: a stage sampling a
// built-in texture (a negative name index) binds the device's built-in value, not nothing.
TEST(GLCombinerTests, AStageSamplingABuiltinTextureBindsTheBuiltinValue)
{
    CombinerRecording r;
    const uint8_t texel[4] = {255, 255, 255, 255};
    const TextureID texture = r.device->CreateTextureID();
    r.gl.ClearCalls();
    r.device->UploadTexture2D(texture, kTexDim2D, texel, 4, 1, 1, kTexFormatRGBA32, 1, 0, 0, 0);
    const std::vector<Call> uploads = r.gl.CallsOf("BindTexture");
    ASSERT_FALSE(uploads.empty());
    const GLuint name = GLuint(uploads.back().args[1]);
    ASSERT_NE(name, 0u);

    const Tintral::FastPropertyName cube("kavri_SpecCube0");
    ASSERT_TRUE(cube.IsBuiltinTexture());
    BuiltinTexEnv& builtin = r.device->GetBuiltinParamValues().texEnvs[cube.BuiltinIndex()];
    builtin.texture = texture;
    builtin.dimension = kTexDim2D;
    std::vector<RuntimeTextureStage> stages(1);
    stages[0].texture = cube.index;
    stages[0].colorCombiner = kTextureTimesPrimary;
    // The built-in values are read from the device in front.
    GfxDevice* const previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(r.device.get());
    const Tintral::PropertySheet values;
    TextureCombinersHandle combiners = r.device->CreateTextureCombiners(1, stages.data(), &values, false, false);
    ASSERT_NE(combiners, nullptr);
    r.device->SetTextureCombiners(combiners, values);
    SetGfxDevice(previous);
    r.device->DeleteTextureCombiners(combiners);
    EXPECT_EQ(r.device->GetState().units[0].texture, int(name));
    EXPECT_EQ(r.device->GetState().units[0].enabledDim, kTexDim2D);
}
