// GLSL programs of the OpenGL device: compilation and linking, uniforms and attributes read
// back into the engine's parameter list and channel assigns, uniform values from the packed
// value buffer, and the device's program bindings.
#include <algorithm>
#include <cstring>
#include <string>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"
#include "Runtime/GfxDeviceOpenGL/GpuProgramGLSL.h"
#include "Runtime/Shaders/GpuProgramFactory.h"
#include "Runtime/Shaders/GpuProgramParameters.h"

namespace
{
const uint32_t kUniformCacheUnknown = 0x7FC00000u; // a quiet NaN, which no sent value equals bitwise
// Larger arrays are cut to this size in GatherUniforms, so elements 0 to 98 can become parameters
// and later ones get none.
const int kMaxUniformArrayElements = 99;

// Logs an object's information log (when it has one) with the header, then deletes it.
void ReportAndDelete(GLuint& object, bool program, const char* header)
{
    const GLFunctions& gl = GetGLFunctions();
    GLint length = 0;
    if (program)
        gl.GetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        gl.GetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the terminating zero in this length and reports 0 when there is no log, so an
    // empty log produces no warning at all.
    if (length > 0)
    {
        std::string log(size_t(length) + 1, '\0');
        if (program)
            gl.GetProgramInfoLog(object, length, nullptr, log.data());
        else
            gl.GetShaderInfoLog(object, length, nullptr, log.data());
        // Cuts the string at the first zero byte, so that the spare bytes of the buffer do not end
        // up in the message.
        log.resize(strlen(log.c_str()));
        WarningString(Format("%s:\n%s\n", header, log.c_str()));
    }
    if (program)
        gl.DeleteProgram(object);
    else
        gl.DeleteShader(object);
    // The object is passed by reference, so this clears the caller's member and the destructor
    // does not delete the same name a second time.
    object = 0;
}

// Both stages come from one text: the define placed in front of it selects the part to compile.
// The compile status is not looked at here; CompileAndLink queries it after linking.
GLuint CompileStage(GLenum type, const char* define, const char* text)
{
    const GLFunctions& gl = GetGLFunctions();
    const std::string source = std::string(define) + text;
    const GLuint shader = gl.CreateShader(type);
    const GLchar* sources[1] = {source.c_str()};
    // The null length array tells GL that the string ends with a zero. GL copies the text during
    // this call, so the local string may go away on return.
    gl.ShaderSource(shader, 1, sources, nullptr);
    gl.CompileShader(shader);
    return shader;
}

bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// Shared table for stages that have no usable program, so that m_StageBuiltins need not keep
// pointing into the parameters of an earlier program.
const BuiltinMatrixParamIndices& EmptyBuiltinMatrices()
{
    static const BuiltinMatrixParamIndices s_Empty;
    return s_Empty;
}
}

// Builds the program in a fixed order: GatherUniforms fills the parameter list and m_Samplers, and
// SizeUniformCache then reads both to find the highest location. After a failed compile or link
// nothing is gathered and m_Status is not touched.
GpuProgramGLSL::GpuProgramGLSL(const char* text, GpuProgramCreation& output) : m_UniformCache(kMemGfxDevice)
{
    // An empty text gets status 0 without creating any GL object. Its program name stays 0, which
    // is why SetShadersThreadable tests the name as well as the status.
    if (text == nullptr || *text == '\0')
    {
        m_Status = 0;
        return;
    }
    if (!CompileAndLink(text))
        return;
    GatherUniforms(output);
    SizeUniformCache(output.parameters);
    BindAttributes(output);
    // Texture units are handed out from 0 upwards, one per sampler, so the count must fit the
    // fragment unit limit. With a limit of 16, a program with 17 samplers does not get status 0
    // although it linked.
    if (int(m_Samplers.size()) <= GetGraphicsCaps().maxTexImageUnits)
        m_Status = 0;
}

// Names that ReportAndDelete has cleared are 0 and are skipped. GL keeps a deleted shader alive
// while it is attached to a program, so the shaders can go before the program does.
GpuProgramGLSL::~GpuProgramGLSL()
{
    const GLFunctions& gl = GetGLFunctions();
    if (m_VertexShader != 0)
        gl.DeleteShader(m_VertexShader);
    if (m_FragmentShader != 0)
        gl.DeleteShader(m_FragmentShader);
    if (m_Program != 0)
        gl.DeleteProgram(m_Program);
}

