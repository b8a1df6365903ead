// The build driver and the runtime shader objects: fallbacks, UsePass, pass and sub-shader
// removal, the derived sub-shader facts, the render state conversion with its device
// descriptions and the built-in shaders.
#include <gtest/gtest.h>
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Shaders/Language/ErrorShader.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Language/ShaderBuild.h"
#include "Runtime/Shaders/Language/ShaderBuildTarget.h"
#include "Runtime/Shaders/Language/ShaderSourceFile.h"
#include "Runtime/Shaders/Language/ShaderTags.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/SubProgramList.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Shaders found by name for UsePass and Fallback.
struct ShaderLibraryFixture
{
    // Owns the built shaders under their own names. Find hands out raw pointers into this map, so
    // an entry has to stay while a build looks things up; building a second shader with the same
    // name replaces the first entry, which drops the map's share in the old one.
    std::map<std::string, std::shared_ptr<RuntimeShader>> shaders;

    // Static because the target takes a plain function pointer and an untyped user pointer; the
    // fixture comes back through self. A name that is not in the map gives null, which is the
    // answer a UsePass of "Nobody/P" gets in the cases below. The name itself must not be null, as
    // the map lookup makes a std::string from it.
    static const RuntimeShader* Find(const char* name, void* self)
    {
        auto& shaders = static_cast<ShaderLibraryFixture*>(self)->shaders;
        auto found = shaders.find(name);
        return found == shaders.end() ? nullptr : found->second.get();
    }
    ShaderBuildTarget Target()
    {
        ShaderBuildTarget target;
        target.findShader = &Find;
        // The target keeps the fixture's bare address, so the fixture has to outlive every build
        // that uses the target and must not be moved or copied in between.
        target.findShaderUserData = this;
        return target;
    }
    // Builds the text and registers the result by name, which lets a later text reach it through
    // Fallback or UsePass. Callers that need other device facts take Target(), change it and pass
    // its address, so the lookup still goes to this library. The error list then holds the records
    // of this build, since a build clears what an earlier one left in it.
    std::shared_ptr<RuntimeShader> Build(const std::string& text, ShaderErrorList& errors,
                                         const ShaderBuildTarget* target = nullptr)
    {
        auto shader = BuildShaderFromText(text.data(), text.size(), target ? *target : Target(), errors);
        // Registration comes after the build and only on success: a shader cannot find itself
        // while it is being built, and a failed text leaves an earlier shader of the same name in
        // place.
        if (shader)
            shaders[shader->name] = shader;
        return shader;
    }
};

// Compares the whole message and its severity. A text recorded as an error does not count when a
// warning is asked for, so a false answer can mean either that the message is absent or that it
// has the other severity.
bool HasShaderMessage(const ShaderErrorList& errors, const std::string& message, bool warning)
{
    for (const ShaderError& record : errors.Records())
        if (record.message == message && record.warning == warning)
            return true;
    return false;
}

std::string ReadBuiltinShader(const char* file)
{
    std::string text, error;
    // An EXPECT and not an ASSERT, because gtest's ASSERT macros need a function that returns
    // void. After a failed read the caller goes on with whatever text holds, and the failure
    // carries the reader's own error text.
    EXPECT_TRUE(ReadShaderSourceFile(std::string(KAVRI_BUILTIN_SHADERS_DIR) + "/" + file, text, error)) << error;
    return text;
}

// The built-in shaders, each with its name, its sub-shader count (its own and its fallbacks')
// and its first sub-shader's queue, in an order in which each finds its fallbacks built.
struct BuiltinShaderRow
{
    const char* file;
    const char* name;
    // Counts the sub-shaders that fallbacks append as well as the shader's own. Kavri/Specular has
    // 6: its own two, then the 4 of Kavri/Diffuse. Adding a sub-shader to a shader that others
    // fall back to therefore changes several rows.
    size_t subShaders;
    // Compared with renderQueue of sub-shader 0. The 2450 rows match the value that the tag
    // "Queue" = "AlphaTest" gives in the derived facts test further down.
    int queue;
};
// A new row belongs below the rows it falls back to or takes passes from, since both cases that
// walk this table build from top to bottom and a lookup finds just what is already registered.
// Kavri/Diffuse, for example, has to stand above Kavri/Specular, which takes over its sub-shaders
// and its shadow caster.
const BuiltinShaderRow kBuiltinShaderRows[] = {
    {"Unlit-Color.shader", "Kavri/Unlit Color", 1, 2000},
    {"Unlit-Texture.shader", "Kavri/Unlit Texture", 2, 2000},
    {"Diffuse.shader", "Kavri/Diffuse", 4, -1},
    {"Specular.shader", "Kavri/Specular", 6, -1},
    {"TerrainDiffuse.shader", "Nature/Terrain/Diffuse", 5, 2000},
    {"TerrainDiffuse-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", 1, 2000},
    {"TerrainStandard.shader", "Nature/Terrain/Standard", 5, 2000},
    {"TerrainStandard-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", 1, 2000},
    {"TerrainSpecular.shader", "Nature/Terrain/Specular", 6, 2000},
    {"TerrainSpecular-AddPass.shader", "Hidden/TerrainEngine/Splatmap/Specular-AddPass", 1, 2000},
    {"TerrainSpecular-Base.shader", "Hidden/TerrainEngine/Splatmap/Specular-Base", 7, 2000},
    {"TerrainTreeBarkImposter.shader", "Hidden/Nature/Soft Occlusion Bark Imposter", 1, 2000},
    {"TerrainTreeLeavesImposter.shader", "Hidden/Nature/Soft Occlusion Leaves Imposter", 1, 2450},
    {"TerrainTreeBark.shader", "Nature/Soft Occlusion Bark", 1, 2000},
    {"TerrainTreeLeaves.shader", "Nature/Soft Occlusion Leaves", 1, 2450},
    {"TerrainBillboardTree.shader", "Hidden/TerrainEngine/BillboardTree", 1, 2450},
    {"Sprite.shader", "Kavri/Sprite", 1, 3000},
    {"Skybox-6Sided.shader", "Kavri/Skybox 6 Sided", 1, 1000},
    {"Internal-ErrorShader.shader", "Hidden/Kavri Error", 1, -1},
    {"Internal-DeferredShading.shader", "Hidden/Internal-DeferredShading", 2, -1},
    {"Internal-PrePassLighting.shader", "Hidden/Internal-PrePassLighting", 2, -1},
    {"Internal-BlitCopy.shader", "Hidden/BlitCopy", 1, -1},
    {"Internal-CubeBlend.shader", "Hidden/CubeBlend", 1, -1},
    {"Internal-CubeBlur.shader", "Hidden/CubeBlur", 2, -1},
    {"Internal-CubeCopy.shader", "Hidden/CubeCopy", 1, -1},
    {"Internal-PrePassCollectShadows.shader", "Hidden/Internal-PrePassCollectShadows", 2, -1},
    {"Internal-Halo.shader", "Hidden/Internal-Halo", 1, 3000},
    {"Internal-Flare.shader", "Hidden/Internal-Flare", 1, 4000},
    {"Internal-GUITexture.shader", "Hidden/Internal-GUITexture", 1, -1},
};

TEST(ShaderBuild, BuiltinShadersBuildWithTheirFallbacks)
{
    // One library for the whole loop, so that each row can find the shaders built by the rows
    // before it.
    ShaderLibraryFixture library;
    for (const BuiltinShaderRow& builtin : kBuiltinShaderRows)
    {
        // A fresh list for each row, so that a record can be blamed on the file named in the
        // failure message.
        ShaderErrorList errors;
        auto shader = library.Build(ReadBuiltinShader(builtin.file), errors);
        // Stops the case at the first shader that was not built: the checks below read through the
        // pointer, and later rows may depend on this shader being registered.
        ASSERT_TRUE(shader) << builtin.file;
        // Reading Records()[0] is fine here because gtest evaluates the streamed message just when
        // the check fails, and then the list holds at least one record.
        EXPECT_EQ(errors.Size(), 0u) << builtin.file << ": " << errors.Records()[0].message;
        EXPECT_EQ(shader->name, builtin.name);
        EXPECT_EQ(shader->subShaders.size(), builtin.subShaders) << builtin.file;
        EXPECT_EQ(shader->subShaders[0].renderQueue, builtin.queue) << builtin.file;
    }
}

// The built-in shaders built once for the cases that look into them.
class BuiltinShaders : public testing::Test
{
protected:
    // gtest calls this once before the first case of the suite, so the whole table is built a
    // single time and not once per case. Nothing is checked here: the errors are dropped, and a
    // shader that did not build shows up when a case asks BuiltinShader for it.
    static void SetUpTestSuite()
    {
        s_Library = new ShaderLibraryFixture();
        for (const BuiltinShaderRow& builtin : kBuiltinShaderRows)
        {
            ShaderErrorList errors;
            s_Library->Build(ReadBuiltinShader(builtin.file), errors);
        }
    }
    static void TearDownTestSuite()
    {
        // Releases the library once the last case of the suite has run. Clearing the pointer
        // afterwards lets a repeated run start again from SetUpTestSuite without a stale address.
        delete s_Library;
        s_Library = nullptr;
    }
    // Fails the case (and answers the error shader) when the shader was not built.
    static const RuntimeShader& BuiltinShader(const char* name)
    {
        auto found = s_Library->shaders.find(name);
        if (found != s_Library->shaders.end())
            return *found->second;
        // ADD_FAILURE marks the case as failed but does not return, which suits a function that
        // has to answer a reference; a missing shader is reported by name.
        ADD_FAILURE() << name << " was not built";
        return *GetErrorShader();
    }

    // Shared by the cases of this suite, which therefore must leave the shaders as they are;
    // BuiltinShader hands them out as const for that reason. It is null outside the span between
    // SetUpTestSuite and TearDownTestSuite.
    static ShaderLibraryFixture* s_Library;
};
ShaderLibraryFixture* BuiltinShaders::s_Library = nullptr;

// A program's OpenGL variants, in order: the built-in shaders give each an OpenGL ES 2.0 and 3.0
// twin, which the test library's target keeps beside it.
std::vector<const ParsedSubProgram*> OpenGLVariants(const RuntimeProgram& program)
{
    // The pointers lead into program.variants and are good as long as the program is neither
    // changed nor destroyed. The order of the variants is kept, which the tables below rely on
    // when they compare variant i with row i. The search for "opengl" does not match "gles " or
    // "gles3 ", so the ES twins drop out.
    std::vector<const ParsedSubProgram*> variants;
    for (const RuntimeProgramVariant& variant : program.variants)
        if (variant.parsed.platform.find("opengl") != std::string::npos)
            variants.push_back(&variant.parsed);
    return variants;
}

// The OpenGL variant the device would pick for the keywords (the best score, the first of equals).
const ParsedSubProgram* BestOpenGLVariant(const RuntimeProgram& program, const std::vector<const char*>& keywords)
{
    // The names become one keyword set, so their order in the list has no influence on the choice.
    ShaderKeywordSet requested;
    for (const char* keyword : keywords)
        requested.Enable(CreateShaderKeyword(keyword));
    const ParsedSubProgram* best = nullptr;
    // Starts at the lowest value so that a variant with a negative score can still be chosen. A
    // program without OpenGL variants gives null, which the callers check before they read the
    // result.
    int32_t bestScore = INT32_MIN;
    for (const ParsedSubProgram* variant : OpenGLVariants(program))
    {
        const int32_t score = Tintral::KeywordMatchScore(requested, variant->keywords, 4);
        // Strictly greater, so that among equal scores the variant that comes first in the program
        // stays. With >= the last one would win, and the order of the variants in the shader text
        // would act the other way round.
        if (score > bestScore)
        {
            bestScore = score;
            best = variant;
        }
    }
    return best;
}

