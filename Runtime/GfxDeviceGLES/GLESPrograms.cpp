// GLSL ES programs: compilation and linking with their reports, uniform discovery and the
// uniform cache, value application, and the program binary cache.
#include "Runtime/GfxDeviceGLES/GLESPrograms.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Platform/PlatformServices.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include "Runtime/GfxDeviceGLES/GfxDeviceGLES.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/GpuProgramParameters.h"

namespace
{
// Size of the stack buffer a driver log is read into; a longer log is cut to fit.
const int kGlslLogSize = 4096;
const int kGlslNameSize = 1024;
// An array of 100 or more elements is registered only up to this count, so its element suffixes
// run from 0 to 98.
const int kMaxGlslArrayElements = 99;

// Ties a GLSL attribute name to its fixed location and to the engine channel and slot that feed
// it.
struct GlesAttributeRow
{
    const char* name;
    int location; // -1: never bound
    const char* channelName;
    int slot;
};
// Slot equals row index. The unused row takes a slot but no location, so from slot 4 on the
// location is slot - 1; the tangent code in BindGlesVertexAttributes relies on that.
const GlesAttributeRow kGlesAttributeRows[] = {
    {"_glesVertex", 0, "Vertex", 0},
    {"_glesColor", 1, "Color", 1},
    {"_glesNormal", 2, "Normal", 2},
    {"_gles_unused__", -1, nullptr, 3},
    {"_glesMultiTexCoord0", 3, "TexCoord", 4},
    {"_glesMultiTexCoord1", 4, "TexCoord1", 5},
    {"_glesMultiTexCoord2", 5, "TexCoord2", 6},
    {"_glesMultiTexCoord3", 6, "TexCoord3", 7},
    {"_glesMultiTexCoord4", 7, "TexCoord4", 8},
    {"_glesMultiTexCoord5", 8, "TexCoord5", 9},
    {"_glesMultiTexCoord6", 9, "TexCoord6", 10},
    {"_glesMultiTexCoord7", 10, "TexCoord7", 11},
};

// Maps a GL-style uniform name to the engine's name for the same value. Names are compared whole,
// so one name being the start of another does no harm and row order is free.
struct BuiltinGLName
{
    const char* glName;
    const char* builtinName;
};
const BuiltinGLName kBuiltinGLNames[] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_NormalMatrix", "_glesNormalMatrix"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
    {"_glesLightSource[0].diffuse", "kavri_LightColor0"},
    {"_glesLightSource[1].diffuse", "kavri_LightColor1"},
    {"_glesLightSource[2].diffuse", "kavri_LightColor2"},
    {"_glesLightSource[3].diffuse", "kavri_LightColor3"},
    {"_glesLightSource[0].position", "kavri_LightPosition0"},
    {"_glesLightSource[1].position", "kavri_LightPosition1"},
    {"_glesLightSource[2].position", "kavri_LightPosition2"},
    {"_glesLightSource[3].position", "kavri_LightPosition3"},
    {"_glesLightSource[0].spotDirection", "kavri_SpotDirection0"},
    {"_glesLightSource[1].spotDirection", "kavri_SpotDirection1"},
    {"_glesLightSource[2].spotDirection", "kavri_SpotDirection2"},
    {"_glesLightSource[3].spotDirection", "kavri_SpotDirection3"},
    {"_glesLightSource[0].atten", "kavri_LightAtten0"},
    {"_glesLightSource[1].atten", "kavri_LightAtten1"},
    {"_glesLightSource[2].atten", "kavri_LightAtten2"},
    {"_glesLightSource[3].atten", "kavri_LightAtten3"},
    {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
};

// Ends with a slash because file names are appended directly. Stays empty until
// InitShaderBinaryCacheGLES succeeds.
std::string s_ShaderBinaryCacheFolder;

// The result depends on the order of the two texts; GetShaderBinaryCachePathGLES uses that to get
// two digests from the same pair.
uint64_t HashSourcesGLES(const std::string& a, const std::string& b)
{
    // FNV-1a over both texts with a separator, then a second pass seeded differently: two
    // 64-bit digests make a 128-bit key.
    uint64_t h = 1469598103934665603ull;
    auto feed = [&h](const std::string& text) {
        for (unsigned char c : text)
            h = (h ^ c) * 1099511628211ull;
        // Closes each text with a byte that valid UTF-8 never contains. Without it the pairs "ab",
        // "c" and "a", "bc" would hash alike.
        h = (h ^ 0xFFu) * 1099511628211ull;
    };
    feed(a);
    feed(b);
    return h;
}
}

// ---- Uniform cache ---------------------------------------------------------------------------