// Compiles and links first and checks the results afterwards. The first failing step logs its
// report and ends the method; objects that did not fail keep their names until the destructor.
// After a compile failure m_Program is therefore still non-zero, and a non-zero name alone does
// not prove that the program linked.
bool GpuProgramGLSL::CompileAndLink(const char* text)
{
    const GLFunctions& gl = GetGLFunctions();
    m_VertexShader = CompileStage(GL_VERTEX_SHADER, "#define VERTEX\n", text);
    m_FragmentShader = CompileStage(GL_FRAGMENT_SHADER, "#define FRAGMENT\n", text);
    m_Program = gl.CreateProgram();
    gl.AttachShader(m_Program, m_VertexShader);
    gl.AttachShader(m_Program, m_FragmentShader);
    gl.LinkProgram(m_Program);

    // Holds a pointer to the member, not a copy of the name, so that ReportAndDelete can clear the
    // member itself. The number just labels the stage in the message: 1 for vertex, 2 for
    // fragment.
    struct Stage
    {
        GLuint* shader;
        int number;
    } stages[] = {{&m_VertexShader, 1}, {&m_FragmentShader, 2}};
    for (const Stage& stage : stages)
    {
        GLint status = 0;
        gl.GetShaderiv(*stage.shader, GL_COMPILE_STATUS, &status);
        if (status != 1)
        {
            ReportAndDelete(
                *stage.shader, false,
                Format("GLSL shader load error (stage %i shader %i)", stage.number, int(*stage.shader)).c_str());
            return false;
        }
    }
    GLint linked = 0;
    gl.GetProgramiv(m_Program, GL_LINK_STATUS, &linked);
    if (linked != 1)
    {
        ReportAndDelete(m_Program, true, Format("GLSL program load error (program %i)", int(m_Program)).c_str());
        return false;
    }
    return true;
}