// The light variants of the deferred paths' light shaders, per light type and shadow kind.
struct LightVariant
{
    const char* light;
    const char* shadow;
    // One or more whole define lines, joined by line breaks in the order in which they must follow
    // each other in the text. "SHADOWS_SOFT" for a spot light thus also asks for SHADOWS_DEPTH
    // right after LIGHT_SPOT.
    const char* lightMacro; // defined in the variant's text, as its shadow keyword (not SHADOWS_OFF)
};
// Twelve rows (four directional, three point, five spot) in the order in which the light shaders
// list their variants; the cases compare by index, so moving a variant in a shader means moving
// its row here. SPOT with SHADOWS_SOFT stands twice, the second time with SHADOWS_NATIVE among the
// macros.
const LightVariant kLightVariants[] = {
    {"DIRECTIONAL", "SHADOWS_OFF", "#define LIGHT_DIRECTIONAL"},
    {"DIRECTIONAL", "SHADOWS_SCREEN", "#define LIGHT_DIRECTIONAL"},
    {"DIRECTIONAL", "SHADOWS_DEPTH", "#define LIGHT_DIRECTIONAL"}, // its map read where none is collected
    {"DIRECTIONAL", "SHADOWS_NATIVE", "#define LIGHT_DIRECTIONAL\n#define SHADOWS_DEPTH"},
    {"POINT", "SHADOWS_OFF", "#define LIGHT_POINT"},
    {"POINT", "SHADOWS_CUBE", "#define LIGHT_POINT"},
    {"POINT", "SHADOWS_SOFT", "#define LIGHT_POINT\n#define SHADOWS_CUBE"}, // four directions averaged
    {"SPOT", "SHADOWS_OFF", "#define LIGHT_SPOT"},
    {"SPOT", "SHADOWS_DEPTH", "#define LIGHT_SPOT"},
    {"SPOT", "SHADOWS_SOFT", "#define LIGHT_SPOT\n#define SHADOWS_DEPTH"},   // four taps averaged
    {"SPOT", "SHADOWS_NATIVE", "#define LIGHT_SPOT\n#define SHADOWS_DEPTH"}, // compared in the sampler
    {"SPOT", "SHADOWS_SOFT", "#define LIGHT_SPOT\n#define SHADOWS_DEPTH\n#define SHADOWS_NATIVE"},
};

// Each variant enables its light and shadow keywords and defines their macros (no shadow macro
// for SHADOWS_OFF); the shadow code came in with the body.
void ExpectLightVariant(const ParsedSubProgram& variant, const LightVariant& expected)
{
    // Checks that the row's two keywords are enabled and says nothing of further ones. That lets
    // the same rows serve the G-buffer shader, whose HDR variants carry KAVRI_HDR_ON as well.
    EXPECT_TRUE(variant.keywords.IsEnabled(CreateShaderKeyword(expected.light))) << expected.light;
    EXPECT_TRUE(variant.keywords.IsEnabled(CreateShaderKeyword(expected.shadow))) << expected.shadow;
    const std::string& text = variant.source;
    EXPECT_NE(text.find(expected.lightMacro), std::string::npos) << expected.light << " " << expected.shadow;
    // Made a std::string first because comparing two const char pointers would compare addresses
    // and not text.
    const bool shadowed = std::string(expected.shadow) != "SHADOWS_OFF";
    // Works both ways: a shadowed variant must define its shadow macro, and an unshadowed one must
    // have no "#define SHADOWS_OFF".
    EXPECT_EQ(text.find(std::string("#define ") + expected.shadow) != std::string::npos, shadowed)
        << expected.light << " " << expected.shadow;
    // Expected in the unshadowed variants too, as the shared body holds the function whatever the
    // keywords are.
    EXPECT_NE(text.find("float ShadowAttenuation("), std::string::npos);
}

// The pre-pass light shader lights per pixel with program variants per light type and shadow
// kind, in both passes (its fixed-function sub-shader stays for devices without programs); each
// variant's text defines the macros the shared body reads.
TEST_F(BuiltinShaders, ThePrePassLightShaderHasAVariantPerLightAndShadowInBothPasses)
{
    // The deferred paths' light shaders need two passes each (the light, then the copy or the
    // HDR light).
    for (const char* light : {"Hidden/Internal-DeferredShading", "Hidden/Internal-PrePassLighting"})
        EXPECT_EQ(2u, BuiltinShader(light).subShaders[0].passes.size()) << light;
    // Sub-shader 0 is the one with programs and is examined variant by variant below; sub-shader 1
    // is the fixed-function one, of which the number of passes is checked.
    const RuntimeShader& prePassLight = BuiltinShader("Hidden/Internal-PrePassLighting");
    EXPECT_EQ(2u, prePassLight.subShaders[1].passes.size());
    for (size_t passIndex = 0; passIndex < prePassLight.subShaders[0].passes.size(); ++passIndex)
    {
        const RuntimeProgram* program =
            prePassLight.subShaders[0].passes[passIndex]->programs[kProgramStageVertex].get();
        ASSERT_NE(program, nullptr);
        // Has to stop the case when the count differs, since the loop below indexes the variants
        // with the row numbers of the table.
        ASSERT_EQ(OpenGLVariants(*program).size(), std::size(kLightVariants));
        for (size_t i = 0; i < std::size(kLightVariants); ++i)
        {
            ExpectLightVariant(*OpenGLVariants(*program)[i], kLightVariants[i]);
            // The HDR pass adds the light itself.
            EXPECT_EQ(OpenGLVariants(*program)[i]->source.find("#define LIGHT_BUFFER_HDR") != std::string::npos,
                      passIndex == 1);
        }
    }
}

// The G-buffer light shader's light pass: the same variants per light type and shadow kind, for
// LDR targets, then the same for HDR cameras; its copy pass has one program (and the
// fixed-function sub-shader stays).
TEST_F(BuiltinShaders, TheGBufferLightShaderHasTheVariantsForLDRAndHDRTargetsAndACopyPass)
{
    // Sub-shader 0 holds the light pass at index 0 and the copy pass at index 1. Both are looked
    // up by position, so the order of the passes in the shader text matters here.
    const RuntimeShader& gbufferLight = BuiltinShader("Hidden/Internal-DeferredShading");
    EXPECT_EQ(2u, gbufferLight.subShaders[1].passes.size());
    const RuntimeProgram* lightPass = gbufferLight.subShaders[0].passes[0]->programs[kProgramStageVertex].get();
    ASSERT_NE(lightPass, nullptr);
    // Twice the twelve rows: variants 0 to 11 are the LDR set and 12 to 23 the HDR set, in the
    // same order.
    ASSERT_EQ(OpenGLVariants(*lightPass).size(), 2 * std::size(kLightVariants));
    for (size_t i = 0; i < OpenGLVariants(*lightPass).size(); ++i)
    {
        // Variant 12 is the first HDR one and goes back to row 0 through the remainder (12 % 12);
        // variant 23 is checked against row 11. The HDR keyword and the HDR macro must both appear
        // in the second half and in neither variant of the first.
        const bool hdr = i >= std::size(kLightVariants);
        ExpectLightVariant(*OpenGLVariants(*lightPass)[i], kLightVariants[i % std::size(kLightVariants)]);
        EXPECT_EQ(hdr, OpenGLVariants(*lightPass)[i]->keywords.IsEnabled(CreateShaderKeyword("KAVRI_HDR_ON"))) << i;
        EXPECT_EQ(hdr, OpenGLVariants(*lightPass)[i]->source.find("#define LIGHT_TARGET_HDR") != std::string::npos);
    }
    const RuntimeProgram* copyPass = gbufferLight.subShaders[0].passes[1]->programs[kProgramStageVertex].get();
    ASSERT_NE(copyPass, nullptr);
    // The copy takes no light or shadow keywords, so one OpenGL variant is enough for it.
    EXPECT_EQ(OpenGLVariants(*copyPass).size(), 1u);
}

// Where no shadows are collected on screen (OpenGL ES) a shadowed directional light asks for
// its map read in the light pass: the closest variant must be a directional one reading the map
// (the spot light's native variant shares two keywords with the native request, and its cone
// darkens every pixel), compared in the sampler exactly when the request says so. Stable-fit
// quality levels add "SHADOWS_SPLIT_SPHERES", which no light variant has.
TEST_F(BuiltinShaders, TheDeferredLightShadersMatchADirectionalLightReadingItsOwnMap)
{
    struct Request
    {
        std::vector<const char*> keywords;
        // Whether the chosen variant must have SHADOWS_NATIVE. The check is an equality, so a
        // variant that compares in the sampler is wrong for a request that did not ask for it.
        bool native;
    };
    // The third request is the second with a keyword that no light variant has: it must not turn
    // the choice away from the directional native variant. The fourth does the same with the HDR
    // keyword for a map that is not compared in the sampler.
    const Request requests[] = {
        {{"DIRECTIONAL", "SHADOWS_DEPTH"}, false},
        {{"DIRECTIONAL", "SHADOWS_DEPTH", "SHADOWS_NATIVE"}, true},
        {{"DIRECTIONAL", "SHADOWS_DEPTH", "SHADOWS_NATIVE", "SHADOWS_SPLIT_SPHERES"}, true},
        {{"DIRECTIONAL", "SHADOWS_DEPTH", "KAVRI_HDR_ON"}, false},
    };
    for (const char* name : {"Hidden/Internal-DeferredShading", "Hidden/Internal-PrePassLighting"})
    {
        // A reference into the shared library, so nothing is copied; it stays good for the whole
        // suite.
        const RuntimeSubShader& sub = BuiltinShader(name).subShaders[0];
        // The G-buffer shader's second pass is the copy, with no light variants.
        const size_t lightPasses = std::string(name) == "Hidden/Internal-DeferredShading" ? 1 : sub.passes.size();
        // One light pass for the G-buffer shader and two for the pre-pass shader, which makes
        // three programs that are each asked all four requests.
        for (size_t pass = 0; pass < lightPasses; ++pass)
        {
            const RuntimeProgram* program = sub.passes[pass]->programs[kProgramStageVertex].get();
            ASSERT_NE(program, nullptr) << name;
            for (const Request& request : requests)
            {
                const ParsedSubProgram* best = BestOpenGLVariant(*program, request.keywords);
                ASSERT_NE(best, nullptr) << name;
                // The chosen variant's keywords go into the failure text, because a failed check
                // on one keyword does not tell which variant won instead.
                KavriStr chosen;
                ShaderKeywordSetToString(best->keywords, chosen);
                const std::string context = std::string(name) + " pass " + std::to_string(pass) + ": " + chosen.c_str();
                EXPECT_TRUE(best->keywords.IsEnabled(CreateShaderKeyword("DIRECTIONAL"))) << context;
                EXPECT_TRUE(best->keywords.IsEnabled(CreateShaderKeyword("SHADOWS_DEPTH"))) << context;
                EXPECT_EQ(best->keywords.IsEnabled(CreateShaderKeyword("SHADOWS_NATIVE")), request.native) << context;
                // The two defines have to be neighbours in this order, which ties the map reading
                // to the directional light. A spot variant that reads a depth map defines
                // LIGHT_SPOT in the first place and fails here.
                EXPECT_NE(best->source.find("#define LIGHT_DIRECTIONAL\n#define SHADOWS_DEPTH"), std::string::npos)
                    << context;
            }
        }
    }
}

