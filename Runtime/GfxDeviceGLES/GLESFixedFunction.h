#pragma once
// The fixed-function emulation of the OpenGL ES device: the key that describes a pass without
// shaders (lighting, lights, texture stages and their combiners, fog, alpha test), the GLSL text
// generated for it, the program linked from that text, and the three process-wide caches that
// build each shader and program at most once.
#include <cstdint>
#include <string>
#include "Runtime/GfxDeviceGLES/GLESDefines.h"
#include "Runtime/GfxDeviceGLES/GLESPrograms.h"
#include "Runtime/Shaders/GpuProgramParameters.h"

struct FixedFunctionStateGLES
{
    uint32_t colorCombiners[4];
    uint32_t alphaCombiners[4];
    uint32_t lightTypes; // 4 bits per light: 0 spot, 1 directional, 2 point
    uint8_t stageCount;
    uint8_t lightCount;
    uint8_t cubeStages; // bit i: stage i samples a cube map
    int8_t fogMode;     // 0 none, 1 linear, 2 exp, 3 exp2
    uint8_t alphaTest;  // compare function; 0 and 8 no test
    uint8_t flags;
    // Bit i: stage i samples with its texture's mip level bias (the _glesMipBias component i); no
    // stage does unless set, so the common unbiased passes keep their plain lookups.
    uint8_t biasStages;

    enum Flags : uint8_t
    {
        kLighting = 1,
        kSpecular = 2,
        kDirectionalOnly = 4,
        kNoVertexColor = 8,
        kColorMaterialAmbientDiffuse = 0x10,
        kColorMaterialEmission = 0x20
    };

    FixedFunctionStateGLES();
    int LightType(int light) const { return int((lightTypes >> (4 * light)) & 15u); }
};

std::string GenerateFixedFunctionVertexShaderGLES(const FixedFunctionStateGLES& key, int glslVersion);
std::string GenerateFixedFunctionFragmentShaderGLES(const FixedFunctionStateGLES& key, int glslVersion);

class FixedFunctionProgramGLES
{
public:
    FixedFunctionProgramGLES(GLuint vertexShader, GLuint fragmentShader);
    ~FixedFunctionProgramGLES();
    FixedFunctionProgramGLES(const FixedFunctionProgramGLES&) = delete;
    FixedFunctionProgramGLES& operator=(const FixedFunctionProgramGLES&) = delete;

    void Apply(const BuiltinShaderParamValues& builtins);
    GLuint GetProgram() const { return m_Program; }
    const GpuProgramParameters& GetParameters() const { return m_Parameters; }
    UniformCacheGLES& GetUniformCache() { return m_Cache; }
    // The biased stages' mip level biases (one component per stage), uploaded when they change.
    void SetMipBias(const float bias[4]);

private:
    UniformCacheGLES m_Cache;
    GLuint m_Program = 0;
    GLuint m_VertexShader = 0;
    GLuint m_FragmentShader = 0;
    GpuProgramParameters m_Parameters;
    GLint m_MipBiasLocation = -1;
    float m_MipBias[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// The program of a key from the caches, building what is missing; null when its shaders failed
// (the key keeps that answer).
FixedFunctionProgramGLES* GetFixedFunctionProgramGLES(const FixedFunctionStateGLES& key);
// Deletes every cached shader and program and empties the caches.
void ClearFixedFunctionCachesGLES();
// Entries in the program, vertex-shader and fragment-shader caches.
void GetFixedFunctionCacheSizesGLES(size_t& programs, size_t& vertexShaders, size_t& fragmentShaders);