// Turns each active uniform of a handled type into parameters the engine can find by name.
// Samplers also go into m_Samplers, and the component type of plain values into m_UniformKinds,
// where the upload methods look it up by location.
void GpuProgramGLSL::GatherUniforms(GpuProgramCreation& output)
{
    const GLFunctions& gl = GetGLFunctions();
    GpuProgramParameters& parameters = output.parameters;
    GLint count = 0;
    gl.GetProgramiv(m_Program, GL_ACTIVE_UNIFORMS, &count);
    char name[1024];
    for (GLint index = 0; index < count; ++index)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        name[0] = '\0';
        gl.GetActiveUniform(m_Program, GLuint(index), sizeof(name), &length, &size, &type, name);
        // Measured from the buffer instead of taken from the driver's answer. The limit of 1023
        // keeps the terminator written next inside the array.
        length = GLsizei(strnlen(name, sizeof(name) - 1));
        name[length] = '\0';
        // Built-in state such as the fixed-function matrices is supplied by GL itself and has no
        // location to set.
        if (StartsWith(name, "gl_"))
            continue;

        int components = 0;
        UniformKind kind = kUniformFloat;
        bool matrix = false;
        TextureDimension dimension = kTexDimNone;
        // Sorts the type into one of three groups: plain values get a component count and a kind,
        // 4x4 matrices a flag, samplers a texture dimension. The default branch continues the
        // outer loop, so uniforms of other types, such as 3x3 matrices, get no parameter.
        switch (type)
        {
            case GL_FLOAT: components = 1; break;
            case GL_FLOAT_VEC2: components = 2; break;
            case GL_FLOAT_VEC3: components = 3; break;
            case GL_FLOAT_VEC4: components = 4; break;
            case GL_INT: components = 1, kind = kUniformInt; break;
            case GL_INT_VEC2: components = 2, kind = kUniformInt; break;
            case GL_INT_VEC3: components = 3, kind = kUniformInt; break;
            case GL_INT_VEC4: components = 4, kind = kUniformInt; break;
            case GL_BOOL: components = 1, kind = kUniformBool; break;
            case GL_BOOL_VEC2: components = 2, kind = kUniformBool; break;
            case GL_BOOL_VEC3: components = 3, kind = kUniformBool; break;
            case GL_BOOL_VEC4: components = 4, kind = kUniformBool; break;
            case GL_FLOAT_MAT4: matrix = true; break;
            case GL_SAMPLER_2D:
            case GL_SAMPLER_2D_SHADOW:
            case GL_SAMPLER_2D_RECT_ARB: dimension = kTexDim2D; break;
            case GL_SAMPLER_3D: dimension = kTexDim3D; break;
            case GL_SAMPLER_CUBE: dimension = kTexDimCube; break;
            default: continue;
        }

        // Some drivers report an array as "colors[0]", others as "colors". The length test asks
        // for at least one character before the suffix; "colors[0]" has 9 characters, matches at
        // offset 6 and is cut back to "colors".
        const bool endsWithZero = length >= 4 && strcmp(name + length - 3, "[0]") == 0;
        // An array of one element has size 1, so the suffix is the sole sign that it is an array;
        // it is then registered as "colors0", not "colors".
        const bool isArray = size > 1 || endsWithZero;
        if (endsWithZero)
            name[length - 3] = '\0';
        if (size > kMaxUniformArrayElements)
        {
            ErrorString("GLSL: array sizes larger than 99 not supported");
            size = kMaxUniformArrayElements;
        }

        // Each element of an array is a parameter of its own, named by the base name and the
        // element index ("colors0"); elements the driver dropped are skipped.
        const int elements = isArray ? std::max(size, 1) : 1;
        // An array "colors" of size 3 is looked up as "colors[0]" to "colors[2]" and registered as
        // "colors0" to "colors2". Each element's location is queried because consecutive locations
        // are not assumed.
        for (int element = 0; element < elements; ++element)
        {
            std::string registered = name;
            GLint location;
            if (isArray)
            {
                registered += std::to_string(element);
                location = gl.GetUniformLocation(m_Program, Format("%s[%d]", name, element).c_str());
            }
            else
                location = gl.GetUniformLocation(m_Program, name);
            if (location == -1)
                continue;
            if (dimension != kTexDimNone)
            {
                const int unit = int(m_Samplers.size());
                // Packs the unit into the top 8 bits and the location into the low 24: unit 2 at
                // location 5 gives 0x02000005.
                parameters.AddTextureParam(registered.c_str(), (unit << 24) | (location & 0xFFFFFF), nullptr);
                // The order of this list matters later: ApplyGpuProgram reads one texture ID per
                // entry from the value buffer, in the same order.
                m_Samplers.push_back(Sampler{location, unit, dimension});
            }
            else if (matrix)
                parameters.AddMatrixParam(registered.c_str(), location, 4, 4, -1, nullptr);
            else
            {
                // Scalars read a float property, wider values a vector property.
                parameters.AddValueParam(registered.c_str(), location, 1, 1, components,
                                         components == 1 && kind == kUniformFloat, -1, nullptr);
                // The table is indexed by location and grows on demand. Location 7 in an empty
                // table makes 8 entries, and the gaps read as float.
                if (size_t(location) >= m_UniformKinds.size())
                    m_UniformKinds.resize(size_t(location) + 1, kUniformFloat);
                m_UniformKinds[size_t(location)] = kind;
            }
        }
    }
}

// Locations without an entry, including -1, count as float, so callers need no check of their own.
GpuProgramGLSL::UniformKind GpuProgramGLSL::GetUniformKind(GLint location) const
{
    return location >= 0 && size_t(location) < m_UniformKinds.size() ? UniformKind(m_UniformKinds[size_t(location)])
                                                                     : kUniformFloat;
}