void UniformCacheGLES::Create(const GpuProgramParameters& parameters, int extraMin0, int extraMin1)
{
    // Sizes the cache to the highest location of a plain vector, or to the caller's minimums when
    // they are higher. A highest location of 7 gives 8 entries, 32 words. Matrices and arrays are
    // left out, and SetVector sends locations past the end straight to GL.
    int largest = std::max(extraMin0, extraMin1);
    for (const GpuProgramParameters::ValueParameter& value : parameters.GetValueParams())
        if (!value.isMatrix && value.arraySize <= 1 && value.rows <= 1)
            largest = std::max(largest, int(value.registerIndex));
    const size_t count = size_t(largest + 1);
    // All bits set is a NaN pattern that no ordinary float has, so the first SetVector of each
    // location differs from the entry and reaches GL.
    m_Words.assign(count * 4, 0xFFFFFFFFu);
    // Kinds only grow here and are not reset: DiscoverUniformsGLES has already recorded them
    // through SetKind by the time the program constructor calls Create.
    if (m_Kinds.size() < count)
        m_Kinds.resize(count, kUniformFloatGLES);
}

// Works before Create has sized anything: the table grows to the location, and the gap is filled
// with the float kind. A negative location, which GL gives for an inactive uniform, is ignored.
void UniformCacheGLES::SetKind(GLint location, UniformKindGLES kind)
{
    if (location < 0)
        return;
    if (size_t(location) >= m_Kinds.size())
        m_Kinds.resize(size_t(location) + 1, kUniformFloatGLES);
    m_Kinds[size_t(location)] = kind;
}

// Locations nobody recorded count as float, so callers may ask for any location, negative ones
// included.
UniformKindGLES UniformCacheGLES::GetKind(GLint location) const
{
    return location >= 0 && size_t(location) < m_Kinds.size() ? UniformKindGLES(m_Kinds[size_t(location)])
                                                              : kUniformFloatGLES;
}

// Sends a vector to the program in use unless the cache already holds the same bits. Uniform
// values belong to the program, so the cache's own program must be current. Value must point at
// four floats even when fewer columns are used, because the integer path reads all four.
void UniformCacheGLES::SetVector(UniformKindGLES kind, GLint location, const float* value, int columns)
{
    if (location < 0)
        return;
    // Keeps the compare and copy below inside the four-word entry.
    columns = std::clamp(columns, 1, 4);
    if (size_t(location) < GetCount())
    {
        uint32_t* entry = &m_Words[size_t(location) * 4];
        // Compares bits, not numbers: 0.0 and -0.0 count as different, while an identical NaN
        // counts as unchanged. Only the used columns take part.
        if (memcmp(entry, value, size_t(columns) * 4) == 0)
            return;
        memcpy(entry, value, size_t(columns) * 4);
    }
    KAVRI_GLES_CALLS;
    if (kind == kUniformFloatGLES)
    {
        switch (columns)
        {
            case 1: gles.Uniform1fv(location, 1, value); break;
            case 2: gles.Uniform2fv(location, 1, value); break;
            case 3: gles.Uniform3fv(location, 1, value); break;
            default: gles.Uniform4fv(location, 1, value); break;
        }
        return;
    }
    // Int and bool uniforms arrive as floats and lose their fraction: 2.9 becomes 2, and 0.5
    // becomes 0, which a bool reads as false. GL accepts the integer calls for bools as well.
    const GLint ints[4] = {GLint(value[0]), GLint(value[1]), GLint(value[2]), GLint(value[3])};
    switch (columns)
    {
        case 1: gles.Uniform1iv(location, 1, ints); break;
        case 2: gles.Uniform2iv(location, 1, ints); break;
        case 3: gles.Uniform3iv(location, 1, ints); break;
        default: gles.Uniform4iv(location, 1, ints); break;
    }
}

// ---- Compilation and linking -----------------------------------------------------------------

bool PrintGlslLogGLES(GLuint object, int kind, const char* source)
{
    // Kind 0 reads a program log, 1 a vertex shader's and any other value a fragment shader's. The
    // answer says whether there was log text, not whether the object is good.
    KAVRI_GLES_CALLS;
    char log[kGlslLogSize];
    // Leaves an empty string, and so a false answer, if the driver writes nothing.
    log[0] = '\0';
    GLsizei length = 0;
    if (kind == 0)
        gles.GetProgramInfoLog(object, kGlslLogSize, &length, log);
    else
        gles.GetShaderInfoLog(object, kGlslLogSize, &length, log);
    // The length comes from the driver; clamping keeps the terminator inside the buffer whatever
    // it reports.
    log[std::clamp<GLsizei>(length, 0, kGlslLogSize - 1)] = '\0';
    if (log[0] == '\0')
        return false;
    if (source != nullptr)
    {
        printf_console("-------- failed compiling %s:\n", kind == 1 ? "vertex program" : "fragment shader");
        printf_console("%s\n", source);
    }
    printf_console("-------- GLSL error: %s\n\n", log);
    return true;
}

// Returns the compile status. The log is fetched only on failure, so warnings from a successful
// compile are not shown.
bool CompileGlslShaderGLES(GLuint shader, int kind, const char* source)
{
    KAVRI_GLES_CALLS;
    const GLchar* sources[1] = {source};
    // The null length array tells GL that the source ends at its terminating zero.
    gles.ShaderSource(shader, 1, sources, nullptr);
    gles.CompileShader(shader);
    GLint status = 0;
    gles.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 0)
        PrintGlslLogGLES(shader, kind, source);
    return status != 0;
}

