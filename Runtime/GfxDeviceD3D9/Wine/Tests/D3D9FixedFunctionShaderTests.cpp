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
    for (uint32_t lit = 0; lit < 2; ++lit)
        for (uint32_t specular = 0; specular < 2; ++specular)
            for (uint32_t lights : lightKinds)
                for (uint32_t colorMaterial = 0; colorMaterial < 3; ++colorMaterial)
                    for (uint32_t vertexColor = 0; vertexColor < 2; ++vertexColor)
                        for (uint32_t texCoords = 0; texCoords <= 4; texCoords += 2)
                        {
                            const uint32_t word1 = (lit ? kD3D9FFLighting | lights : 0) |
                                                   (lit && specular ? kD3D9FFSpecular : 0) | colorMaterial |
                                                   (vertexColor ? kD3D9FFHasVertexColor : 0) |
                                                   (texCoords << kD3D9FFTexCoordCountShift);
                            const uint32_t word0 = 0x2103;
                            KavriTestSupport::LogCapture log;
                            const D3D9FixedFunctionVertexShader& shader =
                                GetFixedFunctionVertexShader(api, word0, word1);
                            EXPECT_NE(nullptr, shader.shader) << "key " << std::hex << word1 << "\n"
                                                              << shader.text << log.Text();
                            EXPECT_EQ(&shader, &GetFixedFunctionVertexShader(api, word0, word1));
                            ++keys;
                        }
    EXPECT_LT(GetFixedFunctionVertexShaderCount(), keys) << "keys that differ only where unlit are one shader";
    EXPECT_GT(GetFixedFunctionVertexShaderCount(), size_t(50));
}

TEST(D3D9FixedFunctionShaders, AnAssemblyErrorNamesThePassAndGivesNoCode)
{
    KavriTestSupport::LogCapture log;
    EXPECT_EQ(nullptr, AssembleD3D9Shader("vs_2_0\nmov oPos, v99\nfoo r0\n", "Outline/Pass 2"));
    EXPECT_TRUE(log.Contains("Shader error, D3D9 shader assembly failed in pass 'Outline/Pass 2' with: "))
        << log.Text();
    EXPECT_TRUE(log.Contains("Shader Assembly: vs_2_0\nmov oPos, v99")) << log.Text();
}