// Gives each location four words, starting at 4 * location. The 16 words added at the end leave
// room for a whole matrix at the highest location: with 5 as the highest there are 36 words, and a
// matrix there fills words 20 to 35.
void GpuProgramGLSL::SizeUniformCache(const GpuProgramParameters& parameters)
{
    // Without any uniform this stays -1 and the cache still gets 12 words, so it is not empty once
    // a program has been gathered.
    int largest = -1;
    for (const GpuProgramParameters::ValueParameter& value : parameters.GetValueParams())
        if (!value.isMatrix && value.rows == 1)
            largest = std::max(largest, int(value.registerIndex));
    for (const Sampler& sampler : m_Samplers)
        largest = std::max(largest, int(sampler.location));
    for (const BuiltinMatrixParamIndices::Slot& slot : parameters.GetBuiltinParams().slots)
        largest = std::max(largest, int(slot.registerIndex));
    // Matrices outside the built-ins are cached too: room for their 16 words.
    for (const GpuProgramParameters::ValueParameter& value : parameters.GetValueParams())
        if (value.isMatrix || value.rows != 1)
            largest = std::max(largest, int(value.registerIndex) + 3);
    m_UniformCache.resize_uninitialized(size_t(4 * largest + 16));
    // The resize leaves the words undefined, so they need this fill before anything compares
    // against them. The pattern makes the first value for a location look changed, and it is sent.
    std::fill(m_UniformCache.begin(), m_UniformCache.end(), kUniformCacheUnknown);
}

// Connects each active vertex attribute to a mesh channel. The program's own attributes use their
// location on top of kGLTargetAttrib0 and their own name as the channel name; built-in ones are
// looked up in the table below.
void GpuProgramGLSL::BindAttributes(GpuProgramCreation& output)
{
    struct BuiltinAttribute
    {
        const char* glName;
        const char* channelName;
    };
    // The row number is the bind target, so rows must not be moved or removed. The unused row
    // keeps target 3 free and puts gl_MultiTexCoord0 at 4; gl_MultiTexCoord2 is thus bound to
    // target 6 as channel TexCoord2.
    static const BuiltinAttribute kBuiltins[] = {
        {"gl_Vertex", "Vertex"},
        {"gl_Color", "Color"},
        {"gl_Normal", "Normal"},
        {"gl__unused__", ""},
        {"gl_MultiTexCoord0", "TexCoord"},
        {"gl_MultiTexCoord1", "TexCoord1"},
        {"gl_MultiTexCoord2", "TexCoord2"},
        {"gl_MultiTexCoord3", "TexCoord3"},
        {"gl_MultiTexCoord4", "TexCoord4"},
        {"gl_MultiTexCoord5", "TexCoord5"},
        {"gl_MultiTexCoord6", "TexCoord6"},
        {"gl_MultiTexCoord7", "TexCoord7"},
    };
    const GLFunctions& gl = GetGLFunctions();
    GLint count = 0;
    gl.GetProgramiv(m_Program, GL_ACTIVE_ATTRIBUTES, &count);
    char name[1024];
    for (GLint index = 0; index < count; ++index)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        name[0] = '\0';
        gl.GetActiveAttrib(m_Program, GLuint(index), sizeof(name), &length, &size, &type, name);
        name[strnlen(name, sizeof(name) - 1)] = '\0';
        int target = -1;
        const char* channelName = name;
        if (!StartsWith(name, "gl_"))
            target = gl.GetAttribLocation(m_Program, name) + kGLTargetAttrib0;
        else
        {
            // The longer names come first among those sharing a start ("gl_MultiTexCoord1"
            // before a hypothetical shorter one), so the first match is the right one.
            for (int i = 0; i < int(std::size(kBuiltins)); ++i)
                if (StartsWith(name, kBuiltins[i].glName))
                {
                    target = i;
                    channelName = kBuiltins[i].channelName;
                    break;
                }
            if (target == -1)
                ErrorString(Format("Unrecognized vertex attribute: %s", name));
        }
        // Drops unknown built-in names, which were reported just above, and the placeholder row
        // with its empty channel name.
        if (target < 0 || *channelName == '\0')
            continue;
        const ShaderChannel channel = ShaderChannelFromName(KavriStr(channelName));
        // An attribute whose name is not a known channel is left unbound without a message.
        if (channel != kShaderChannelNone)
            output.channels.Bind(channel, target);
    }
}

// Null means that values are not cached; the upload functions then skip their comparison and send
// each value they are given.
uint32_t* GpuProgramGLSL::GetUniformCache()
{
    if (GetGraphicsCaps().gl.skipUniformValueCache || m_UniformCache.empty())
        return nullptr;
    return m_UniformCache.data();
}