// Attribute locations take effect at link time, so BindGlesVertexAttributes must have run on the
// program before this. A zero object name fails before any GL call is made.
bool LinkGlslProgramGLES(GLuint program, GLuint vertexShader, GLuint fragmentShader)
{
    if (program == 0 || vertexShader == 0 || fragmentShader == 0)
        return false;
    KAVRI_GLES_CALLS;
    gles.AttachShader(program, vertexShader);
    gles.AttachShader(program, fragmentShader);
    gles.LinkProgram(program);
    GLint status = 0;
    gles.GetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 0)
        PrintGlslLogGLES(program, 0, nullptr);
    return status != 0;
}

// Puts a default float precision after the leading preprocessor lines and before the first real
// code. "#extension" lines must also come before any other code, so the whole run of directives
// stays in front.
std::string InsertDefaultPrecisionGLES(const std::string& source, bool highp)
{
    // The header is every leading preprocessor line ("#version" must stay first).
    size_t pos = 0;
    size_t headerEnd = 0;
    // Each turn skips white space and takes one directive line. For "#version 100" followed by a
    // line starting with "void", the first turn stops at the line break, offset 12; the second
    // skips it and sets the header end to 13, so the precision line starts on a line of its own.
    while (pos < source.size())
    {
        size_t start = pos;
        while (start < source.size() &&
               (source[start] == ' ' || source[start] == '\t' || source[start] == '\r' || source[start] == '\n'))
            ++start;
        if (start >= source.size())
        {
            headerEnd = source.size();
            break;
        }
        // The first character that is not "#" ends the header, so a leading comment already counts
        // as body.
        if (source[start] != '#')
        {
            headerEnd = start;
            break;
        }
        size_t end = source.find_first_of("\r\n", start);
        pos = end == std::string::npos ? source.size() : end;
        headerEnd = pos;
    }
    if (pos >= source.size())
        headerEnd = source.size();
    // A source of preprocessor lines only compiles as the precision line alone.
    const bool onlyPreprocessor = headerEnd >= source.size();
    const std::string header = onlyPreprocessor ? std::string() : source.substr(0, headerEnd);
    const std::string body = onlyPreprocessor ? std::string() : source.substr(headerEnd);
    return header + (highp ? "precision highp float;\n" : "precision mediump float;\n") + body;
}

// Defines the stage macro ahead of the shader text. GLSL wants "#version" before everything else,
// so when the source opens with it the define goes on the next line instead of the top.
std::string DefineStageGLES(const std::string& source, const char* stage)
{
    const std::string define = std::string("#define ") + stage + "\n";
    const size_t first = source.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || source.compare(first, 8, "#version") != 0)
        return define + source;
    const size_t lineEnd = source.find('\n', first);
    // The version line is the whole source and has no line break, so one is added to keep the
    // define from joining it.
    if (lineEnd == std::string::npos)
        return source + "\n" + define;
    return source.substr(0, lineEnd + 1) + define + source.substr(lineEnd + 1);
}

// Binds the fixed locations of the attributes whose names occur in the source text and records
// which channel feeds each slot. It is a plain text search; binding a name that turns out to be
// inactive is harmless in GL. It takes effect at the next link, and channels may be null.
bool BindGlesVertexAttributes(const std::string& vertexSource, ChannelAssigns* channels, GLuint program)
{
    KAVRI_GLES_CALLS;
    const int maxAttribs = GetGraphicsCapsGLES().maxVertexAttribs;
    for (const GlesAttributeRow& row : kGlesAttributeRows)
    {
        if (row.location < 0 || vertexSource.find(row.name) == std::string::npos)
            continue;
        // With 8 attributes available, _glesMultiTexCoord4 at location 7 still fits and
        // _glesMultiTexCoord5 at location 8 fails. Bindings made for earlier rows stay in place.
        if (row.location >= maxAttribs)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        gles.BindAttribLocation(program, GLuint(row.location), row.name);
        const ShaderChannel channel = ShaderChannelFromName(KavriStr(row.channelName));
        if (channel != kShaderChannelNone && channels != nullptr)
            channels->Bind(channel, row.slot);
    }
    // The tangent has no row of its own and borrows a free texture coordinate slot. The word must
    // occur at least twice in the source; a single mention claims nothing.
    const size_t first = vertexSource.find("TANGENT");
    if (first != std::string::npos && vertexSource.find("TANGENT", first + 1) != std::string::npos &&
        channels != nullptr)
        for (int slot = 6; slot <= 10; ++slot)
            if ((channels->GetTargetMap() & (1u << slot)) == 0)
            {
                channels->Bind(kShaderChannelTangent, slot);
                gles.BindAttribLocation(program, GLuint(slot - 1), "_glesTANGENT");
                break;
            }
    return true;
}