// The base pass variant the render loops' lightmap keywords pick: a realtime GI lightmap is read
// with its directions in the directional lightmap modes only, a baked lightmap alone keeps its own
// variant in those modes, and an object with both reads both.
TEST_F(BuiltinShaders, TheBasePassReadsTheRealtimeLightmapsDirectionsInTheDirectionalModes)
{
    // The requests name the switched-off states too, such as LIGHTMAP_OFF, while the variants
    // leave those out: asking for LIGHTMAP_OFF, DIRLIGHTMAP_OFF, DYNAMICLIGHTMAP_OFF and
    // SHADOWS_SCREEN must end at plain "SHADOWS_SCREEN". SHADOWS_OFF is the exception, as the base
    // variants do carry it.
    const struct
    {
        std::vector<const char*> requested;
        // Compared as exact text with what ShaderKeywordSetToString writes, so the names must
        // stand in alphabetical order with single spaces, whatever order the request used.
        const char* chosen;
    } cases[] = {
        {{"LIGHTMAP_OFF", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON", "SHADOWS_OFF"}, "DYNAMICLIGHTMAP_ON SHADOWS_OFF"},
        {{"LIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_ON", "SHADOWS_OFF"},
         "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON SHADOWS_OFF"},
        {{"LIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_ON", "SHADOWS_SCREEN"},
         "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON SHADOWS_SCREEN"},
        {{"LIGHTMAP_OFF", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_ON", "SHADOWS_SCREEN"},
         "DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_ON SHADOWS_SCREEN"},
        {{"LIGHTMAP_ON", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_OFF", "SHADOWS_OFF"}, "LIGHTMAP_ON SHADOWS_OFF"},
        {{"LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON", "SHADOWS_OFF"},
         "DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_OFF"},
        {{"LIGHTMAP_ON", "DIRLIGHTMAP_SEPARATE", "DYNAMICLIGHTMAP_ON", "SHADOWS_SCREEN"},
         "DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_SCREEN"},
        {{"LIGHTMAP_OFF", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_OFF", "SHADOWS_SCREEN"}, "SHADOWS_SCREEN"},
        // OpenGL ES: the main light's shadow map read in the pass.
        {{"LIGHTMAP_OFF", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_ON", "SHADOWS_DEPTH"},
         "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON SHADOWS_DEPTH"},
        {{"LIGHTMAP_ON", "DIRLIGHTMAP_OFF", "DYNAMICLIGHTMAP_ON", "SHADOWS_DEPTH", "SHADOWS_NATIVE"},
         "DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_DEPTH SHADOWS_NATIVE"},
        {{"LIGHTMAP_ON", "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_OFF", "SHADOWS_DEPTH"}, "LIGHTMAP_ON SHADOWS_DEPTH"},
    };
    for (const char* name : {"Kavri/Diffuse", "Kavri/Specular"})
    {
        // The base pass is pass 0 of the per-pixel sub-shader. Both shaders must answer the
        // requests alike, so they share one table.
        const RuntimeProgram* base = BuiltinShader(name).subShaders[0].passes[0]->programs[kProgramStageVertex].get();
        ASSERT_NE(base, nullptr) << name;
        for (const auto& c : cases)
        {
            const ParsedSubProgram* best = BestOpenGLVariant(*base, c.requested);
            ASSERT_NE(best, nullptr) << name;
            KavriStr chosen;
            ShaderKeywordSetToString(best->keywords, chosen);
            // The failure text names the second requested keyword, which in this table is the
            // directional lightmap mode.
            EXPECT_EQ(std::string(c.chosen), chosen.c_str()) << name << " asked for " << c.requested[1];
        }
    }
}

// A terrain with a realtime GI lightmap asks its passes for DYNAMICLIGHTMAP_ON beside the main
// light's shadow keywords (and LIGHTMAP_ON when it has a baked lightmap too): on every device
// (OpenGL collects shadows in screen space, OpenGL ES reads the map in the pass) each splat, add
// and base-map pass of the built-in terrain shaders answers with a variant of exactly those
// keywords that reads the realtime lightmap (and the baked one).
TEST_F(BuiltinShaders, TerrainPassesReadTheRealtimeLightmapUnderEveryMainLightShadow)
{
    // Together with three platforms and eight requests these seven names give 168 choices, each
    // made by the loop below from the variants of the shader's first pass.
    const char* const shaders[] = {"Nature/Terrain/Diffuse",
                                   "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass",
                                   "Nature/Terrain/Standard",
                                   "Hidden/TerrainEngine/Splatmap/Standard-AddPass",
                                   "Nature/Terrain/Specular",
                                   "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
                                   "Hidden/TerrainEngine/Splatmap/Specular-Base"};
    // Rows with a baked lightmap must begin with "LIGHTMAP_ON DYNAMIC", because the check on the
    // baked macro recognises them by that beginning. A search for LIGHTMAP_ON alone would also hit
    // DYNAMICLIGHTMAP_ON, which stands in all eight rows.
    const char* const requests[] = {"DYNAMICLIGHTMAP_ON SHADOWS_OFF",
                                    "DYNAMICLIGHTMAP_ON SHADOWS_SCREEN",
                                    "DYNAMICLIGHTMAP_ON SHADOWS_DEPTH",
                                    "DYNAMICLIGHTMAP_ON SHADOWS_DEPTH SHADOWS_NATIVE",
                                    "LIGHTMAP_ON DYNAMICLIGHTMAP_ON SHADOWS_OFF",
                                    "LIGHTMAP_ON DYNAMICLIGHTMAP_ON SHADOWS_SCREEN",
                                    "LIGHTMAP_ON DYNAMICLIGHTMAP_ON SHADOWS_DEPTH",
                                    "LIGHTMAP_ON DYNAMICLIGHTMAP_ON SHADOWS_DEPTH SHADOWS_NATIVE"};
    for (const char* name : shaders)
    {
        const RuntimeProgram* base = BuiltinShader(name).subShaders[0].passes[0]->programs[kProgramStageVertex].get();
        ASSERT_NE(base, nullptr) << name;
        // The platform is named without the trailing space that the sub-programs have; the
        // comparison below trims theirs.
        for (const char* platform : {"opengl", "gles", "gles3"})
            for (const char* request : requests)
            {
                ShaderKeywordSet requested;
                ShaderKeywordSetFromString(request, requested);
                // The same choice as in BestOpenGLVariant, made here by hand because that helper
                // looks at OpenGL variants alone and this case also needs the two ES platforms.
                const ParsedSubProgram* best = nullptr;
                int32_t bestScore = INT32_MIN;
                for (const RuntimeProgramVariant& variant : base->variants)
                {
                    const int32_t score = Tintral::KeywordMatchScore(requested, variant.parsed.keywords, 4);
                    // The sub-programs name their platform with a trailing space ("gles ").
                    const std::string& named = variant.parsed.platform;
                    // Cuts the trailing spaces and then compares the whole name: "gles " becomes
                    // "gles", which differs from "gles3". A name that is empty or all spaces
                    // becomes empty, since npos + 1 is 0. The score counts only for a variant of
                    // the wanted platform.
                    if (named.substr(0, named.find_last_not_of(' ') + 1) == platform && score > bestScore)
                    {
                        bestScore = score;
                        best = &variant.parsed;
                    }
                }
                const std::string context = std::string(name) + " on " + platform + " for " + request;
                ASSERT_NE(best, nullptr) << context;
                // The best score alone could belong to a near match, so the set must equal the
                // request: neither a missing shadow keyword nor an extra lightmap keyword passes.
                EXPECT_TRUE(best->keywords == requested) << context;
                EXPECT_NE(best->source.find("#define DYNAMICLIGHTMAP_ON\n"), std::string::npos) << context;
                // The define is searched with its line break and with "#define " right before the
                // name, so "#define DYNAMICLIGHTMAP_ON" does not count as the baked macro. The
                // check works both ways: requests without a baked lightmap must get a text without
                // it.
                EXPECT_EQ(best->source.find("#define LIGHTMAP_ON\n") != std::string::npos,
                          std::string(request).find("LIGHTMAP_ON DYNAMIC") == 0)
                    << context;
                EXPECT_NE(best->source.find("ForwardBase.glslinc"), std::string::npos) << context;
            }
    }
}

// Halos and flares: one fixed-function pass adding the texture times the vertex colour, without
// depth writes, with the pass's own vertex bindings (the colour among them).
TEST_F(BuiltinShaders, HalosAndFlaresAddTheirTextureWithoutDepthWrites)
{
    for (const char* glow : {"Hidden/Internal-Halo", "Hidden/Internal-Flare"})
    {
        const RuntimeSubShader& sub = BuiltinShader(glow).subShaders[0];
        ASSERT_EQ(sub.passes.size(), 1u) << glow;
        const RuntimePass& pass = *sub.passes[0];
        // Null stands for the property sheet and the pass context, so the conversion runs here
        // without any property values.
        const PassDeviceDescriptions glowStates = MakeDeviceDescriptions(pass.state, nullptr, nullptr);
        EXPECT_FALSE(glowStates.depth.depthWrite) << glow;
        // One and One give source * 1 + destination * 1: the glow is added to what is already in
        // the target and cannot darken it.
        EXPECT_EQ(glowStates.blend.srcBlend, kBlendOne) << glow;
        EXPECT_EQ(glowStates.blend.dstBlend, kBlendOne) << glow;
        EXPECT_EQ(pass.stages.size(), 1u) << glow;
        // An empty vertex slot together with the single texture stage is what makes this a
        // fixed-function pass.
        EXPECT_EQ(pass.programs[kProgramStageVertex], nullptr) << glow;
        // The source map has one bit per shader channel, so the colour's bit is tested by itself
        // and other channels may be bound beside it.
        EXPECT_NE(pass.channels.GetSourceMap() & (1u << kShaderChannelColor), 0u) << glow;
    }
}

// The screen-space collector: a hard sub-shader, then one tagged for 5 x 5 filtering (which the
// collection chooses by the tag for soft lights); both share one body, the second with the
// filter's macro, each with a variant by view depth and one by split spheres.
TEST_F(BuiltinShaders, TheShadowCollectorHasAHardAndAFilteredSubShader)
{
    const RuntimeShader& collector = BuiltinShader("Hidden/Internal-PrePassCollectShadows");
    // Tag names and tag values share one table of numbers, so the value "PCF_5x5" is turned into
    // an id and compared in the same way as the name.
    const int filterTag = GetShaderTagID("ShadowmapFilter");
    for (size_t sub = 0; sub < collector.subShaders.size(); ++sub)
    {
        const RuntimeSubShader& subShader = collector.subShaders[sub];
        auto tag = subShader.tags.find(filterTag);
        // Sub-shader 1 must have the tag with this value and sub-shader 0 must not. The test
        // against end() comes first, because the entry may be read only when the tag exists.
        EXPECT_EQ(tag != subShader.tags.end() && tag->second == GetShaderTagID("PCF_5x5"), sub == 1) << sub;
        ASSERT_EQ(subShader.passes.size(), 1u) << sub;
        const RuntimeProgram* collect = subShader.passes[0]->programs[kProgramStageVertex].get();
        ASSERT_NE(collect, nullptr) << sub;
        ASSERT_EQ(OpenGLVariants(*collect).size(), 2u) << sub;
        for (size_t i = 0; i < 2; ++i)
        {
            // Variant 0 goes by view depth and variant 1 by split spheres. The keyword and the
            // macro in the text are checked separately, since the keyword drives the choice and
            // the macro is what the shared body reads.
            const ParsedSubProgram& variant = *OpenGLVariants(*collect)[i];
            EXPECT_TRUE(variant.keywords.IsEnabled(CreateShaderKeyword("SHADOWS_NATIVE")));
            EXPECT_EQ(variant.keywords.IsEnabled(CreateShaderKeyword("SHADOWS_SPLIT_SPHERES")), i == 1);
            EXPECT_EQ(variant.source.find("#define SHADOWS_SPLIT_SPHERES") != std::string::npos, i == 1);
            // The filter's macro depends on the sub-shader and not on the variant: both variants
            // of sub-shader 1 define it and both of sub-shader 0 do without.
            EXPECT_EQ(variant.source.find("#define PCF_5X5") != std::string::npos, sub == 1) << sub;
            EXPECT_NE(variant.source.find("float SampleShadowMap("), std::string::npos);
        }
    }
}

// Sprites: alpha-blended from both sides without depth writes, in two texture stages.
TEST_F(BuiltinShaders, SpritesBlendWithoutCullingOrDepthWrites)
{
    const RuntimeSubShader& sprite = BuiltinShader("Kavri/Sprite").subShaders[0];
    // The checks go through the device descriptions and not the parsed text, so they cover the
    // conversion as well as the shader.
    const PassDeviceDescriptions states = MakeDeviceDescriptions(sprite.passes[0]->state, nullptr, nullptr);
    EXPECT_EQ(states.raster.cullMode, kCullOff);
    EXPECT_FALSE(states.depth.depthWrite);
    EXPECT_EQ(states.blend.srcBlend, kBlendSrcAlpha);
    EXPECT_EQ(sprite.passes[0]->stages.size(), 2u);
}

// The sky: one pass a cube face, each sampling its own face's texture, behind everything.
TEST_F(BuiltinShaders, TheSkyDrawsAPassPerCubeFace)
{
    const RuntimeSubShader& sky = BuiltinShader("Kavri/Skybox 6 Sided").subShaders[0];
    // Six faces, one pass for each, with one texture stage per pass.
    ASSERT_EQ(sky.passes.size(), 6u);
    for (const auto& pass : sky.passes)
    {
        // Without depth writes the sky leaves the depth buffer as it was, so it cannot hide
        // geometry that is drawn after it.
        EXPECT_FALSE(MakeDeviceDescriptions(pass->state, nullptr, nullptr).depth.depthWrite);
        EXPECT_EQ(pass->stages.size(), 1u);
    }
}

// A fallback's passes are shared, not copied: the specular shader's two, then the diffuse
// shader's; and the specular shader's per-pixel sub-shader uses the diffuse shader's caster.
TEST_F(BuiltinShaders, FallbacksShareTheirPasses)
{
    const RuntimeShader& specular = BuiltinShader("Kavri/Specular");
    const RuntimeShader& diffuse = BuiltinShader("Kavri/Diffuse");
    // Compares the shared pointers, not the contents: an equal but copied pass would fail. Index 2
    // is the first sub-shader after the specular shader's own two.
    EXPECT_EQ(specular.subShaders[2].passes[0], diffuse.subShaders[0].passes[0]);
    ASSERT_EQ(specular.subShaders[0].passes.size(), 7u);
    // Pass 2 is the shadow caster in both shaders, so a change to the diffuse caster reaches the
    // specular shader too. Putting a pass before it in either shader breaks this pairing.
    EXPECT_EQ(specular.subShaders[0].passes[2], diffuse.subShaders[0].passes[2]);
}

// The per-pixel sub-shaders: base, additive and shadow-caster passes, the base pass with a
// program variant for unshadowed and for screen-space shadowed main lights and for those read
// from their own map (each again for lightmapped objects and for objects with a realtime GI
// lightmap, plain and in each directional lightmap mode, alone and with a baked one), then the light pre-pass path's
// base and final passes and the G-buffer pass (a variant for LDR and one for HDR cameras, each again for lightmapped
// objects), and the meta pass realtime GI draws the albedo with.
TEST_F(BuiltinShaders, PixelLitShadersHaveTheirPassesAndVariants)
{
    const RuntimeShader& specular = BuiltinShader("Kavri/Specular");
    const RuntimeShader& diffuse = BuiltinShader("Kavri/Diffuse");
    // Written in capitals on purpose or not, it finds the shaders' "LightMode" tag, because tag
    // names are looked up without regard to case.
    const int lightMode = GetShaderTagID("LIGHTMODE");
    for (const RuntimeShader* shader : {&diffuse, &specular})
    {
        const RuntimeSubShader& pixelLit = shader->subShaders[0];
        // The rest of the loop takes passes by fixed index (0 base, 1 additive, 2 caster, 4 final,
        // 5 G-buffer, 6 meta), so a different count has to stop the case here.
        ASSERT_EQ(pixelLit.passes.size(), 7u) << shader->name;
        const char* const modes[] = {"FORWARDBASE",  "FORWARDADD", "SHADOWCASTER", "PREPASSBASE",
                                     "PREPASSFINAL", "DEFERRED",   "META"};
        for (size_t i = 0; i < std::size(modes); ++i)
        {
            // Looks at the tag as it was parsed; the lightMode field that is derived from it is
            // checked for the meta pass below.
            auto found = pixelLit.passes[i]->tags.find(lightMode);
            ASSERT_NE(found, pixelLit.passes[i]->tags.end()) << shader->name << " pass " << i;
            EXPECT_EQ(found->second, GetShaderTagID(modes[i])) << shader->name << " pass " << i;
        }
        EXPECT_EQ(kLightModeMeta, pixelLit.passes[6]->lightMode) << shader->name;
        const RuntimeProgram* base = pixelLit.passes[0]->programs[kProgramStageVertex].get();
        ASSERT_NE(base, nullptr) << shader->name;
        // Then the same without screen-space collection (OpenGL ES): the main directional light's
        // map read in the pass, compared in the sampler or not.
        const char* const kBaseVariants[] = {
            "SHADOWS_OFF",
            "SHADOWS_SCREEN",
            "LIGHTMAP_ON SHADOWS_OFF",
            "LIGHTMAP_ON SHADOWS_SCREEN",
            "DYNAMICLIGHTMAP_ON SHADOWS_OFF",
            "DYNAMICLIGHTMAP_ON SHADOWS_SCREEN",
            "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON SHADOWS_OFF",
            "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON SHADOWS_SCREEN",
            "DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_ON SHADOWS_OFF",
            "DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_ON SHADOWS_SCREEN",
            "DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_OFF",
            "DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_SCREEN",
            "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_OFF",
            "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_SCREEN",
            "DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_OFF",
            "DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_SCREEN",
            "SHADOWS_DEPTH",
            "SHADOWS_DEPTH SHADOWS_NATIVE",
            "LIGHTMAP_ON SHADOWS_DEPTH",
            "LIGHTMAP_ON SHADOWS_DEPTH SHADOWS_NATIVE",
            "DYNAMICLIGHTMAP_ON SHADOWS_DEPTH",
            "DYNAMICLIGHTMAP_ON SHADOWS_DEPTH SHADOWS_NATIVE",
            "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON SHADOWS_DEPTH",
            "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON SHADOWS_DEPTH SHADOWS_NATIVE",
            "DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_ON SHADOWS_DEPTH",
            "DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_ON SHADOWS_DEPTH SHADOWS_NATIVE",
            "DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_DEPTH",
            "DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_DEPTH SHADOWS_NATIVE",
            "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_DEPTH",
            "DIRLIGHTMAP_COMBINED DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_DEPTH SHADOWS_NATIVE",
            "DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_DEPTH",
            "DIRLIGHTMAP_SEPARATE DYNAMICLIGHTMAP_ON LIGHTMAP_ON SHADOWS_DEPTH SHADOWS_NATIVE"};
        const std::vector<const ParsedSubProgram*> baseVariants = OpenGLVariants(*base);
        // Thirty-two variants: eight lightmap combinations times four shadow kinds (off, screen,
        // depth, depth compared in the sampler). The first sixteen alternate off and screen, the
        // other sixteen alternate the two depth kinds. A directional mode appears just with the
        // realtime lightmap, which is why a baked one alone falls back to its own variant.
        ASSERT_EQ(baseVariants.size(), std::size(kBaseVariants)) << shader->name;
        for (size_t i = 0; i < baseVariants.size(); ++i)
        {
            KavriStr keywords;
            ShaderKeywordSetToString(baseVariants[i]->keywords, keywords);
            EXPECT_EQ(std::string(keywords.c_str()), kBaseVariants[i]) << shader->name;
            // Keywords and macros must agree for every listed name. The define has to begin a
            // line, either after a line break or at the very start of the text. On the expected
            // side the list is padded with spaces and the name is searched as a whole word: "
            // DYNAMICLIGHTMAP_ON SHADOWS_OFF " holds no " LIGHTMAP_ON ", so that macro must be
            // absent from the text.
            for (const char* macro : {"LIGHTMAP_ON", "DYNAMICLIGHTMAP_ON", "DIRLIGHTMAP_COMBINED",
                                      "DIRLIGHTMAP_SEPARATE", "SHADOWS_SCREEN", "SHADOWS_DEPTH", "SHADOWS_NATIVE"})
                EXPECT_EQ(baseVariants[i]->source.find(std::string("\n#define ") + macro) != std::string::npos ||
                              baseVariants[i]->source.find(std::string("#define ") + macro) == 0,
                          (" " + std::string(kBaseVariants[i]) + " ").find(std::string(" ") + macro + " ") !=
                              std::string::npos)
                    << shader->name << " " << kBaseVariants[i] << " " << macro;
        }
        // The additive pass: a point or directional light (no keyword), a spot light, a
        // directional light's cookie or a point light's cube cookie, unshadowed or with its
        // shadow, each shadowed variant with a soft twin that defines the macro for the body.
        const char* const kAddVariants[] = {"",
                                            "SPOT",
                                            "SHADOWS_DEPTH SPOT",
                                            "SHADOWS_DEPTH SHADOWS_SOFT SPOT",
                                            "SHADOWS_DEPTH SHADOWS_NATIVE SPOT",
                                            "SHADOWS_DEPTH SHADOWS_NATIVE SHADOWS_SOFT SPOT",
                                            "DIRECTIONAL_COOKIE",
                                            "POINT_COOKIE",
                                            "POINT_COOKIE SHADOWS_CUBE",
                                            "POINT_COOKIE SHADOWS_CUBE SHADOWS_SOFT",
                                            "SHADOWS_CUBE",
                                            "SHADOWS_CUBE SHADOWS_SOFT"};
        const RuntimeProgram* add = pixelLit.passes[1]->programs[kProgramStageVertex].get();
        ASSERT_NE(add, nullptr) << shader->name;
        // The list above is in the order of the shader text, and its first entry is the empty set;
        // the count guards the indexing in the loop.
        ASSERT_EQ(OpenGLVariants(*add).size(), std::size(kAddVariants)) << shader->name;
        for (size_t i = 0; i < std::size(kAddVariants); ++i)
        {
            KavriStr keywords;
            ShaderKeywordSetToString(OpenGLVariants(*add)[i]->keywords, keywords);
            EXPECT_EQ(std::string(keywords.c_str()), kAddVariants[i]) << shader->name;
            // Read from the expected row, so that the text of a soft variant must define
            // SHADOWS_SOFT and the text of its hard twin must not.
            const bool soft = std::string(kAddVariants[i]).find("SHADOWS_SOFT") != std::string::npos;
            EXPECT_EQ(OpenGLVariants(*add)[i]->source.find("#define SHADOWS_SOFT") != std::string::npos, soft)
                << shader->name << " " << kAddVariants[i];
        }
        // The shadow caster writes depth, and for a point light's cube map (SHADOWS_CUBE) the
        // distance from the light that its receivers compare with.
        const RuntimeProgram* caster = pixelLit.passes[2]->programs[kProgramStageVertex].get();
        ASSERT_NE(caster, nullptr) << shader->name;
        // Variant 0 is for depth maps and variant 1 for a point light's cube map; the next lines
        // tell them apart by SHADOWS_CUBE.
        ASSERT_EQ(OpenGLVariants(*caster).size(), 2u) << shader->name;
        EXPECT_FALSE(OpenGLVariants(*caster)[0]->keywords.IsEnabled(CreateShaderKeyword("SHADOWS_CUBE")));
        EXPECT_TRUE(OpenGLVariants(*caster)[1]->keywords.IsEnabled(CreateShaderKeyword("SHADOWS_CUBE")));
        // The cube variant has to use the light's position and range, from which the distance it
        // writes is worked out. Receivers read that distance, so both sides must stay in step.
        EXPECT_NE(OpenGLVariants(*caster)[1]->source.find("_LightPositionRange"), std::string::npos);
        // The final pass reads an LDR light buffer (2^-light) unless the camera renders HDR,
        // whose light buffer holds the light itself; only the specular shader adds a highlight.
        // The final and G-buffer passes each take a baked lightmap, a realtime one, or both: in
        // order, plain and HDR, then the baked, the realtime and both, each plain and HDR.
        const int hdr = CreateShaderKeyword("KAVRI_HDR_ON");
        const int lightmapOn = CreateShaderKeyword("LIGHTMAP_ON");
        const int dynamicOn = CreateShaderKeyword("DYNAMICLIGHTMAP_ON");
        // Indexed by i / 2, while i % 2 tells HDR. Variant 5 gives 5 / 2 = 2, so not baked but
        // realtime, and 5 % 2 = 1, so HDR. Variant 6 has both lightmaps and is the plain one of
        // its pair.
        const bool kBaked[4] = {false, true, false, true}, kRealtime[4] = {false, false, true, true};
        const struct
        {
            size_t pass;
            // The two passes answer to the same keyword, KAVRI_HDR_ON, but define different macros
            // for their bodies.
            const char* hdrMacro;
        } lightmapPasses[] = {{4, "KAVRI_HDR_ON"}, {5, "GBUFFER_HDR"}};
        for (const auto& lightmapPass : lightmapPasses)
        {
            const RuntimeProgram* program = pixelLit.passes[lightmapPass.pass]->programs[kProgramStageVertex].get();
            ASSERT_NE(program, nullptr) << shader->name;
            const std::vector<const ParsedSubProgram*> variants = OpenGLVariants(*program);
            // Four lightmap states, each plain and HDR. The count must hold before kBaked and
            // kRealtime are read, as both have four entries.
            ASSERT_EQ(variants.size(), 8u) << shader->name << " pass " << lightmapPass.pass;
            for (size_t i = 0; i < variants.size(); ++i)
            {
                const ParsedSubProgram& variant = *variants[i];
                const std::string what = shader->name + std::string(" pass ") + std::to_string(lightmapPass.pass) +
                                         " variant " + std::to_string(i);
                EXPECT_EQ(variant.keywords.IsEnabled(hdr), i % 2 == 1) << what;
                EXPECT_EQ(variant.source.find(std::string("#define ") + lightmapPass.hdrMacro) != std::string::npos,
                          i % 2 == 1)
                    << what;
                EXPECT_EQ(variant.keywords.IsEnabled(lightmapOn), kBaked[i / 2]) << what;
                // DYNAMICLIGHTMAP_ON does not upset this search, because "#define " must stand
                // directly before LIGHTMAP_ON.
                EXPECT_EQ(variant.source.find("#define LIGHTMAP_ON") != std::string::npos, kBaked[i / 2]) << what;
                EXPECT_EQ(variant.keywords.IsEnabled(dynamicOn), kRealtime[i / 2]) << what;
                EXPECT_EQ(variant.source.find("#define DYNAMICLIGHTMAP_ON") != std::string::npos, kRealtime[i / 2])
                    << what;
                // The highlight macro concerns the final pass alone; which shader is being looked
                // at is decided by its address, as both come from the shared library.
                if (lightmapPass.pass == 4)
                    EXPECT_EQ(variant.source.find("#define SPECULAR_HIGHLIGHT") != std::string::npos,
                              shader == &specular)
                        << what;
            }
        }
    }
}

// A program text's keyword defines (its lines after the platform's first line up to the first
// that is not a define, a version line skipped) and the rest, its body.
void SplitDefines(const std::string& source, std::string& defines, std::string& body)
{
    // Skips the first line, which belongs to the platform. From "first\n#define A\n#define
    // B\nvoid" the defines become "#define A\n#define B\n" and the body "void". The walk goes from
    // one line break to the next, so each of these leading lines must end with one.
    size_t at = source.find('\n') + 1;
    // Needed for the ES 3.0 texts, whose second line names the version. Without the step the loop
    // below would stop at once and count the defines as part of the body. Both compared words are
    // eight characters long.
    if (source.compare(at, 8, "#version") == 0)
        at = source.find('\n', at) + 1;
    const size_t first = at;
    while (source.compare(at, 8, "#define ") == 0)
        at = source.find('\n', at) + 1;
    // A text without defines gives an empty string here, as at is still equal to first, and the
    // whole rest becomes the body.
    defines = source.substr(first, at - first);
    body = source.substr(at);
}

// On OpenGL ES every pass of the per-pixel sub-shaders needs a program of its level, or the
// sub-shader falls to the vertex-lit one: each OpenGL variant has an ES 2.0 ("gles ") and an ES
// 3.0 ("gles3 ", which names its version first) twin of the same keywords and defines, reading the
// same body after the ES prelude.
TEST_F(BuiltinShaders, EveryPixelLitProgramHasItsOpenGLESTwins)
{
    for (const char* name : {"Kavri/Diffuse", "Kavri/Specular", "Hidden/Internal-DeferredShading",
                             "Hidden/Internal-PrePassLighting", "Hidden/Internal-PrePassCollectShadows"})
    {
        const RuntimeShader& shader = BuiltinShader(name);
        // The collector's two sub-shaders both run programs; the others' second is fixed-function.
        const size_t programmed = std::string(name) == "Hidden/Internal-PrePassCollectShadows" ? 2 : 1;
        for (size_t sub = 0; sub < programmed; ++sub)
            for (size_t pass = 0; pass < shader.subShaders[sub].passes.size(); ++pass)
            {
                const RuntimeProgram* program =
                    shader.subShaders[sub].passes[pass]->programs[kProgramStageVertex].get();
                ASSERT_NE(program, nullptr) << name << " pass " << pass;
                const std::vector<const ParsedSubProgram*> openGL = OpenGLVariants(*program);
                ASSERT_FALSE(openGL.empty()) << name << " pass " << pass;
                // Three variants for each OpenGL one: itself, an ES 2.0 and an ES 3.0 twin.
                // Together with the twin count below this leaves no room for a variant of another
                // platform.
                EXPECT_EQ(program->variants.size(), 3 * openGL.size()) << name << " pass " << pass;
                for (const ParsedSubProgram* gl : openGL)
                {
                    KavriStr keywords;
                    ShaderKeywordSetToString(gl->keywords, keywords);
                    std::string defines, body;
                    SplitDefines(gl->source, defines, body);
                    // The names keep their trailing space here, because they are compared directly
                    // with the platform as the sub-program spells it.
                    for (const std::string platform : {"gles ", "gles3 "})
                    {
                        const std::string where = std::string(name) + " pass " + std::to_string(pass) + " " + platform +
                                                  "[" + keywords.c_str() + "]";
                        // Counts the matches instead of stopping at the first, so that a twin
                        // written twice fails just like a missing one.
                        int twins = 0;
                        for (const RuntimeProgramVariant& variant : program->variants)
                        {
                            KavriStr esKeywords;
                            ShaderKeywordSetToString(variant.parsed.keywords, esKeywords);
                            // The twin is found by platform and by the full keyword text, so an ES
                            // variant with one keyword too many is not taken for it and the count
                            // stays at 0.
                            if (variant.parsed.platform != platform || esKeywords != keywords)
                                continue;
                            ++twins;
                            const std::string& es = variant.parsed.source;
                            // True when the first line break is also where the version line
                            // begins, meaning the version is the second line of the text. It must
                            // be so for "gles3 " and must not be so for "gles ".
                            EXPECT_EQ(es.find("\n#version 300 es\n") == es.find('\n'), platform == "gles3 ") << where;
                            std::string esDefines, esBody;
                            SplitDefines(es, esDefines, esBody);
                            EXPECT_EQ(esDefines, defines) << where;
                            // rfind with position 0 asks whether the body begins with this text,
                            // without searching further into it.
                            EXPECT_EQ(esBody.rfind("#if __VERSION__ < 300", 0), 0u) << where << ": no ES prelude";
                            // Compares the end of the ES body with the OpenGL body, since the
                            // prelude stands before it. The size test keeps the subtraction from
                            // wrapping around. An ES body that is no longer than the other has no
                            // room for a prelude and gives an empty string, which then differs
                            // from the body.
                            EXPECT_EQ(esBody.size() > body.size() ? esBody.substr(esBody.size() - body.size()) : "",
                                      body)
                                << where << ": another body";
                        }
                        EXPECT_EQ(twins, 1) << where;
                    }
                }
            }
    }
}

TEST(ShaderBuild, ErrorShaderIsBuiltIn)
{
    std::shared_ptr<const RuntimeShader> shader = GetErrorShader();
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->subShaders.size(), 1u);
    const RuntimePass& pass = *shader->subShaders[0].passes.at(0);
    // Red and blue at 1 with green at 0 give magenta. The value part is what counts here; a
    // component may also be bound to a property by name.
    EXPECT_EQ(pass.state.color.x.value, 1.0f);
    EXPECT_EQ(pass.state.color.y.value, 0.0f);
    EXPECT_EQ(pass.state.color.z.value, 1.0f);
}

TEST(ShaderBuild, TextWithErrorsGivesNoShaderAndKeepsTheLines)
{
    ShaderLibraryFixture library;
    ShaderErrorList errors;
    // "Blend Nowhere" stands on the fourth line of this text, which is the line the error must
    // report.
    const std::string text = "Shader \"Bad\" {\n SubShader {\n  Pass {\n   Blend Nowhere\n  }\n }\n}\n";
    // Receives the parsed form besides the runtime shader. It tells the two kinds of failure
    // apart: null after a parse that stopped, filled after a parse that went on in spite of an
    // error.
    std::unique_ptr<ParsedShader> parsed;
    auto shader = BuildShaderFromText(text.data(), text.size(), library.Target(), errors, &parsed);
    EXPECT_FALSE(shader);
    EXPECT_FALSE(parsed);
    ASSERT_EQ(errors.Size(), 1u);
    EXPECT_EQ(errors.Records()[0].line, 4);

    // An error that does not stop the parse still keeps the runtime shader from being made.
    const std::string kept = "Shader \"Kept\" { SubShader { Pass { Program \"zz\" { } } } }";
    shader = BuildShaderFromText(kept.data(), kept.size(), library.Target(), errors, &parsed);
    EXPECT_FALSE(shader);
    EXPECT_TRUE(parsed);
    // Recorded as an error and not as a warning, and that is what holds back the runtime shader
    // although the parsed one exists.
    EXPECT_TRUE(HasShaderMessage(errors, "Shader program had errors", false));
    EXPECT_EQ(errors.Size(), 1u); // the first build's records were cleared
}

TEST(ShaderBuild, FallbackToItselfIsIgnoredWithAWarning)
{
    ShaderLibraryFixture library;
    ShaderErrorList errors;
    auto shader = library.Build("Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }", errors);
    ASSERT_TRUE(shader);
    // The reference is removed from the shader, so later code sees a shader without a fallback;
    // the build itself succeeds and leaves just the warning.
    EXPECT_TRUE(shader->fallback.empty());
    EXPECT_TRUE(HasShaderMessage(errors, "can't fallback to the same shader name 'Self'", true));
}

TEST(ShaderBuild, UsePassSharesTheNamedPassesOfTheOtherShader)
{
    ShaderLibraryFixture library;
    ShaderErrorList errors;
    ASSERT_TRUE(library.Build("Shader \"Base\" { SubShader { Pass { Name \"Outline\" Cull Front } Pass { Name "
                              "\"outline\" } Pass { } } }",
                              errors));
    // Asks in capitals for passes that were written "Outline" and "outline". The capitals matter:
    // "Base/p" does not find the pass "P" in the failure cases below, so a pass may spell its name
    // in either case, but UsePass has to give it in upper case.
    auto user = library.Build("Shader \"User\" { SubShader { UsePass \"Base/OUTLINE\" Pass { } } }", errors);
    ASSERT_TRUE(user);
    const RuntimeSubShader& subShader = user->subShaders.at(0);
    ASSERT_EQ(subShader.passes.size(), 3u); // both passes named OUTLINE, then its own
    // The same object as in Base, not a copy. The used passes come where the UsePass stands,
    // before the pass written after it, and Base's unnamed third pass is not taken.
    EXPECT_EQ(subShader.passes[0], library.shaders["Base"]->subShaders[0].passes[0]);
    EXPECT_EQ(errors.Size(), 0u);
}

struct UsePassFailureCase
{
    const char* text;
    // Expected as an error record. In the cases with null the pass or the shader was simply not
    // found, and no particular message is asked for.
    const char* error; // null when none
    // Checked in both directions, so false means that the warning must not be there.
    bool noSubShadersWarning;
};

class ShaderBuildUsePassFailures : public testing::TestWithParam<UsePassFailureCase>
{
};

TEST_P(ShaderBuildUsePassFailures, DropTheSubShader)
{
    ShaderLibraryFixture library;
    ShaderErrorList errors;
    // Builds the shader that the cases refer to. Its records do not disturb the later checks,
    // because the next build clears the list.
    ASSERT_TRUE(library.Build("Shader \"Base\" { SubShader { Pass { Name \"P\" } } }", errors));
    // With its one sub-shader dropped nothing is left to run, so the build must answer null.
    EXPECT_FALSE(library.Build(GetParam().text, errors)) << GetParam().text;
    if (GetParam().error)
    {
        EXPECT_TRUE(HasShaderMessage(errors, GetParam().error, false)) << GetParam().text;
    }
    EXPECT_EQ(HasShaderMessage(errors, "No subshaders can run on this graphics card", true),
              GetParam().noSubShadersWarning);
}

// A missing pass, a pass name in lower case, an unknown shader, an empty shader name and a path
// without a slash. The third case also says "Fallback Off", and with that the warning about the
// graphics card stays away.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderBuildUsePassFailures,
    testing::Values(UsePassFailureCase{"Shader \"U\" { SubShader { UsePass \"Base/Missing\" } }", nullptr, true},
                    UsePassFailureCase{"Shader \"U\" { SubShader { UsePass \"Base/p\" } }", nullptr, true},
                    UsePassFailureCase{"Shader \"U\" { SubShader { UsePass \"Nobody/P\" } Fallback Off }", nullptr,
                                       false},
                    UsePassFailureCase{"Shader \"U\" { SubShader { UsePass \"/P\" } }",
                                       "UsePass: unable to separate shader/passname part in '/P'", true},
                    UsePassFailureCase{"Shader \"U\" { SubShader { UsePass \"NoSlash\" } }",
                                       "UsePass: unable to separate shader/passname part in 'NoSlash'", true}));

TEST(ShaderBuild, DeferredPassesAreLeftOutWithoutDeferredShading)
{
    ShaderLibraryFixture library;
    ShaderBuildTarget target = library.Target();
    // Changes a copy of the library's target, so lookups still reach the library while the device
    // facts differ.
    target.supportsDeferred = false;
    ShaderErrorList errors;
    auto shader = library.Build("Shader \"D\" { SubShader { Pass { Tags { \"LightMode\" = \"Deferred\" } } "
                                "Pass { Tags { \"LightMode\" = \"ForwardBase\" } } } }",
                                errors, &target);
    ASSERT_TRUE(shader);
    // The deferred pass is not kept as an unusable entry: the forward pass moves up to index 0.
    ASSERT_EQ(shader->subShaders[0].passes.size(), 1u);
    EXPECT_EQ(shader->subShaders[0].passes[0]->lightMode, kLightModeForwardBase);
}

TEST(ShaderBuild, NativeShadowVariantsNeedTheCapability)
{
    // Two variants of one platform, of which the first has the native shadow keyword and the
    // second has no keywords. The second survives in both runs, so the shader can be built either
    // way.
    const std::string text = R"(Shader "N" { SubShader { Pass {
        Program "vp" { SubProgram "opengl " { Keywords { "SHADOWS_NATIVE" } "!!GLSL a" } SubProgram "opengl " { "!!GLSL b" } }
    } } })";
    for (bool native : {false, true})
    {
        ShaderLibraryFixture library;
        ShaderBuildTarget target = library.Target();
        // Without a matching renderer the "opengl " variants would be left out for their platform,
        // and the count would say nothing about native shadows.
        target.renderer = kGfxRendererOpenGL;
        target.supportsNativeShadows = native;
        ShaderErrorList errors;
        auto shader = library.Build(text, errors, &target);
        ASSERT_TRUE(shader);
        EXPECT_EQ(shader->subShaders[0].passes[0]->programs[kProgramStageVertex]->variants.size(), native ? 2u : 1u);
    }
}

TEST(ShaderBuild, TheDevicesTargetKeepsNativeShadowVariantsWhenItComparesInTheSampler)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The capabilities are global to the process, so the value is put back at the end for the
    // tests that run later. The checks in between are EXPECTs, which do not return early and so
    // cannot skip that step.
    const bool saved = caps.hasNativeShadowMap;
    for (bool native : {false, true})
    {
        caps.hasNativeShadowMap = native;
        EXPECT_EQ(ShaderBuildTargetForDevice().supportsNativeShadows, native);
    }
    caps.hasNativeShadowMap = saved;
}

struct PlatformCase
{
    int renderer;
    // Matters to the D3D11 cases; the rows for other renderers pass 0.
    int featureLevel;
    const char* platform;
    bool matches;
};

class ShaderBuildPlatforms : public testing::TestWithParam<PlatformCase>
{
};

TEST_P(ShaderBuildPlatforms, MatchTheRenderer)
{
    ShaderBuildTarget target;
    target.renderer = GetParam().renderer;
    target.d3d11FeatureLevel = GetParam().featureLevel;
    // The null platform is replaced for the failure text, since a null pointer must not be written
    // to a stream as a string.
    EXPECT_EQ(PlatformStringMatches(target, GetParam().platform), GetParam().matches)
        << GetParam().renderer << " " << (GetParam().platform ? GetParam().platform : "(null)");
}

// The trailing space is part of the name: "gles" fails where "gles " matches, and ES 2.0 and ES
// 3.0 do not accept each other's programs. At feature level 93 D3D11 takes "d3d11_9x " alone, at
// 110 it takes "d3d11 " too. A null platform matches under OpenGL, and the null renderer accepts a
// name that no other row knows.
INSTANTIATE_TEST_SUITE_P(Cases, ShaderBuildPlatforms,
                         testing::Values(PlatformCase{kGfxRendererOpenGL, 0, nullptr, true},
                                         PlatformCase{kGfxRendererOpenGL, 0, "opengl ", true},
                                         PlatformCase{kGfxRendererOpenGL, 0, "d3d9 ", false},
                                         PlatformCase{kGfxRendererD3D11, 93, "d3d11_9x ", true},
                                         PlatformCase{kGfxRendererD3D11, 110, "d3d11_9x ", true},
                                         PlatformCase{kGfxRendererD3D11, 93, "d3d11 ", false},
                                         PlatformCase{kGfxRendererD3D11, 110, "d3d11 ", true},
                                         PlatformCase{kGfxRendererOpenGLES20, 0, "gles", false},
                                         PlatformCase{kGfxRendererOpenGLES20, 0, "gles ", true},
                                         PlatformCase{kGfxRendererOpenGLES20, 0, "gles3 ", false},
                                         PlatformCase{kGfxRendererOpenGLES30, 0, "gles3 ", true},
                                         PlatformCase{kGfxRendererOpenGLES30, 0, "gles ", false},
                                         PlatformCase{kGfxRendererOpenGLES30, 0, "opengl ", false},
                                         PlatformCase{kGfxRendererNull, 0, "anything", true}));

// Property values for the device descriptions.
struct PropertyValuesFixture
{
    // Stores every value as a float, also those that stand for a blend mode or a mask; the
    // conversion to the device's integers happens later in MakeDeviceDescriptions.
    void Set(std::initializer_list<std::pair<const char*, float>> values)
    {
        for (const auto& [name, value] : values)
            sheet.SetFloat(Tintral::FastPropertyName(name), value);
    }
    // Handed to MakeDeviceDescriptions by address, together with the context, so the fixture has
    // to live until that call returns.
    Tintral::PropertySheet sheet;
    Tintral::ShaderPassContext context;
};

// Wraps the body in a shader with one pass and returns a copy of the pass's state, which stays
// good after the local library is gone. When the build fails the check is recorded and a default
// state comes back, so the calling test can go on.
PassRenderState BuildSinglePassState(const std::string& passBody)
{
    ShaderLibraryFixture library;
    ShaderErrorList errors;
    auto shader = library.Build("Shader \"S\" { SubShader { Pass { " + passBody + " } } }", errors);
    EXPECT_TRUE(shader) << passBody;
    return shader ? shader->subShaders[0].passes[0]->state : PassRenderState();
}

TEST(PassRenderState, ShadowCasterOffsetOfOneOneBecomesNone)
{
    const char* kShadowCaster = "Tags { \"LightMode\" = \"ShadowCaster\" } ";
    PassRenderState caster = BuildSinglePassState(std::string(kShadowCaster) + "Offset 1, 1");
    EXPECT_EQ(caster.offsetFactor.value, 0.0f);
    EXPECT_EQ(caster.offsetUnits.value, 0.0f);
    // With the factor bound to a property the pair is no longer known to be 1, 1 when the shader
    // is built. It is therefore left alone: the units keep their 1 and the factor keeps its
    // property name, where -1 would mean that no property is bound.
    PassRenderState bound = BuildSinglePassState(std::string(kShadowCaster) + "Offset [_F], 1");
    EXPECT_NE(bound.offsetFactor.name, -1);
    EXPECT_EQ(bound.offsetUnits.value, 1.0f);
    // The same offset in a pass without the caster tag stays as written, which shows that the
    // change depends on the light mode.
    PassRenderState other = BuildSinglePassState("Offset 1, 1");
    EXPECT_EQ(other.offsetFactor.value, 1.0f);
}

TEST(PassRenderState, DeviceValuesAreClampedToTheirRanges)
{
    // Every state here is bound to a property, so the range cannot be checked when the text is
    // parsed and has to be enforced when the device descriptions are made.
    PassRenderState state = BuildSinglePassState("Blend [_Src] [_Dst] BlendOp [_Op] ColorMask [_Mask] Cull [_Cull] "
                                                 "ZTest [_ZTest] Stencil { Comp [_Comp] Pass [_Pass] }");
    PropertyValuesFixture values;
    values.Set({{"_Src", 12.0f},
                {"_Dst", 3.7f},
                {"_Op", 25.0f},
                {"_Mask", -1.0f},
                {"_Cull", 3.0f},
                {"_ZTest", 9.0f},
                {"_Comp", 11.0f},
                {"_Pass", 8.0f}});
    // Values above a range come down to its top: 12 to 10 for the blend factor, 25 to 20 for the
    // operation, 3 to 2 for culling, 9 and 11 to 8 for the two compare functions, 8 to 7 for the
    // stencil operation. The mask's -1 goes up to 0, and 3.7 loses its fraction and becomes 3.
    PassDeviceDescriptions d = MakeDeviceDescriptions(state, &values.sheet, &values.context);
    EXPECT_EQ(d.blend.srcBlend, 10);
    EXPECT_EQ(d.blend.dstBlend, 3);
    EXPECT_EQ(d.blend.blendOp, 20);
    EXPECT_EQ(d.blend.renderTargetWriteMask, 0u);
    EXPECT_EQ(d.raster.cullMode, 2);
    EXPECT_EQ(d.depth.depthFunc, 8);
    EXPECT_EQ(d.stencil.stencilFuncFront, 8);
    EXPECT_EQ(d.stencil.stencilPassOpFront, 7);
}

struct StencilFaceCase
{
    const char* passBody;
    // Expected to be false when the block sets nothing but masks, as in the first row.
    bool enabled;
    int frontCompare;
    int backCompare;
};

class PassRenderStateStencilFaces : public testing::TestWithParam<StencilFaceCase>
{
};

TEST_P(PassRenderStateStencilFaces, FollowTheCulledSide)
{
    // Runs without property values, which is enough because the passes in the table write their
    // states as plain words and numbers.
    PassDeviceDescriptions d = MakeDeviceDescriptions(BuildSinglePassState(GetParam().passBody), nullptr, nullptr);
    EXPECT_EQ(d.stencil.stencilEnable, GetParam().enabled) << GetParam().passBody;
    EXPECT_EQ(d.stencil.stencilFuncFront, GetParam().frontCompare) << GetParam().passBody;
    EXPECT_EQ(d.stencil.stencilFuncBack, GetParam().backCompare) << GetParam().passBody;
}

// In these rows 8 is what a face gets when no comparison is given for it, 3 is Equal and 2 is
// Less. Comp goes to the side that is not culled: to the front with Cull Back, to the back with
// Cull Front, to both with Cull Off. The fifth row shows that Comp then also beats a CompBack, and
// the last that a CompBack without Comp reaches the back face and still enables the test.
INSTANTIATE_TEST_SUITE_P(Cases, PassRenderStateStencilFaces,
                         testing::Values(StencilFaceCase{"Stencil { ReadMask 1 WriteMask 2 }", false, 8, 8},
                                         StencilFaceCase{"Cull Back Stencil { Ref 1 Comp Equal }", true, 3, 8},
                                         StencilFaceCase{"Cull Front Stencil { Ref 1 Comp Equal }", true, 8, 3},
                                         StencilFaceCase{"Cull Off Stencil { Ref 1 Comp Equal }", true, 3, 3},
                                         StencilFaceCase{"Cull Off Stencil { Comp Equal CompBack Less }", true, 3, 3},
                                         StencilFaceCase{"Stencil { CompBack Less }", true, 8, 2}));

TEST(RuntimeSubShader, DerivedFactsFollowThePassesAndTags)
{
    ShaderLibraryFixture library;
    ShaderErrorList errors;
    auto always = library.Build("Shader \"A\" { SubShader { Pass { } } }", errors);
    ASSERT_TRUE(always);
    // 5 is 1 + 4, so bits 0 and 2: a pass without a light mode counts for two groups at once. It
    // also makes the sub-shader lit and a shadow caster without a caster pass of its own.
    EXPECT_EQ(always->subShaders[0].lightModeGroups, 5u);
    EXPECT_TRUE(always->subShaders[0].hasLitPasses);
    EXPECT_TRUE(always->subShaders[0].castsShadows);

    auto lit = library.Build(R"(Shader "L" { SubShader {
        Tags { "ForceNoShadowCasting" = "True" "Queue" = "AlphaTest" }
        Pass { Tags { "LightMode" = "ForwardBase" } }
        Pass { Tags { "LightMode" = "ForwardAdd" "ShadowSupport" = "x" } }
        Pass { Tags { "LightMode" = "shadowcaster" } }
    } })",
                             errors);
    ASSERT_TRUE(lit);
    const RuntimeSubShader& subShader = lit->subShaders[0];
    // The forward passes set bit 2 alone, and the shadow caster adds no group.
    EXPECT_EQ(subShader.lightModeGroups, 1u << 2);
    EXPECT_TRUE(subShader.hasForwardAddPass);
    // The tag's value here is just "x", so support does not hang on a particular word such as
    // "True".
    EXPECT_TRUE(subShader.forwardAddSupportsShadows);
    // An index into the passes, counted from 0. The tag was written "shadowcaster" in lower case
    // and is still recognised.
    EXPECT_EQ(subShader.shadowCasterPass, 2);
    // ForceNoShadowCasting wins although the sub-shader has a caster pass, so the two facts have
    // to be asked for separately.
    EXPECT_FALSE(subShader.castsShadows);
    EXPECT_EQ(subShader.renderQueue, 2450);
    EXPECT_EQ(subShader.FindPassByLightMode(kLightModeForwardAdd), 1);
    // -1 means that no pass has this light mode; a caller has to test for it before using the
    // answer as an index.
    EXPECT_EQ(subShader.FindPassByLightMode(kLightModeMeta), -1);
}

