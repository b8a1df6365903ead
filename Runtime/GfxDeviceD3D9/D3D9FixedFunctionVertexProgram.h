#pragma once
// The vs_2_0 assembly text that emulates fixed-function transform and lighting for one
// fixed-function vertex key, linked from a constant library of text fragments. Plain text: the
// device assembles it (D3DXAssembleShader) and caches one shader per key.
#include <cstdint>
#include <string>

// Word 1 of the fixed-function vertex key (word 0: four bits per texture coordinate i, bits 4i to
// 4i + 3, the mesh UV set 0 to 3 that feeds it).
enum D3D9FixedFunctionKeyBits : uint32_t
{
    kD3D9FFColorMaterialMask = 7u, // 0 none, 1 vertex colour is the emission, 2 ambient and diffuse
    kD3D9FFTexCoordCountShift = 3, // bits 3-6
    kD3D9FFTexCoordCountMask = 15u << 3,
    kD3D9FFHasVertexColor = 1u << 7,
    kD3D9FFLighting = 1u << 8,
    kD3D9FFSpecular = 1u << 9,
    kD3D9FFSpotLights = 1u << 10,
    kD3D9FFDirectionalLights = 1u << 11,
    kD3D9FFPointLights = 1u << 12
};

// Constant groups a program reads (the device uploads only these).
enum D3D9FixedFunctionConstants : uint32_t
{
    kD3D9FFUsesMVP = 1u << 0,          // c12-c15
    kD3D9FFUsesModelView = 1u << 1,    // c4-c7
    kD3D9FFUsesInverseMV = 1u << 2,    // c8-c11
    kD3D9FFUsesAmbient = 1u << 3,      // c44
    kD3D9FFUsesSceneAmbient = 1u << 4, // c57
    kD3D9FFUsesConstants = 1u << 5,    // c45
    kD3D9FFUsesDiffuse = 1u << 6,      // c46
    kD3D9FFUsesSpecular = 1u << 7,     // c47
    kD3D9FFUsesLights = 1u << 8        // c48, the light array and i0-i2
};

struct D3D9FixedFunctionVertexProgram
{
    std::string text;
    uint32_t usedConstants = 0;
};

// Builds the program of the key (word 0: UV sets, word 1: the bits above). Texture coordinates
// beyond the fourth are not generated: their scale and offset would overlap c4.
D3D9FixedFunctionVertexProgram BuildFixedFunctionVertexProgram(uint32_t word0, uint32_t word1);