// Sends a vector unless the cache shows that the location already holds it. The glUniform calls
// act on the program in use, so the program that owns the cache must be bound first; otherwise
// cache and GL state drift apart.
void SetVectorUniformGL(uint32_t* cache, const float* values, GLint location, int kind, int components)
{
    if (location < 0)
        return;
    components = std::clamp(components, 1, 4);
    if (cache != nullptr)
    {
        uint32_t* cached = cache + 4 * size_t(location);
        // Compares the bits of the used components and leaves the rest out, so stale trailing
        // words do not cause an upload. Zero and negative zero count as different, which costs no
        // more than one extra call.
        if (memcmp(cached, values, size_t(components) * 4) == 0)
            return;
        // The cache keeps the floats as they came in, also for integer and bool uniforms, because
        // the comparison happens before the conversion.
        memcpy(cached, values, size_t(components) * 4);
    }
    const GLFunctions& gl = GetGLFunctions();
    if (kind == GpuProgramGLSL::kUniformFloat)
    {
        switch (components)
        {
            case 1: gl.Uniform1fv(location, 1, values); break;
            case 2: gl.Uniform2fv(location, 1, values); break;
            case 3: gl.Uniform3fv(location, 1, values); break;
            default: gl.Uniform4fv(location, 1, values); break;
        }
        return;
    }
    // Converts towards zero, so 2.7 is sent as 2. All four floats are read whatever the component
    // count, so callers must pass an array of four. Bool uniforms take the same path, as GL
    // accepts integers for them.
    const GLint integers[4] = {GLint(values[0]), GLint(values[1]), GLint(values[2]), GLint(values[3])};
    switch (components)
    {
        case 1: gl.Uniform1iv(location, 1, integers); break;
        case 2: gl.Uniform2iv(location, 1, integers); break;
        case 3: gl.Uniform3iv(location, 1, integers); break;
        default: gl.Uniform4iv(location, 1, integers); break;
    }
}

// Same scheme as SetVectorUniformGL for 16 floats. The 64 bytes span the words of four locations,
// which is the room SizeUniformCache reserves past the highest one.
void SetMatrixUniformGL(uint32_t* cache, const float* values, GLint location)
{
    if (location < 0)
        return;
    if (cache != nullptr)
    {
        uint32_t* cached = cache + 4 * size_t(location);
        if (memcmp(cached, values, 64) == 0)
            return;
        memcpy(cached, values, 64);
    }
    // GL_FALSE means no transposition: the 16 floats are already stored column by column.
    GetGLFunctions().UniformMatrix4fv(location, 1, GL_FALSE, values);
}

// Uploads per-object values straight to the program in use, without going through the packed
// buffer that ApplyGpuProgram reads.
void GpuProgramGLSL::ApplyPropertyBlock(const GpuProgramParameters& parameters, const MaterialPropertyBlock& block)
{
    // The block's records in the order they were added: a name added again (a per-object value
    // written once more before the block was applied) takes its last value.
    uint32_t* cache = GetUniformCache();
    const float* values = block.GetBufferBegin();
    for (const MaterialPropertyBlock::Property* property = block.GetPropertiesBegin();
         property != block.GetPropertiesEnd(); ++property)
    {
        // Lets single floats and four-component vectors through; matrices, textures and other
        // widths are passed over.
        if (property->rows != 1 || property->texDim != 0 || (property->cols != 1 && property->cols != 4))
            continue;
        int constantBuffer = -1;
        const GpuProgramParameters::ValueParameter* value = parameters.FindParam(property->nameIndex, &constantBuffer);
        // Names the program does not have, values that live in a constant buffer and matrices are
        // skipped.
        if (value == nullptr || constantBuffer >= 0 || value->isMatrix || value->rows >= 2)
            continue;
        float vector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        memcpy(vector, values + property->offset, sizeof(float) * size_t(property->cols));
        // The width comes from the uniform, not from the property. A float of 0.5 for a
        // four-component uniform arrives as (0.5, 0, 0, 0), and a vector for a float uniform sends
        // just its x.
        SetVectorUniformGL(cache, vector, value->registerIndex, GetUniformKind(value->registerIndex), value->cols);
    }
}