TEST(RuntimeSubShader, UnknownQueueIsLogged)
{
    // Has to exist before the build, since the message is written while the queue tag is being
    // read.
    KavriTestSupport::LogCapture log;
    ShaderLibraryFixture library;
    ShaderErrorList errors;
    auto shader = library.Build("Shader \"Q\" { SubShader { Tags { \"Queue\" = \"Foo\" } Pass { } } }", errors);
    ASSERT_TRUE(shader);
    // An unknown queue name does not stop the build; it leaves the queue at -1, the same value
    // that several built-in shaders show in the table above.
    EXPECT_EQ(shader->subShaders[0].renderQueue, -1);
    EXPECT_TRUE(log.Contains("Undefined Queue: 'Foo'"));
}

TEST(ShaderTags, NamesIgnoreCaseAndKeepTheirFirstSpelling)
{
    // The names are used nowhere else because the tag table lasts for the whole process: a name
    // that another test had already registered would have an older number and perhaps another
    // first spelling.
    const int id = GetShaderTagID("SomeTagOnlyThisTestUses");
    EXPECT_EQ(GetShaderTagID("SOMETAGONLYTHISTESTUSES"), id);
    // New tags get consecutive numbers. The answer id + 1 also shows that asking for the first tag
    // in capitals just before did not use up a number.
    EXPECT_EQ(GetShaderTagID("AnotherTagOnlyThisTestUses"), id + 1);
    EXPECT_EQ(GetShaderTagName(id), "SomeTagOnlyThisTestUses");
    EXPECT_EQ(GetShaderTagName(-5), "<unknown tag>");
}

