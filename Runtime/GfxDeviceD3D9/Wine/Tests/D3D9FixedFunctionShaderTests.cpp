/*
 * Checks that shaders generated from packed state words assemble on the test device and that their
 * caches hand back one object per distinct state. Both cache tests empty their cache first, ask
 * twice for the shader of each state they build, and finally compare the cache size with the
 * number of states they went through. The caches are reached through free functions and outlive a
 * test, so the emptying has to come before the first lookup for the sizes to mean anything. A
 * third test feeds the assembler a faulty text and reads the outcome from the captured log.
 */
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9GTest.h"
#include "Runtime/GfxDeviceD3D9/D3D9FixedFunctionVertexProgram.h"
#include "Tests/Support/LogCapture.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Api.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Assembler.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9FixedFunctionShaders.h"
#include "Runtime/GfxDeviceD3D9/Wine/D3D9Runtime.h"
#include "Runtime/GfxDeviceD3D9/Wine/GfxDeviceD3D9.h"
#include "Runtime/GfxDeviceD3D9/Wine/Tests/D3D9DeviceTestSupport.h"

TEST(D3D9FixedFunctionShaders, EveryKindOfKeyAssemblesAndIsCachedOnce)
{
    GfxDeviceD3D9* device = D3D9TestSupport::GetTestDevice();
    ASSERT_NE(nullptr, device);
    IDirect3DDevice9& api = *GetD3D9Runtime().device;
    ReleaseFixedFunctionVertexShaders();
    // Lighting, specular, every light kind, the colour-material modes with and without vertex
    // colours, 0 to 4 coordinates from mixed UV sets.
    const uint32_t lightKinds[] = {0, kD3D9FFDirectionalLights, kD3D9FFPointLights, kD3D9FFSpotLights,
                                   kD3D9FFDirectionalLights | kD3D9FFPointLights | kD3D9FFSpotLights};
    size_t keys = 0;
    // The loops make 2 x 2 x 5 x 3 x 2 x 3 = 360 lookups, with texCoords taking the values 0, 2
    // and 4.
    for (uint32_t lit = 0; lit < 2; ++lit)
        for (uint32_t specular = 0; specular < 2; ++specular)
            for (uint32_t lights : lightKinds)
                for (uint32_t colorMaterial = 0; colorMaterial < 3; ++colorMaterial)
                    for (uint32_t vertexColor = 0; vertexColor < 2; ++vertexColor)
                        for (uint32_t texCoords = 0; texCoords <= 4; texCoords += 2)
                        {
                            // Light kinds and specular enter the word only when lit, so an unlit
                            // word is the same for each light kind and specular value. That leaves
                            // 18 unlit and 180 lit words, 198 different ones among the 360
                            // lookups.
                            const uint32_t word1 = (lit ? kD3D9FFLighting | lights : 0) |
                                                   (lit && specular ? uint32_t(kD3D9FFSpecular) : 0u) | colorMaterial |
                                                   (vertexColor ? uint32_t(kD3D9FFHasVertexColor) : 0u) |
                                                   (texCoords << kD3D9FFTexCoordCountShift);
                            const uint32_t word0 = 0x2103;
                            KavriTestSupport::LogCapture log;
                            const D3D9FixedFunctionVertexShader& shader =
                                GetFixedFunctionVertexShader(api, word0, word1);
                            EXPECT_NE(nullptr, shader.shader) << "key " << std::hex << word1 << "\n"
                                                              << shader.text << log.Text();
                            // Comparing addresses shows that the second lookup returns the cached
                            // entry itself, not an equal copy.
                            EXPECT_EQ(&shader, &GetFixedFunctionVertexShader(api, word0, word1));
                            ++keys;
                        }
    // A cache that added an entry per lookup would hold 360 and fail here; the lower bound of 50
    // catches one that merges too many states.
    EXPECT_LT(GetFixedFunctionVertexShaderCount(), keys) << "keys that differ only where unlit are one shader";
    EXPECT_GT(GetFixedFunctionVertexShaderCount(), size_t(50));
}

TEST(D3D9FixedFunctionShaders, AnAssemblyErrorNamesThePassAndGivesNoCode)
{
    KavriTestSupport::LogCapture log;
    // Register v99 and the opcode foo are both invalid in vs_2_0, so the result has to be null.
    // The capture is created first because the message is logged during the call.
    EXPECT_EQ(nullptr, AssembleD3D9Shader("vs_2_0\nmov oPos, v99\nfoo r0\n", "Outline/Pass 2"));
    EXPECT_TRUE(log.Contains("Shader error, D3D9 shader assembly failed in pass 'Outline/Pass 2' with: "))
        << log.Text();
    EXPECT_TRUE(log.Contains("Shader Assembly: vs_2_0\nmov oPos, v99")) << log.Text();
}

TEST(D3D9FixedFunctionShaders, CombinerStagesAssembleAndAreSharedBySameWords)
{
    GfxDeviceD3D9* device = D3D9TestSupport::GetTestDevice();
    ASSERT_NE(nullptr, device);
    IDirect3DDevice9& api = *GetD3D9Runtime().device;
    ReleaseTextureCombinerPixelShaders();
    // Words: argument sources and modifiers, operation (bits 8-15) and scale (bits 24-31).
    const uint32_t modulate = 0x01010103u; // texture x primary
    // Split into bytes, this word has scale 2 and operation 0x00, while modulate has scale 1 and
    // operation 0x01.
    const uint32_t replaceTexture2x = 0x02010000u;
    const uint32_t addOneMinusConstant = 0x0101020Au; // texture + (1 - constant)
    const uint32_t subtract = 0x01050403u;            // texture alpha - primary
    const uint32_t lerpByPrevious = 0x01018000u;      // lerp(texture, previous) by the previous alpha
    const uint32_t madByConstant = 0x0101A203u;       // texture x constant alpha + primary
    const uint32_t dot3 = 0x01010602u;                // texture . constant
    struct Case
    {
        // Number of stages in use; array entries past it are zero, since the initialiser lists
        // leave them out.
        int count;
        uint32_t color[4];
        uint32_t alpha[4];
    };
    const Case cases[] = {
        {0, {}, {}},
        {1, {modulate}, {modulate}},
        {1, {replaceTexture2x}, {replaceTexture2x}},
        {1, {addOneMinusConstant}, {modulate}},
        {1, {subtract}, {subtract}},
        {2, {modulate, lerpByPrevious}, {modulate, lerpByPrevious}},
        {2, {modulate, madByConstant}, {modulate, modulate}},
        {1, {dot3}, {modulate}},
        {4, {modulate, modulate, lerpByPrevious, replaceTexture2x}, {modulate, modulate, modulate, modulate}},
    };
    for (bool vertexColor : {false, true})
        for (bool specular : {false, true})
            for (const Case& c : cases)
            {
                KavriTestSupport::LogCapture log;
                IDirect3DPixelShader9* shader =
                    GetTextureCombinerPixelShader(api, c.count, c.color, c.alpha, vertexColor, specular);
                EXPECT_NE(nullptr, shader) << c.count << " stages, word " << std::hex << c.color[0] << "\n"
                                           << log.Text();
                EXPECT_EQ(shader, GetTextureCombinerPixelShader(api, c.count, c.color, c.alpha, vertexColor, specular));
            }
    // Nine stage lists under four flag pairs give 36 shaders. The exact count shows that both
    // flags are part of the key, even with no stages, and that the repeated lookups add nothing.
    EXPECT_EQ(4 * (sizeof(cases) / sizeof(cases[0])), GetTextureCombinerPixelShaderCount());
}