// Walks the packed buffer in step with the parameter list and returns the position behind the last
// byte read. A vector takes 16 bytes, a matrix a 4-byte word count and its words, and then each
// sampler one texture ID. One vector and one 16-word matrix put the first texture ID at byte 84.
// The list must match the one the buffer was written from, since nothing in the data marks where
// an entry begins.
const uint8_t* GpuProgramGLSL::ApplyGpuProgram(GfxDeviceGL& device, const GpuProgramParameters& parameters,
                                               const uint8_t* buffer)
{
    const_cast<GpuProgramParameters&>(parameters).EnsureReady();
    uint32_t* cache = GetUniformCache();
    for (const GpuProgramParameters::ValueParameter& value : parameters.GetValueParams())
    {
        if (!value.isMatrix && value.rows < 2)
        {
            float values[4];
            // Copied out because the 4-byte counts in the stream can leave later entries without
            // the alignment a direct read would want.
            memcpy(values, buffer, sizeof(values));
            SetVectorUniformGL(cache, values, value.registerIndex, GetUniformKind(value.registerIndex), value.cols);
            buffer += 16;
            continue;
        }
        uint32_t count;
        memcpy(&count, buffer, 4);
        buffer += 4;
        float matrix[16];
        memcpy(matrix, buffer, sizeof(matrix));
        SetMatrixUniformGL(cache, matrix, value.registerIndex);
        // Moves on by the stored count, while the upload above reads 16 floats.
        buffer += size_t(count) * 4;
    }
    const GLFunctions& gl = GetGLFunctions();
    for (const Sampler& sampler : m_Samplers)
    {
        TextureID texture;
        memcpy(&texture, buffer, sizeof(texture));
        buffer += sizeof(texture);
        const GLint unit = sampler.unit;
        bool send = true;
        if (cache != nullptr)
        {
            uint32_t* cached = cache + 4 * size_t(sampler.location);
            // A sampler's cache slot holds the unit as an integer in its first word. The unit is
            // fixed for the program's life, so with a cache it is sent once.
            send = *cached != uint32_t(unit);
            *cached = uint32_t(unit);
        }
        if (send)
            gl.Uniform1iv(sampler.location, 1, &unit);
        // Runs even when the uniform was not sent: the unit stays the same, but the texture on it
        // can change with each call.
        device.SetTexture(kShaderStageFragment, unit, unit, texture, sampler.dimension, 0.0f);
    }
    return buffer;
}

// Accepts just sources that begin with the six characters "!!GLSL" and drops them with one
// following newline. A program that fails to compile is still returned; its status tells the
// caller.
GpuProgram* CreateGpuProgramGLSL(const char* source, GpuProgramCreation& output)
{
    if (source == nullptr || !StartsWith(source, "!!GLSL"))
        return nullptr;
    const char* text = source + 6;
    if (*text == '\n')
        ++text;
    return KAVRI_NEW(GpuProgramGLSL, kMemShader)(text, output);
}

// ---- The device's program bindings ----------------------------------------------------------

GpuProgram* GfxDeviceGL::CreateGpuProgram(const char* source, GpuProgramCreation& output)
{
    return CreateGpuProgramForRenderer(source, m_Renderer, 0, output, &CreateGpuProgramGLSL);
}