// A pass whose only program has no variant for the renderer cannot run.
const char* const kUnsupportedProgram = "Program \"vp\" { SubProgram \"d3d9 \" { \"vs_2_0\" } }";

TEST(IsSubShaderSupported, OneUnusableShadowPassIsToleratedPerShader)
{
    ShaderLibraryFixture library;
    ShaderBuildTarget target = library.Target();
    // The program in kUnsupportedProgram is for "d3d9 ", so under this renderer it has no variant
    // to run.
    target.renderer = kGfxRendererOpenGL;
    const std::string shadowOnly =
        std::string("SubShader { Pass { Tags { \"LightMode\" = \"ShadowCaster\" } ") + kUnsupportedProgram + " } }";
    ShaderErrorList errors;
    // The same sub-shader twice. Each has one caster pass that cannot run, and the shader may keep
    // one such pass; the second sub-shader uses up that allowance, so the first is dropped.
    auto shader = library.Build("Shader \"Shadows\" { " + shadowOnly + shadowOnly + " }", errors, &target);
    ASSERT_TRUE(shader);
    ASSERT_EQ(shader->subShaders.size(), 1u); // the last one was tested first and stays
    EXPECT_EQ(shader->subShaders[0].usablePassCount, 0);
    // The pass stays in the list although it cannot run, so the length of passes and
    // usablePassCount may differ, and code that draws should not take the length for the number of
    // usable passes.
    EXPECT_EQ(shader->subShaders[0].passes.size(), 1u);
}