// Answers null for a name outside the table, which ReadActiveUniformGLES uses to tell built-ins
// the engine can supply from those it can't.
const char* FindBuiltinGLUniformName(const char* name)
{
    for (const BuiltinGLName& row : kBuiltinGLNames)
        if (strcmp(row.glName, name) == 0)
            return row.builtinName;
    return nullptr;
}

namespace
{
// Binds each uniform block of the program to the binding point of its index and registers it
// as a constant buffer.
void RegisterUniformBlocksGLES(GLuint program, GpuProgramParameters& parameters)
{
    KAVRI_GLES_CALLS;
    GLint blocks = 0;
    gles.GetProgramiv(program, kGLES_ACTIVE_UNIFORM_BLOCKS, &blocks);
    for (GLint block = 0; block < blocks; ++block)
    {
        char blockName[kGlslNameSize] = {};
        GLsizei length = 0;
        gles.GetActiveUniformBlockName(program, GLuint(block), kGlslNameSize, &length, blockName);
        GLint size = 0;
        gles.GetActiveUniformBlockiv(program, GLuint(block), kGLES_UNIFORM_BLOCK_DATA_SIZE, &size);
        parameters.SetConstantBuffer(block, blockName, size);
        // Linking resets block bindings to zero, so this has to run after each link. Binding block
        // i to point i lets the block index serve as the buffer's number everywhere.
        gles.UniformBlockBinding(program, GLuint(block), GLuint(block));
    }
}

// One active uniform as the driver reports it, with where its values go: a location, or the
// offset in its uniform block (block -1: none).
struct ActiveUniformGLES
{
    char name[kGlslNameSize] = {};
    GLsizei length = 0;
    // The driver's element count, 1 for a uniform that is not an array.
    GLint size = 0;
    GLenum type = 0;
    // For a member of a uniform block this holds the byte offset inside the block, so it means a
    // GL location only while block is -1.
    GLint location = -1;
    int block = -1;
    bool endsWithZero = false; // "name[0]"
    bool isArray = false;
    std::string baseName; // the engine's name: a GL built-in translated, "[0]" dropped
};

// False for a uniform the device leaves alone: the emulation's own fog values and GL built-ins
// without an engine name.
bool ReadActiveUniformGLES(GLuint program, GLint index, bool uniformBuffers, ActiveUniformGLES& u)
{
    KAVRI_GLES_CALLS;
    gles.GetActiveUniform(program, GLuint(index), kGlslNameSize, &u.length, &u.size, &u.type, u.name);
    // Measures the name again instead of using the driver's length, since the suffix test below
    // counts back from its end.
    u.length = GLsizei(strnlen(u.name, kGlslNameSize - 1));
    u.name[u.length] = '\0';
    if (strcmp(u.name, "_kavri_FogParams") == 0 || strcmp(u.name, "_kavri_FogColor") == 0)
        return false;
    // Translation comes first so that known "gl_" names survive the next test; one such as
    // gl_DepthRange.near has no row and is skipped.
    const char* translated = FindBuiltinGLUniformName(u.name);
    if (translated == nullptr && strncmp(u.name, "gl_", 3) == 0)
        return false;

    u.location = gles.GetUniformLocation(program, u.name);
    // Block members have no location, so their offset and block index are asked for instead. For
    // an inactive uniform outside any block GL answers -1 to both, leaving it without a target.
    if (u.location == -1 && uniformBuffers && gles.GetActiveUniformsiv != nullptr)
    {
        const GLuint uniformIndex = GLuint(index);
        GLint offset = -1;
        gles.GetActiveUniformsiv(program, 1, &uniformIndex, kGLES_UNIFORM_OFFSET, &offset);
        gles.GetActiveUniformsiv(program, 1, &uniformIndex, kGLES_UNIFORM_BLOCK_INDEX, &u.block);
        u.location = offset;
    }

    // At least four characters means something is left once "[0]" is dropped. A one-element array
    // is recognised by this suffix, and an array reported without it by its size.
    u.endsWithZero = u.length >= 4 && strcmp(u.name + u.length - 3, "[0]") == 0;
    u.isArray = u.endsWithZero || u.size > 1;
    // An oversized array is reported but still registered with its first 99 elements.
    if (u.size >= 100)
    {
        ErrorString("GLSL: array sizes larger than 99 not supported");
        u.size = kMaxGlslArrayElements;
    }
    u.baseName = translated != nullptr ? translated : u.name;
    // "u_Bones[0]" becomes "u_Bones". A translated name is already the engine's and is kept whole.
    if (u.endsWithZero && translated == nullptr)
        u.baseName.resize(u.baseName.size() - 3);
    return true;
}

// How the values of a uniform type are set: columns and rows of floats, ints or bools, or the
// texture dimension of a sampler.
struct UniformShapeGLES
{
    // Stays 0 for samplers, which are told apart by their dimension.
    int columns = 0;
    int rows = 1;
    UniformKindGLES kind = kUniformFloatGLES;
    TextureDimension dimension = kTexDimNone;
};

// False for a type the device does not set.
bool GetUniformShapeGLES(GLenum type, UniformShapeGLES& shape)
{
    // Types without a case, such as 2 x 2 matrices, answer false, and DiscoverUniformsGLES then
    // skips the uniform.
    switch (type)
    {
        case GL_FLOAT: shape.columns = 1; break;
        case GL_FLOAT_VEC2: shape.columns = 2; break;
        case GL_FLOAT_VEC3: shape.columns = 3; break;
        case GL_FLOAT_VEC4: shape.columns = 4; break;
        case GL_INT: shape.columns = 1, shape.kind = kUniformIntGLES; break;
        case GL_INT_VEC2: shape.columns = 2, shape.kind = kUniformIntGLES; break;
        case GL_INT_VEC3: shape.columns = 3, shape.kind = kUniformIntGLES; break;
        case GL_INT_VEC4: shape.columns = 4, shape.kind = kUniformIntGLES; break;
        case GL_BOOL: shape.columns = 1, shape.kind = kUniformBoolGLES; break;
        case GL_BOOL_VEC2: shape.columns = 2, shape.kind = kUniformBoolGLES; break;
        case GL_BOOL_VEC3: shape.columns = 3, shape.kind = kUniformBoolGLES; break;
        case GL_BOOL_VEC4: shape.columns = 4, shape.kind = kUniformBoolGLES; break;
        case GL_FLOAT_MAT3: shape.rows = shape.columns = 3; break;
        case GL_FLOAT_MAT4: shape.rows = shape.columns = 4; break;
        case GL_SAMPLER_2D:
        // Shadow samplers take the same dimension as plain ones, because only the kind of texture
        // to bind matters here.
        case kGLES_SAMPLER_2D_SHADOW: shape.dimension = kTexDim2D; break;
        case kGLES_SAMPLER_3D: shape.dimension = kTexDim3D; break;
        case GL_SAMPLER_CUBE:
        case kGLES_SAMPLER_CUBE_SHADOW: shape.dimension = kTexDimCube; break;
        default: return false;
    }
    return true;
}
} // namespace