// Binds the program of the vertex entry, then sends each stage's values. The order matters,
// because uniform uploads go to whichever program is in use. One linked GL program contains both
// stages, so the vertex entry alone decides the binding.
void GfxDeviceGL::SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                       const GpuProgramParameters* const parameters[kShaderStageCount],
                                       const uint8_t* const buffers[kShaderStageCount])
{
    const GLFunctions& gl = GetGLFunctions();
    // Programs of other back-ends (placeholders) and programs that did not link count as none.
    auto usable = [](GpuProgram* program) -> GpuProgramGLSL* {
        GpuProgramGLSL* glsl = dynamic_cast<GpuProgramGLSL*>(program);
        return glsl != nullptr && glsl->IsSupported() && glsl->GetProgram() != 0 ? glsl : nullptr;
    };
    GpuProgramGLSL* vertex = usable(programs[kShaderStageVertex]);
    if (vertex != nullptr)
    {
        if (int(vertex->GetProgram()) != m_BoundProgram)
        {
            gl.UseProgram(vertex->GetProgram());
            m_BoundProgram = int(vertex->GetProgram());
            m_ProgramInUse = 6;
        }
    }
    else if (m_BoundProgram != 0)
    {
        gl.UseProgram(0);
        m_ProgramInUse = -1;
        m_BoundProgram = 0;
    }
    m_CurrentProgram = vertex;
    m_CurrentParameters = parameters[kShaderStageVertex];
    if (vertex != nullptr)
        DisableFog(); // GLSL programs do their own fog

    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        GpuProgramGLSL* program = usable(programs[stage]);
        if (program != nullptr && parameters[stage] != nullptr)
        {
            // A program without values of its own comes without a buffer; its built-in matrices
            // (the world matrix and its inverse) are still sent before each draw.
            if (buffers[stage] != nullptr)
                program->ApplyGpuProgram(*this, *parameters[stage], buffers[stage]);
            // Keeps a pointer into the caller's parameters, which ApplyBuiltinProgramMatrices
            // reads later; they must stay alive while this binding lasts.
            m_StageBuiltins[stage] = &parameters[stage]->GetBuiltinParams();
        }
        else
            m_StageBuiltins[stage] = &EmptyBuiltinMatrices();
    }
}

// Forgets the binding before the base class destroys the program, so that no later draw follows
// pointers to it or to its parameters.
void GfxDeviceGL::DestroyGpuProgram(GpuProgram* program)
{
    GpuProgramGLSL* glsl = dynamic_cast<GpuProgramGLSL*>(program);
    if (glsl != nullptr && glsl->GetProgram() != 0 && int(glsl->GetProgram()) == m_BoundProgram)
    {
        m_CurrentProgram = nullptr;
        m_CurrentParameters = nullptr;
        // No GL name equals -1, so the next program is bound for certain, even if the driver gives
        // it the name that was just freed.
        m_BoundProgram = -1;
        m_ProgramInUse = -1;
        for (const BuiltinMatrixParamIndices*& builtins : m_StageBuiltins)
            builtins = &EmptyBuiltinMatrices();
    }
    GfxDevice::DestroyGpuProgram(program);
}

// Sends the world matrix and its inverse to the stages that use them. It relies on the program and
// tables left by SetShadersThreadable and does nothing while no program is in use.
void GfxDeviceGL::ApplyBuiltinProgramMatrices()
{
    if (m_ProgramInUse == -1 || m_CurrentProgram == nullptr)
        return;
    // Positions in the built-in matrix slots; a negative register index there means the stage does
    // not use that matrix.
    enum
    {
        kObjectToWorld = 2,
        kWorldToObject = 3
    };
    uint32_t* cache = m_CurrentProgram->GetUniformCache();
    const BuiltinMatrixParamIndices* stages[2] = {m_StageBuiltins[kShaderStageVertex],
                                                  m_StageBuiltins[kShaderStageFragment]};
    bool inverseWanted = false;
    for (const BuiltinMatrixParamIndices* builtins : stages)
    {
        if (builtins == nullptr)
            continue;
        if (builtins->slots[kObjectToWorld].registerIndex >= 0)
            SetMatrixUniformGL(cache, m_World.GetPtr(), builtins->slots[kObjectToWorld].registerIndex);
        inverseWanted |= builtins->slots[kWorldToObject].registerIndex >= 0;
    }
    // The inverse is computed at most once per call, and not at all when neither stage asks for
    // it.
    if (!inverseWanted)
        return;
    Matrix4x4f inverse;
    Matrix4x4f::Invert_General3D(m_World, inverse);
    for (const BuiltinMatrixParamIndices* builtins : stages)
        if (builtins != nullptr && builtins->slots[kWorldToObject].registerIndex >= 0)
            SetMatrixUniformGL(cache, inverse.GetPtr(), builtins->slots[kWorldToObject].registerIndex);
}
