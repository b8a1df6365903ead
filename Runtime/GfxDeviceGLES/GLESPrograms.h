#pragma once
// GLSL ES programs of the OpenGL ES device and the helpers every GLSL user of the device shares:
// compiling one shader with its error report, linking, reading the active uniforms back into the
// shader layer's parameter list, a per-program cache that drops uniform uploads equal to the last
// one, and the program binary cache that lets a program built before skip compilation.
//
// A program text ("!!GLES" on ES 2.0, "!!GLES3" on ES 3.0, without that marker) holds both
// stages: "#ifdef VERTEX" and "#ifdef FRAGMENT" sections and common text outside them.
#include <cstdint>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDeviceGLES/GLESDefines.h"

class ChannelAssigns;
class GfxDeviceGLES;
class GpuProgramParameters;
struct GpuProgramCreation;
struct ShaderPropertyNameSet;
struct BuiltinShaderParamValues;

// Uniform value kinds.
enum UniformKindGLES : uint8_t
{
    kUniformFloatGLES = 0,
    kUniformIntGLES = 1,
    kUniformBoolGLES = 2
};

// Four words per uniform location, every byte 0xFF at first so that the first upload of any
// value reaches the driver. Also keeps each location's value kind.
class UniformCacheGLES
{
public:
    // Sized for the single (not array, one-row) value parameters of the list.
    void Create(const GpuProgramParameters& parameters, int extraMin0 = -1, int extraMin1 = -1);
    void SetKind(GLint location, UniformKindGLES kind);
    UniformKindGLES GetKind(GLint location) const;
    // Uploads the first `columns` floats at the location unless they equal the last upload bit
    // for bit; int and bool kinds go as integers truncated toward zero.
    void SetVector(UniformKindGLES kind, GLint location, const float* value, int columns);
    size_t GetCount() const { return m_Words.size() / 4; }

private:
    std::vector<uint32_t> m_Words;
    std::vector<uint8_t> m_Kinds;
};

// Compiles `source` into `shader`; kind 1 vertex, 2 fragment. A failure prints the source and
// the driver's log.
bool CompileGlslShaderGLES(GLuint shader, int kind, const char* source);
// Attaches and links; a failure prints the program log.
bool LinkGlslProgramGLES(GLuint program, GLuint vertexShader, GLuint fragmentShader);
// Prints an object's log (kind 0 the program's, else the shader's) after the source, when given.
bool PrintGlslLogGLES(GLuint object, int kind, const char* source);
// The fragment source with the default float precision put after its leading preprocessor lines.
std::string InsertDefaultPrecisionGLES(const std::string& source, bool highp);
// A stage's source (the shared text, then the stage's sections) with "#define <stage>" (VERTEX
// or FRAGMENT) put first, after its "#version" line when it has one (that line must stay first):
// shared text can then tell the stage it is compiled for, as ES 3.00 varyings (out in one stage,
// in in the other) need.
std::string DefineStageGLES(const std::string& source, const char* stage);
// Binds the attribute names the vertex source mentions to their fixed locations and the channels
// they read; false when one lies beyond the driver's attribute count.
bool BindGlesVertexAttributes(const std::string& vertexSource, ChannelAssigns* channels, GLuint program);
// Reads the bound program's active uniforms into the parameters. With assignUnits, samplers take
// texture units in the order the driver reports them (their units go to samplerDims).
void DiscoverUniformsGLES(GLuint program, GpuProgramParameters& parameters, ShaderPropertyNameSet* names,
                          bool assignUnits, UniformCacheGLES* kinds, std::vector<TextureDimension>* samplerDims);
// Sets the value parameters from a packed value cursor (answers its end) or, without a cursor,
// from the built-in value block.
const uint8_t* ApplyValueParametersGLES(UniformCacheGLES& cache, const GpuProgramParameters& parameters,
                                        const BuiltinShaderParamValues* builtins, const uint8_t* cursor);
// The engine's built-in property name of a GL built-in uniform name, or null.
const char* FindBuiltinGLUniformName(const char* name);

class GlslGpuProgramGLES : public GpuProgram
{
public:
    GlslGpuProgramGLES(const char* text, GpuProgramCreation& output);
    ~GlslGpuProgramGLES() override;

    // Makes the program current, sets its uniforms from the packed value buffer and binds its
    // textures on the device.
    void ApplyGpuProgram(GfxDeviceGLES& device, const GpuProgramParameters& parameters, const uint8_t* buffer);

    GLuint GetProgram() const { return m_Program; }
    GLuint GetVertexShader() const { return m_VertexShader; }
    GLuint GetFragmentShader() const { return m_FragmentShader; }
    bool CameFromBinaryCache() const { return m_FromCache; }
    UniformCacheGLES& GetUniformCache() { return m_Cache; }

private:
    bool Create(const char* text, GpuProgramCreation& output);
    bool Build(const std::string& vertexSource, const std::string& fragmentSource, ChannelAssigns& channels);

    GLuint m_Program = 0;
    UniformCacheGLES m_Cache;
    GLuint m_VertexShader = 0;
    GLuint m_FragmentShader = 0;
    bool m_FromCache = false;
    std::vector<TextureDimension> m_Samplers; // by texture unit
};

// The device's program reader for "!!GLES" and "!!GLES3" texts; null for others.
GpuProgram* CreateGpuProgramGLES(const char* source, GpuProgramCreation& output);

// The program binary cache: one file per program in the folder ("<base>/KavriShaderCache/"),
// 4 bytes of the driver's binary format and the binary. Answers whether it is on (the driver
// must offer program binaries in at least one format; some renderers are refused). An empty base
// uses the user's data folder.
bool InitShaderBinaryCacheGLES(const std::string& base);
const std::string& GetShaderBinaryCacheFolderGLES();
// The file of a program's two sources.
std::string GetShaderBinaryCachePathGLES(const std::string& vertexSource, const std::string& fragmentSource);
// Loads the cached binary into the program; false (saying why when the file exists) on any failure.
bool LoadProgramBinaryGLES(GLuint program, const std::string& path);
// Writes the linked program's binary through a temporary file renamed into place.
bool StoreProgramBinaryGLES(GLuint program, const std::string& path);