// Registers the active uniforms of a linked program as parameters. With assignUnits the program
// must also be current, because sampler units are written to the program in use.
void DiscoverUniformsGLES(GLuint program, GpuProgramParameters& parameters, ShaderPropertyNameSet* names,
                          bool assignUnits, UniformCacheGLES* kinds, std::vector<TextureDimension>* samplerDims)
{
    KAVRI_GLES_CALLS;
    // The capability and the entry point are both checked; without either, blocks are not
    // registered and offsets are not asked for.
    const bool uniformBuffers = GetGraphicsCapsGLES().hasUniformBuffers && gles.GetActiveUniformBlockName != nullptr;
    if (uniformBuffers)
        RegisterUniformBlocksGLES(program, parameters);
    GLint count = 0;
    gles.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    // Units are handed out in the driver's listing order, one per sampler element; skipped
    // uniforms use none.
    int textureCount = 0;
    for (GLint index = 0; index < count; ++index)
    {
        ActiveUniformGLES u;
        UniformShapeGLES shape;
        if (!ReadActiveUniformGLES(program, index, uniformBuffers, u) || !GetUniformShapeGLES(u.type, shape))
            continue;
        // Arrays register element by element as "name0", "name1", ...
        const int elements = u.isArray ? std::max(u.size, 1) : 1;
        // "u_Bones[0]" with size 3 registers u_Bones0, u_Bones1 and u_Bones2, and the locations
        // are looked up as "u_Bones[0]", "u_Bones[1]" and "u_Bones[2]". GL doesn't promise that a
        // name lookup can be replaced by counting up from the first.
        for (int element = 0; element < elements; ++element)
        {
            std::string registered = u.baseName;
            GLint elementLocation = u.location;
            if (u.isArray)
            {
                registered += std::to_string(element);
                if (element > 0 || !u.endsWithZero || u.block < 0)
                    elementLocation = gles.GetUniformLocation(
                        program, Format("%s[%d]", u.endsWithZero ? u.baseName.c_str() : u.name, element).c_str());
                // A lookup by name finds no location for a block member, so the first element
                // falls back to the offset read earlier.
                if (u.block >= 0 && elementLocation == -1 && element == 0)
                    elementLocation = u.location;
            }
            if (shape.dimension != kTexDimNone)
            {
                // Without unit assignment samplers are not registered at all.
                if (!assignUnits)
                    continue;
                const int unit = textureCount++;
                gles.Uniform1i(elementLocation, unit);
                parameters.AddTextureParam(registered.c_str(), unit, names);
                // Pushed in step with the unit count, so in a list that starts empty the index is
                // the unit. ApplyGpuProgram depends on that.
                if (samplerDims != nullptr)
                    samplerDims->push_back(shape.dimension);
            }
            else if (shape.rows > 1)
                parameters.AddMatrixParam(registered.c_str(), elementLocation, shape.rows, shape.columns, u.block,
                                          names);
            else
            {
                parameters.AddValueParam(registered.c_str(), elementLocation, 1, 1, shape.columns,
                                         shape.columns == 1 && shape.kind == kUniformFloatGLES, u.block, names);
                // Values later arrive as floats whatever the uniform's type, and GL rejects a
                // float call on an int uniform, so the kind has to be remembered per location.
                if (kinds != nullptr)
                    kinds->SetKind(elementLocation, shape.kind);
            }
        }
    }
}