TEST(IsSubShaderSupported, UnusableVertexLitPassesDependOnFixedFunction)
{
    const std::string text = std::string("Shader \"V\" { SubShader { Pass { Name \"A\" ") + kUnsupportedProgram +
                             " } Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }";
    // With fixed function the unusable pass costs the whole sub-shader and thereby the shader.
    // Without it just that pass is removed, the caster stays, and the sub-shader is marked as
    // needing a default pass.
    for (bool fixedFunction : {true, false})
    {
        ShaderLibraryFixture library;
        ShaderBuildTarget target = library.Target();
        target.renderer = kGfxRendererOpenGL;
        target.hasFixedFunction = fixedFunction;
        // Made before the build, as the message about the removed pass is printed during it.
        ConsoleCapture console;
        ShaderErrorList errors;
        auto shader = library.Build(text, errors, &target);
        if (fixedFunction)
        {
            EXPECT_FALSE(shader);
            EXPECT_TRUE(HasShaderMessage(errors, "No subshaders can run on this graphics card", true));
            continue;
        }
        ASSERT_TRUE(shader);
        EXPECT_TRUE(console.Contains("WARNING: Shader Unsupported: 'V' - Pass 'A' removed."));
        ASSERT_EQ(shader->subShaders[0].passes.size(), 1u); // the shadow caster alone
        EXPECT_TRUE(shader->subShaders[0].needsDefaultPass);
    }
}

