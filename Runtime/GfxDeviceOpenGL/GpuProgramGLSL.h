#pragma once
// A GLSL program of the OpenGL device: one text holding both stages, compiled once after
// "#define VERTEX" and once after "#define FRAGMENT", linked into one program object. Creation
// reads the active uniforms into the engine's parameter list and the active attributes into
// the channel assigns; applying sets uniforms from a packed value buffer (the layout
// GpuProgramParameters::PrepareValues writes), with an optional cache of uniform values.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceOpenGL/GLFunctions.h"

class GfxDeviceGL;
class GpuProgramParameters;
class MaterialPropertyBlock;
struct GpuProgramCreation;

class GpuProgramGLSL : public GpuProgram
{
public:
    // text: the program without its "!!GLSL" marker. An empty text makes a usable program
    // without GL objects; a text that does not compile or link makes an unusable one (the GL
    // log is in the console).
    GpuProgramGLSL(const char* text, GpuProgramCreation& output);
    ~GpuProgramGLSL() override;

    // Sets the uniforms of `parameters` from `buffer` and binds the sampler textures on the
    // device; answers the end of the buffer's part read.
    const uint8_t* ApplyGpuProgram(GfxDeviceGL& device, const GpuProgramParameters& parameters, const uint8_t* buffer);
    // Sets the float and vector uniforms of `parameters` that the renderer's block names to the
    // block's values (the others keep the pass's).
    void ApplyPropertyBlock(const GpuProgramParameters& parameters, const MaterialPropertyBlock& block);

    GLuint GetProgram() const { return m_Program; }
    GLuint GetVertexShader() const { return m_VertexShader; }
    GLuint GetFragmentShader() const { return m_FragmentShader; }
    // Null when uniform values are not cached on this driver.
    uint32_t* GetUniformCache();

    // Kinds of value uniforms.
    enum UniformKind : uint8_t
    {
        kUniformFloat = 0,
        kUniformInt = 1,
        kUniformBool = 2
    };
    struct Sampler
    {
        GLint location;
        int unit;
        TextureDimension dimension;
    };
    const std::vector<Sampler>& GetSamplers() const { return m_Samplers; }
    // The kind of the value uniform at the location (float for locations never registered).
    UniformKind GetUniformKind(GLint location) const;

private:
    bool CompileAndLink(const char* text);
    void GatherUniforms(GpuProgramCreation& output);
    void BindAttributes(GpuProgramCreation& output);
    void SizeUniformCache(const GpuProgramParameters& parameters);

    GLuint m_Program = 0;
    GLuint m_VertexShader = 0;
    GLuint m_FragmentShader = 0;
    dynamic_array<uint32_t> m_UniformCache; // four words per uniform location
    std::vector<Sampler> m_Samplers;        // in the order of the texture parameters
    std::vector<uint8_t> m_UniformKinds;    // by location
};

// Uniform helpers; a null cache sends every value.
void SetVectorUniformGL(uint32_t* cache, const float* values, GLint location, int kind, int components);
void SetMatrixUniformGL(uint32_t* cache, const float* values, GLint location);

// The device's program reader for "!!GLSL" texts; null for other texts.
GpuProgram* CreateGpuProgramGLSL(const char* source, GpuProgramCreation& output);