// Sets the vectors and matrices from a packed stream, or from the built-in values when cursor is
// null. The stream must follow the order of GetValueParams: 16 bytes per vector, and a 4-byte
// count followed by that many floats per matrix. The answer points just past the values, or is
// null if cursor was.
const uint8_t* ApplyValueParametersGLES(UniformCacheGLES& cache, const GpuProgramParameters& parameters,
                                        const BuiltinShaderParamValues* builtins, const uint8_t* cursor)
{
    KAVRI_GLES_CALLS;
    // Must come before the value list is read, as in the program constructor; the cast is there
    // because the parameters arrive as const.
    const_cast<GpuProgramParameters&>(parameters).EnsureReady();
    for (const GpuProgramParameters::ValueParameter& value : parameters.GetValueParams())
    {
        if (!value.isMatrix && value.rows <= 1)
        {
            float v[4] = {};
            if (cursor != nullptr)
            {
                memcpy(v, cursor, sizeof(v));
                // A vector takes 16 bytes whatever its column count, so a two-component value
                // still moves the cursor by four floats.
                cursor += 16;
            }
            else if (builtins != nullptr && value.name.IsBuiltinVector() &&
                     value.name.BuiltinIndex() < kBuiltinVectorCount)
                memcpy(v, builtins->vectors[value.name.BuiltinIndex()].GetPtr(), sizeof(v));
            else
                continue;
            // A negative location ends inside SetVector without a GL call, after its bytes have
            // been consumed.
            cache.SetVector(cache.GetKind(value.registerIndex), value.registerIndex, v, value.cols);
            continue;
        }
        float m[16] = {};
        if (cursor != nullptr)
        {
            uint32_t count = 0;
            memcpy(&count, cursor, 4);
            cursor += 4;
            // At most 16 floats are copied, but the cursor moves by the full count to stay in step
            // with the stream. A count of 16 takes 68 bytes in all; a smaller count leaves the
            // remaining elements zero.
            memcpy(m, cursor, size_t(std::min<uint32_t>(count, 16)) * 4);
            cursor += size_t(count) * 4;
        }
        else if (builtins != nullptr && value.name.IsBuiltinMatrix() && value.name.BuiltinIndex() < kBuiltinMatrixCount)
            memcpy(m, builtins->matrices[value.name.BuiltinIndex()].GetPtr(), sizeof(m));
        else
            continue;
        // Tested only after the cursor has moved; leaving earlier would make the next parameter
        // read this matrix's data.
        if (value.registerIndex < 0)
            continue;
        if (value.rows == 3)
        {
            // The source is laid out as 4 x 4, so the fourth value of each group (3, 7 and 11) and
            // the last group are dropped. Matrices bypass the cache and are sent each time.
            const float m3[9] = {m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]};
            gles.UniformMatrix3fv(value.registerIndex, 1, GL_FALSE, m3);
        }
        else
            gles.UniformMatrix4fv(value.registerIndex, 1, GL_FALSE, m);
    }
    return cursor;
}

// ---- Programs of shader passes ---------------------------------------------------------------