TEST(IsSubShaderSupported, PassesOfAGroupGoTogether)
{
    ShaderLibraryFixture library;
    ShaderBuildTarget target = library.Target();
    target.renderer = kGfxRendererOpenGL;
    ShaderErrorList errors;
    auto shader =
        library.Build(std::string("Shader \"F\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } ") +
                          kUnsupportedProgram +
                          " } Pass { Tags { \"LightMode\" = \"ForwardAdd\" } } "
                          "Pass { Tags { \"LightMode\" = \"Vertex\" } } } }",
                      errors, &target);
    ASSERT_TRUE(shader);
    // The additive pass could run by itself, but it adds to what the base pass drew. As the base
    // pass cannot run, both go, while the vertex-lit pass belongs to another group and stays.
    ASSERT_EQ(shader->subShaders[0].passes.size(), 1u);
    EXPECT_EQ(shader->subShaders[0].passes[0]->lightMode, kLightModeVertex);
}
}

TEST(RuntimePass, LightModeAndRequiredOptionsComeFromTheTagsAndLighting)
{
    struct Case
    {
        const char* pass;
        int lightMode;
        // A set of bits; 0 means that the pass asks for nothing.
        uint32_t requiredOptions;
        const char* error; // logged, or null
    };
    // Without a LightMode tag the lighting decides: on gives the vertex mode, off or not mentioned
    // gives the general one. A valid tag beats the lighting, and an unknown one is logged and
    // treated as missing. The option is found anywhere in the tag's value and in any case, so
    // "NeedsSoftVegetationToo" counts, while the shortened "SoftVeg" does not.
    const Case cases[] = {
        {"Pass { }", kLightModeAlways, 0, nullptr},
        {"Pass { Lighting On }", kLightModeVertex, 0, nullptr},
        {"Pass { Lighting Off }", kLightModeAlways, 0, nullptr},
        {"Pass { Tags { \"LightMode\" = \"forwardbase\" } Lighting On }", kLightModeForwardBase, 0, nullptr},
        {"Pass { Tags { \"LightMode\" = \"Forward\" } }", kLightModeAlways, 0, "Invalid lightMode: Forward"},
        {"Pass { Tags { \"RequireOptions\" = \"softvegetation\" } }", kLightModeAlways, kPassRequiresSoftVegetation,
         nullptr},
        {"Pass { Tags { \"RequireOptions\" = \"NeedsSoftVegetationToo\" } }", kLightModeAlways,
         kPassRequiresSoftVegetation, nullptr},
        {"Pass { Tags { \"RequireOptions\" = \"SoftVeg\" } }", kLightModeAlways, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so that the message of the invalid mode cannot be mistaken
        // for one of a later case.
        KavriTestSupport::LogCapture log;
        ShaderLibraryFixture library;
        ShaderErrorList errors;
        auto shader = library.Build(std::string("Shader \"L\" { SubShader { ") + c.pass + " } }", errors);
        ASSERT_TRUE(shader) << c.pass;
        ASSERT_EQ(shader->subShaders[0].passes.size(), 1u) << c.pass;
        const RuntimePass& pass = *shader->subShaders[0].passes[0];
        EXPECT_EQ(pass.lightMode, c.lightMode) << c.pass;
        EXPECT_EQ(pass.requiredOptions, c.requiredOptions) << c.pass;
        if (c.error)
            EXPECT_TRUE(log.Contains(c.error)) << c.pass << ": " << log.Text();
        else
            EXPECT_FALSE(log.Contains("Invalid lightMode")) << c.pass;
    }
}

TEST(RuntimePass, SupportNeedsBothProgramsWithoutFixedFunctionAndAtMostFourTextureStages)
{
    // The trailing space lets the stages be joined one after another into a single pass body.
    const std::string stage = "SetTexture [_MainTex] { combine texture } ";
    std::string four, five;
    for (int i = 0; i < 4; ++i)
        four += stage;
    five = four + stage;
    // A fragment program without a vertex program; without fixed function this is not enough for
    // the pass to run.
    const std::string fragmentOnly = "Program \"fp\" { SubProgram \"opengl \" { \"!!GLSL f\" } }";
    struct Case
    {
        const char* what;
        std::string pass;
        bool fixedFunction;
        bool supported;
        // Part of the expected text is enough, as the console is searched for it. Null asks for
        // more: the word "Unsupported" must not appear at all.
        const char* warning; // printed, or null
    };
    const Case cases[] = {
        {"a fixed-function pass with fixed function", "Pass { Name \"P\" }", true, true, nullptr},
        {"a fixed-function pass without it", "Pass { Name \"P\" }", false, false,
         "WARNING: Shader Unsupported: 'S' - Pass 'P' has no shader programs (Fixed-Function not supported)"},
        {"a fragment program alone without fixed function", "Pass { Name \"P\" " + fragmentOnly + " }", false, false,
         "Pass 'P' has no shader programs"},
        {"four texture stages", "Pass { Name \"P\" " + four + "}", true, true, nullptr},
        {"five texture stages", "Pass { Name \"P\" " + five + "}", true, false,
         "WARNING: Shader Unsupported: 'S' - Too many SetTexture combiners used (maximum is 4)"},
    };
    for (const Case& c : cases)
    {
        ShaderLibraryFixture library;
        ShaderBuildTarget target = library.Target();
        target.renderer = kGfxRendererOpenGL;
        ShaderErrorList errors;
        // Covers both the build and the later question to the pass, because depending on the case
        // the warning comes from one or from the other.
        ConsoleCapture console;
        // Built where fixed function runs, then asked about the case's target; a pass no target
        // can run leaves the build without sub-shaders.
        auto shader = library.Build("Shader \"S\" { SubShader { " + c.pass + " } }", errors, &target);
        // No shader is a proper result just for a pass that is expected to be unsupported. Five
        // texture stages end here, since the limit of four holds even where fixed function runs.
        if (!shader)
            EXPECT_FALSE(c.supported) << c.what << ": the build refused it";
        else
        {
            ASSERT_EQ(shader->subShaders[0].passes.size(), 1u) << c.what;
            // Changes the test's own target after the build and asks the finished pass again. The
            // fixed-function cases thus pass the build first and are refused by IsSupported alone.
            // The "S" is the shader name that the warning prints.
            target.hasFixedFunction = c.fixedFunction;
            EXPECT_EQ(shader->subShaders[0].passes[0]->IsSupported(target, "S"), c.supported) << c.what;
        }
        if (c.warning)
            EXPECT_TRUE(console.Contains(c.warning)) << c.what << ": " << console.Text();
        else
            EXPECT_FALSE(console.Contains("Unsupported")) << c.what;
    }
}

TEST(RuntimePass, TheSupportTestMakesTheCombinersOnTheDeviceItIsBuiltForAndRefusesWhatItCannotBuild)
{
    // A device that counts the combiners it is asked for and builds them only when it may.
    struct CombinerCountingDevice : RecordingGfxDevice
    {
        // The device's own address serves as a handle that is not null; nobody is meant to look
        // behind it. Null stands for combiners that the device cannot build. The call is counted
        // in both cases, so a refused attempt shows up in made as well.
        TextureCombinersHandle CreateTextureCombiners(int, const void*, const Tintral::PropertySheet*, bool,
                                                      bool) override
        {
            ++made;
            return builds ? this : nullptr;
        }
        // Clears the handle and frees nothing, because the handle is the address of this very
        // device, which lives on the test's stack.
        void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { combiners = nullptr; }
        bool builds = true;
        int made = 0;
    };
    // Two stages on purpose: the expected count of 1 shows that the device is asked once for the
    // whole pass and not once per stage.
    const std::string twoStages =
        "SetTexture [_MainTex] { combine texture } SetTexture [_MainTex] { combine previous } ";
    struct Case
    {
        const char* what;
        std::string pass;
        bool builds;
        bool forThisDevice; // built for the current device's renderer
        bool supported;
        int made;
        const char* warning; // printed, or null
    };
    // The device is asked when the pass has texture stages and the target is for its renderer.
    // Without stages it is not asked, so a device that builds nothing does no harm. For another
    // renderer it cannot answer, and the pass then counts as supported with made still at 0.
    const Case cases[] = {
        {"stages the device builds", "Pass { Name \"P\" " + twoStages + "}", true, true, true, 1, nullptr},
        {"stages it cannot build", "Pass { Name \"P\" " + twoStages + "}", false, true, false, 1,
         "WARNING: Shader Unsupported: 'S' - Invalid texture combiner"},
        {"no stages", "Pass { Name \"P\" }", false, true, true, 0, nullptr},
        {"built for another renderer", "Pass { Name \"P\" " + twoStages + "}", false, false, true, 0, nullptr},
    };
    // The current device is global, so it is remembered here and put back after each case; null
    // records that there was none.
    GfxDevice* previous = IsGfxDevice() ? &GetGfxDevice() : nullptr;
    for (const Case& c : cases)
    {
        CombinerCountingDevice device;
        device.SetRenderer(kGfxRendererOpenGL);
        device.builds = c.builds;
        // Has to come before the build, which makes the combiners on whatever device is current,
        // and after the renderer and the builds flag are set.
        SetGfxDevice(&device);
        {
            ShaderLibraryFixture library;
            ShaderBuildTarget target = library.Target();
            // Decides whether the target fits the device: the device is an OpenGL one, so an
            // OpenGL ES 2.0 target makes it the wrong one to ask.
            target.renderer = c.forThisDevice ? kGfxRendererOpenGL : kGfxRendererOpenGLES20;
            ShaderErrorList errors;
            ConsoleCapture console;
            auto shader = library.Build("Shader \"S\" { SubShader { " + c.pass + " } }", errors, &target);
            EXPECT_EQ(shader != nullptr, c.supported) << c.what;
            // Checked after the build, so it counts the support test that the build ran, also when
            // that test refused the shader.
            EXPECT_EQ(device.made, c.made) << c.what;
            if (shader)
            {
                // Kept: testing the pass again makes no more.
                EXPECT_TRUE(shader->subShaders[0].passes[0]->IsSupported(target, "S")) << c.what;
                EXPECT_EQ(device.made, c.made) << c.what;
            }
            if (c.warning)
                EXPECT_TRUE(console.Contains(c.warning)) << c.what << ": " << console.Text();
            else
                EXPECT_FALSE(console.Contains("Unsupported")) << c.what;
        }
        // Reached in each turn, as the checks above are EXPECTs and do not leave the loop. It must
        // come before the local device is destroyed at the end of the turn, or the global pointer
        // would lead to a dead object.
        SetGfxDevice(previous);
    }
}