GlslGpuProgramGLES::GlslGpuProgramGLES(const char* text, GpuProgramCreation& output)
{
    // Empty text counts as success without a GL program; ApplyGpuProgram returns at once for
    // program 0.
    if (text == nullptr || *text == '\0')
    {
        m_Status = 0;
        return;
    }
    const char* shaderName = output.debugName != nullptr ? output.debugName : "<unknown>";
    // On failure m_Status keeps its initial value, and the destructor frees whatever objects were
    // made.
    if (!Create(text, output))
    {
        printf_console("Note: Creation of internal variant of shader '%s' failed.\n", shaderName);
        return;
    }
    // Has to come before discovery, which writes sampler units into the program in use.
    UseProgramGLES(m_Program);
    DiscoverUniformsGLES(m_Program, output.parameters, output.ownerNames, true, &m_Cache, &m_Samplers);
    if (GfxDeviceGLES* device = GetActiveGLESDevice())
        device->RegisterConstantBuffers(output.parameters);
    output.parameters.EnsureReady();
    // Comes after discovery because the cache is sized from the parameters found there.
    m_Cache.Create(output.parameters);
    // Only this path withholds status 0 from a program that linked: with 16 units, a 17th sampler
    // marks it unsupported.
    if (int(m_Samplers.size()) > GetGraphicsCaps().maxTexImageUnits)
        printf_console("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                       shaderName);
    else
        m_Status = 0;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    KAVRI_GLES_CALLS;
    // A program loaded from the binary cache never created shaders, so both names may be zero.
    if (m_VertexShader != 0)
        gles.DeleteShader(m_VertexShader);
    if (m_FragmentShader != 0)
        gles.DeleteShader(m_FragmentShader);
    if (m_Program != 0)
    {
        // Done before the delete, since GL may give the same number to a later program.
        ForgetProgramGLES(m_Program);
        gles.DeleteProgram(m_Program);
    }
}

bool GlslGpuProgramGLES::Create(const char* text, GpuProgramCreation& output)
{
    KAVRI_GLES_CALLS;
    m_Program = gles.CreateProgram();
    KavriStr rest;
    // Takes the VERTEX sections out first, then the FRAGMENT sections out of what is left. The
    // remainder is common text and goes in front of both stages.
    const KavriStr vertexSection = ExtractIfdefSections("VERTEX", KavriStr(text), &rest);
    KavriStr common;
    const KavriStr fragmentSection = ExtractIfdefSections("FRAGMENT", rest, &common);
    const std::string vertexSource = DefineStageGLES(std::string(common.c_str()) + vertexSection.c_str(), "VERTEX");
    const std::string fragmentSource =
        DefineStageGLES(std::string(common.c_str()) + fragmentSection.c_str(), "FRAGMENT");
    if (Build(vertexSource, fragmentSource, output.channels))
        return true;
    PrintGlslLogGLES(m_Program, 0, nullptr);
    return false;
}

bool GlslGpuProgramGLES::Build(const std::string& vertexSource, const std::string& fragmentSource,
                               ChannelAssigns& channels)
{
    KAVRI_GLES_CALLS;
    const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    // GLSL ES gives fragment shaders no default float precision, while vertex shaders have one, so
    // only this text is changed. The changed text is also what the cache key is made from, so the
    // two precisions never share an entry.
    const std::string fragment = InsertDefaultPrecisionGLES(fragmentSource, caps.fragmentHighpFloat);
    std::string cachePath;
    if (caps.hasProgramBinary)
    {
        cachePath = GetShaderBinaryCachePathGLES(vertexSource, fragment);
        // A copy, so that a failed cache attempt leaves no bindings in the caller's channels; it
        // is handed over only on success.
        ChannelAssigns cachedChannels = channels;
        // The binary holds the GL side only, so the channel assignments are worked out from the
        // source text here too. A rejected binary falls through to compilation with the same
        // program object.
        if (std::filesystem::exists(cachePath) && BindGlesVertexAttributes(vertexSource, &cachedChannels, m_Program) &&
            LoadProgramBinaryGLES(m_Program, cachePath))
        {
            channels = cachedChannels;
            m_FromCache = true;
            return true;
        }
    }
    // Reached only when the cache gave nothing. It is a text search, so a mention of either name
    // in the vertex source is enough to fail.
    if (caps.maxVertexTextureUnits == 0 &&
        (vertexSource.find("texture2D") != std::string::npos || vertexSource.find("tex2D") != std::string::npos))
    {
        ErrorString("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }
    m_VertexShader = gles.CreateShader(GL_VERTEX_SHADER);
    // Placed before the link below, which is what makes the locations take effect.
    BindGlesVertexAttributes(vertexSource, &channels, m_Program);
    if (!CompileGlslShaderGLES(m_VertexShader, 1, vertexSource.c_str()))
        return false;
    m_FragmentShader = gles.CreateShader(GL_FRAGMENT_SHADER);
    if (!CompileGlslShaderGLES(m_FragmentShader, 2, fragment.c_str()))
        return false;
    if (!LinkGlslProgramGLES(m_Program, m_VertexShader, m_FragmentShader))
        return false;
    // Only linked programs are stored. The result is ignored because a failed store costs no more
    // than another compile next time.
    if (caps.hasProgramBinary)
        StoreProgramBinaryGLES(m_Program, cachePath);
    return true;
}

void GlslGpuProgramGLES::ApplyGpuProgram(GfxDeviceGLES& device, const GpuProgramParameters& parameters,
                                         const uint8_t* buffer)
{
    if (m_Program == 0)
        return;
    UseProgramGLES(m_Program);
    // Without a value buffer the program is made current and its uniforms keep their last values.
    if (buffer == nullptr)
        return;
    buffer = ApplyValueParametersGLES(m_Cache, parameters, nullptr, buffer);
    // The values are followed by one texture ID per sampler in unit order. They are copied out
    // bytewise because the position in the stream need not be aligned.
    for (size_t unit = 0; unit < m_Samplers.size(); ++unit)
    {
        TextureID texture;
        memcpy(&texture, buffer, sizeof(texture));
        buffer += sizeof(texture);
        device.SetTexture(kShaderStageFragment, int(unit), int(unit), texture, m_Samplers[unit], INFINITY);
    }
}

// Answers null for text without a known prefix. Otherwise an object comes back even if compilation
// failed, and its status tells the difference.
GpuProgram* CreateGpuProgramGLES(const char* source, GpuProgramCreation& output)
{
    if (source == nullptr)
        return nullptr;
    const char* text = nullptr;
    // The longer prefix is tested first; "!!GLES" matches it too and would leave a stray "3" at
    // the start of the source.
    if (strncmp(source, "!!GLES3", 7) == 0)
        text = source + 7;
    else if (strncmp(source, "!!GLES", 6) == 0)
        text = source + 6;
    else
        return nullptr;
    return KAVRI_NEW(GlslGpuProgramGLES, kMemShader)(text, output);
}

// ---- Program binary cache --------------------------------------------------------------------

bool InitShaderBinaryCacheGLES(const std::string& base)
{
    KAVRI_GLES_CALLS;
    const char* renderer =
        gles.GetString != nullptr ? reinterpret_cast<const char*>(gles.GetString(GL_RENDERER)) : nullptr;
    // Renderers whose name contains either word go without the binary cache.
    if (renderer != nullptr && (strstr(renderer, "Immersion") != nullptr || strstr(renderer, "GC1000") != nullptr))
        return false;
    if (gles.GetProgramBinary == nullptr || gles.ProgramBinary == nullptr)
        return false;
    GLint formats = 0;
    // A driver may have the entry points and still offer no formats, in which case nothing could
    // be stored.
    gles.GetIntegerv(kGLES_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0)
        return false;
    std::string folder = base;
    // An empty base means the user data folder; if that is empty too, the cache stays off.
    if (folder.empty())
    {
        const KavriStr user = GetPlatformServices().GetUserDataFolder();
        if (user.empty())
            return false;
        folder = user.c_str();
    }
    // The folder is made when the first binary is written.
    s_ShaderBinaryCacheFolder = folder + "/KavriShaderCache/";
    return true;
}

const std::string& GetShaderBinaryCacheFolderGLES() { return s_ShaderBinaryCacheFolder; }

// Two 16-digit hex digests, the second with the texts swapped, give a 32-digit name. The driver
// isn't part of the key, so after a driver change the old file is still found and
// LoadProgramBinaryGLES relies on the driver to refuse it.
std::string GetShaderBinaryCachePathGLES(const std::string& vertexSource, const std::string& fragmentSource)
{
    const uint64_t first = HashSourcesGLES(vertexSource, fragmentSource);
    const uint64_t second = HashSourcesGLES(fragmentSource, vertexSource);
    return s_ShaderBinaryCacheFolder +
           Format("%016llx%016llx.bin", (unsigned long long)first, (unsigned long long)second).c_str();
}

// The file is the driver's 4-byte format number in native byte order followed by the binary, as
// StoreProgramBinaryGLES writes it. A false answer leaves the program object free to be linked
// from source.
bool LoadProgramBinaryGLES(GLuint program, const std::string& path)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    fclose(file);
    // Four bytes or fewer hold no binary after the format number.
    if (bytes.size() <= 4)
    {
        printf_console("GLES: the cached program binary %s is truncated; compiling the program from source\n",
                       path.c_str());
        return false;
    }
    GLenum format = 0;
    memcpy(&format, bytes.data(), 4);
    KAVRI_GLES_CALLS;
    // Loading a binary counts as a link, so its success is read from the link status.
    gles.ProgramBinary(program, format, bytes.data() + 4, GLint(bytes.size() - 4));
    GLint linked = 0;
    gles.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0)
    {
        printf_console("GLES: the driver rejected the cached program binary %s (damaged or made by another driver); "
                       "compiling the program from source\n",
                       path.c_str());
        return false;
    }
    return true;
}

bool StoreProgramBinaryGLES(GLuint program, const std::string& path)
{
    KAVRI_GLES_CALLS;
    GLint length = 0;
    gles.GetProgramiv(program, kGLES_PROGRAM_BINARY_LENGTH, &length);
    // Zero means the driver has no binary to give for this program.
    if (length <= 0)
        return false;
    std::vector<uint8_t> bytes(size_t(length) + 4);
    GLenum format = 0;
    gles.GetProgramBinary(program, length, nullptr, &format, bytes.data() + 4);
    memcpy(bytes.data(), &format, 4);
    // A crash while writing leaves the temporary file, never a half-written cache entry.
    std::error_code error;
    // The error is not looked at: if the folder is missing, opening the file below fails and ends
    // the store.
    std::filesystem::create_directories(s_ShaderBinaryCacheFolder, error);
    // The process ID keeps two processes that store the same program from writing into one
    // temporary file. It sits in the same folder, so the rename can replace the entry in one step.
    const std::string temporary = path + Format(".%d.tmp", int(getpid())).c_str();
    FILE* file = fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes the last buffered bytes and can fail on a full disk, so it counts as part of
    // the write. It is a separate statement so the file is closed even after a short write.
    const bool closed = fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
