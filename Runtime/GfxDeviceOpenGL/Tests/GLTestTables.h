/*
 * Lets a test drive the GL device and then inspect the calls it made, or run it on a real context.
 * The recording entries are plain functions without a context argument, so the log and the script
 * live in one shared recorder that GetRecorder returns. MakeRecordingTable points the entries at
 * it, and RecordingGL resets it and installs the table. A test therefore constructs RecordingGL
 * first, then changes the script, and destroys its device before RecordingGL. RealGLDevice
 * bypasses the recorder and creates the device on a context of its own.
 */
#pragma once
// Function tables for the OpenGL device's tests: a recording table that logs every call with its
// arguments and answers queries from a scripted driver, and a real device on Mesa's software
// renderer for pixel tests.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include "External/WGL/WGL.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceOpenGL/GLCaps.h"
#include "Runtime/GfxDeviceOpenGL/GLFunctions.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLCallRecording.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLPixelTestSupport.h"
#include "Runtime/GfxDeviceOpenGL/GfxDeviceGL.h"

namespace GLTestTables
{
using GLCallRecording::Call;

// What the scripted driver answers.
struct ScriptedDriver : GLCallRecording::ScriptedStrings
{
    // Assigned in the body because version belongs to the base, whose members a derived
    // constructor cannot name in its initializer list.
    ScriptedDriver() { version = "4.5 (Compatibility Profile) Scripted"; }
    // Keyed by the queried parameter. A parameter without an entry leaves the caller's output as
    // it was, so code that relies on a query needs its value scripted.
    std::map<GLenum, std::vector<GLint>> integers;
    std::vector<GLenum> errors; // answered by GetError in turn, then GL_NO_ERROR
    bool isTexture = false;
    // One counter serves textures, buffers, framebuffers, renderbuffers, shaders and programs, so
    // a name in the log belongs to a single object of whatever kind. It starts at 1 because 0
    // means no object in GL.
    GLuint nextName = 1;
    // Buffer mappings answer this memory (null when mapFails).
    std::vector<uint8_t> mapped = std::vector<uint8_t>(4096);
    bool mapFails = false;
    // Shader and program queries answer these by parameter (compile and link status 1 unless
    // set); info logs answer infoLog.
    std::map<GLenum, GLint> shaderValues, programValues;
    std::string infoLog;
    // Active uniforms and attributes in the order GL reports them, and the locations
    // GetUniformLocation and GetAttribLocation answer by name (-1 for others).
    struct Active
    {
        std::string name;
        GLint size;
        GLenum type;
    };
    std::vector<Active> uniforms, attributes;
    std::map<std::string, GLint> locations;
};

typedef GLCallRecording::Recorder<ScriptedDriver> Recorder;
// Starting a new RecordingGL replaces the contents of this recorder, so two of them alive at once
// would share a log and a script.
inline Recorder& GetRecorder() { return GLCallRecording::RecorderOf<ScriptedDriver>(); }

// A string literal cannot be a template argument, but a named constant array can. This defines one
// such array per GL function for MakeRecordingTable to pass on, so that each entry knows the name
// it logs.
#define KAVRI_GL_TEST_ENTRY_NAME(name, ret, params) constexpr char kRecordedName_##name[] = #name;
KAVRI_GL_FUNCTIONS(KAVRI_GL_TEST_ENTRY_NAME)
#undef KAVRI_GL_TEST_ENTRY_NAME

// The answering entries: they record like the others, then answer from the script.
inline const GLubyte* GLAPIENTRY ScriptedGetString(GLenum name)
{
    GetRecorder().calls.push_back({"GetString", {double(name)}});
    return reinterpret_cast<const GLubyte*>(GetRecorder().driver.For(name).c_str());
}

inline void GLAPIENTRY ScriptedGetIntegerv(GLenum name, GLint* values)
{
    // The 1.0 stands in the place of the output pointer, whose address would differ from run to
    // run and make logs impossible to compare.
    GetRecorder().calls.push_back({"GetIntegerv", {double(name), 1.0}});
    auto it = GetRecorder().driver.integers.find(name);
    // All scripted values are written, so the caller's array must be as long as the scripted list.
    if (it != GetRecorder().driver.integers.end())
        for (size_t i = 0; i < it->second.size(); ++i)
            values[i] = it->second[i];
}

// Internal-format and texture-parameter queries answer from the same integers, by parameter.
inline void GLAPIENTRY ScriptedGetInternalformativ(GLenum target, GLenum format, GLenum name, GLsizei, GLint* values)
{
    GetRecorder().calls.push_back({"GetInternalformativ", {double(target), double(format), double(name)}});
    auto it = GetRecorder().driver.integers.find(name);
    // Just the first value is written, however many are scripted, and an empty list counts as no
    // answer.
    if (it != GetRecorder().driver.integers.end() && !it->second.empty())
        values[0] = it->second[0];
}

inline void GLAPIENTRY ScriptedGetTexParameteriv(GLenum target, GLenum name, GLint* values)
{
    GetRecorder().calls.push_back({"GetTexParameteriv", {double(target), double(name)}});
    auto it = GetRecorder().driver.integers.find(name);
    if (it != GetRecorder().driver.integers.end() && !it->second.empty())
        values[0] = it->second[0];
}

inline GLenum GLAPIENTRY ScriptedGetError()
{
    GetRecorder().calls.push_back({"GetError", {}});
    std::vector<GLenum>& errors = GetRecorder().driver.errors;
    if (errors.empty())
        return GL_NO_ERROR;
    // Each call takes one error off the front, whichever GL call came before it. A loop that
    // drains old errors uses them up too, so the script must be set right before the step that
    // should fail.
    const GLenum error = errors.front();
    errors.erase(errors.begin());
    return error;
}

inline GLboolean GLAPIENTRY ScriptedIsTexture(GLuint name)
{
    GetRecorder().calls.push_back({"IsTexture", {double(name)}});
    return GetRecorder().driver.isTexture ? GL_TRUE : GL_FALSE;
}

// Stands in for all four Gen functions and logs them under the one name GenNames, so a search for
// GenTextures finds nothing. With nextName at 5, a request for three gives 5, 6 and 7 and leaves
// 8.
inline void GLAPIENTRY ScriptedGenNames(GLsizei count, GLuint* names)
{
    GetRecorder().calls.push_back({"GenNames", {double(count)}});
    for (GLsizei i = 0; i < count; ++i)
        names[i] = GetRecorder().driver.nextName++;
}

inline void* GLAPIENTRY ScriptedMapBufferRange(GLenum target, GLintptr offset, GLsizeiptr size, GLbitfield access)
{
    GetRecorder().calls.push_back({"MapBufferRange", {double(target), double(offset), double(size), double(access)}});
    ScriptedDriver& d = GetRecorder().driver;
    // Offset and size are logged but do not move the pointer: each mapping starts at the first
    // byte of the same memory. A test that maps more than its 4096 bytes has to enlarge mapped
    // first.
    return d.mapFails ? nullptr : d.mapped.data();
}

inline void* GLAPIENTRY ScriptedMapBuffer(GLenum target, GLenum access)
{
    GetRecorder().calls.push_back({"MapBuffer", {double(target), double(access)}});
    ScriptedDriver& d = GetRecorder().driver;
    return d.mapFails ? nullptr : d.mapped.data();
}

inline GLuint GLAPIENTRY ScriptedCreateShader(GLenum type)
{
    GetRecorder().calls.push_back({"CreateShader", {double(type)}});
    return GetRecorder().driver.nextName++;
}

inline GLuint GLAPIENTRY ScriptedCreateProgram()
{
    GetRecorder().calls.push_back({"CreateProgram", {}});
    return GetRecorder().driver.nextName++;
}

// Shared by the shader and the program query, each with its own map. A scripted value wins;
// otherwise both status parameters answer 1, so compiling and linking succeed by default, and the
// rest answer 0.
inline void ScriptedObjectValue(const char* entry, const std::map<GLenum, GLint>& values, GLuint object, GLenum name,
                                GLint* out)
{
    GetRecorder().calls.push_back({entry, {double(object), double(name)}});
    auto it = values.find(name);
    *out = it != values.end() ? it->second : (name == GL_COMPILE_STATUS || name == GL_LINK_STATUS ? 1 : 0);
    // An infoLog of "abc" gives 4 and an empty one gives 1, unless the length itself is scripted.
    if (name == GL_INFO_LOG_LENGTH && it == values.end())
        *out = GLint(GetRecorder().driver.infoLog.size() + 1); // with its terminating zero
}

inline void GLAPIENTRY ScriptedGetShaderiv(GLuint object, GLenum name, GLint* out)
{
    ScriptedObjectValue("GetShaderiv", GetRecorder().driver.shaderValues, object, name, out);
}

inline void GLAPIENTRY ScriptedGetProgramiv(GLuint object, GLenum name, GLint* out)
{
    ScriptedDriver& d = GetRecorder().driver;
    ScriptedObjectValue("GetProgramiv", d.programValues, object, name, out);
    // The shared helper has just written 0 for an unscripted count, so this must come after it.
    // The count then follows the list, and a loop over it stays within the indices ScriptedActive
    // can answer.
    if (name == GL_ACTIVE_UNIFORMS && d.programValues.count(name) == 0)
        *out = GLint(d.uniforms.size());
    if (name == GL_ACTIVE_ATTRIBUTES && d.programValues.count(name) == 0)
        *out = GLint(d.attributes.size());
}

inline void GLAPIENTRY ScriptedInfoLog(GLuint object, GLsizei size, GLsizei* length, GLchar* log)
{
    GetRecorder().calls.push_back({"InfoLog", {double(object)}});
    const std::string& text = GetRecorder().driver.infoLog;
    // The size includes the terminating zero: with size 4, "abcdef" is cut to "abc". The max keeps
    // a size of 0 from wrapping to a huge unsigned number.
    const size_t n = std::min(text.size(), size_t(std::max(size - 1, 0)));
    memcpy(log, text.data(), n);
    log[n] = '\0';
    if (length)
        *length = GLsizei(n);
}

inline void ScriptedActive(const std::vector<ScriptedDriver::Active>& list, GLuint index, GLsizei size, GLsizei* length,
                           GLint* count, GLenum* type, GLchar* name)
{
    // at() throws on an index past the list, so a device that asks for too many uniforms or
    // attributes fails the test instead of reading stray memory. These queries leave no entry in
    // the log.
    const ScriptedDriver::Active& active = list.at(index);
    const size_t n = std::min(active.name.size(), size_t(size - 1));
    memcpy(name, active.name.data(), n);
    name[n] = '\0';
    *length = GLsizei(n);
    *count = active.size;
    *type = active.type;
}

inline void GLAPIENTRY ScriptedGetActiveUniform(GLuint, GLuint index, GLsizei size, GLsizei* length, GLint* count,
                                                GLenum* type, GLchar* name)
{
    ScriptedActive(GetRecorder().driver.uniforms, index, size, length, count, type, name);
}

inline void GLAPIENTRY ScriptedGetActiveAttrib(GLuint, GLuint index, GLsizei size, GLsizei* length, GLint* count,
                                               GLenum* type, GLchar* name)
{
    ScriptedActive(GetRecorder().driver.attributes, index, size, length, count, type, name);
}

// Uniforms and attributes share one map, so a name used for both gets the same location. Like the
// active queries, this one is not logged.
inline GLint GLAPIENTRY ScriptedLocation(GLuint, const GLchar* name)
{
    const std::map<std::string, GLint>& locations = GetRecorder().driver.locations;
    auto it = locations.find(name);
    return it != locations.end() ? it->second : -1;
}

inline GLFunctions MakeRecordingTable()
{
    GLFunctions table;
// Gives each function in the list an entry with its own signature, made from the type of the
// table's pointer and the name array defined above.
#define KAVRI_GL_TEST_RECORD(name, ret, params) \
    table.name = \
        &GLCallRecording::RecordingEntry<decltype(table.name), &GLCallRecording::RecordedCallsOf<ScriptedDriver>, \
                                         kRecordedName_##name>::Call;
    KAVRI_GL_FUNCTIONS(KAVRI_GL_TEST_RECORD)
#undef KAVRI_GL_TEST_RECORD
    table.GetString = &ScriptedGetString;
    // The answering functions are assigned after the macro has filled the whole table; in the
    // other order the plain recording entries would overwrite them.
    table.GetIntegerv = &ScriptedGetIntegerv;
    table.GetError = &ScriptedGetError;
    table.GetInternalformativ = &ScriptedGetInternalformativ;
    table.GetTexParameteriv = &ScriptedGetTexParameteriv;
    table.IsTexture = &ScriptedIsTexture;
    table.GenTextures = &ScriptedGenNames;
    table.GenFramebuffers = &ScriptedGenNames;
    table.GenRenderbuffers = &ScriptedGenNames;
    table.GenBuffers = &ScriptedGenNames;
    table.MapBufferRange = &ScriptedMapBufferRange;
    table.MapBuffer = &ScriptedMapBuffer;
    table.CreateShader = &ScriptedCreateShader;
    table.CreateProgram = &ScriptedCreateProgram;
    table.GetShaderiv = &ScriptedGetShaderiv;
    table.GetProgramiv = &ScriptedGetProgramiv;
    table.GetShaderInfoLog = &ScriptedInfoLog;
    table.GetProgramInfoLog = &ScriptedInfoLog;
    table.GetActiveUniform = &ScriptedGetActiveUniform;
    table.GetActiveAttrib = &ScriptedGetActiveAttrib;
    table.GetUniformLocation = &ScriptedLocation;
    table.GetAttribLocation = &ScriptedLocation;
    return table;
}

using GLPixelTesting::ProgramPointer;

// Installs the recording table with a fresh log and script for the test's life, and puts back the
// table and caps it found.
class RecordingGL : public GLCallRecording::RecordedTest<ScriptedDriver>
{
public:
    RecordingGL() : m_Table(MakeRecordingTable()), m_PreviousCaps(GetGraphicsCaps())
    {
        // Read before SetGLFunctions below, or the pointer put back later would be to this
        // object's own table.
        m_Previous = &GetGLFunctions();
        // Drops the log and the script of the test before, along with anything scripted before
        // this point.
        GetRecorder() = Recorder();
        SetGLFunctions(&m_Table);
        // Extension answers remembered from another table would otherwise decide what a device on
        // this one believes it has.
        ResetGLExtensionCache();
    }
    ~RecordingGL()
    {
        // The installed table is a member of this object, so it must be withdrawn before the
        // members are destroyed; later GL calls would otherwise go through a dangling pointer.
        SetGLFunctions(m_Previous);
        ResetGLExtensionCache();
        GetGraphicsCaps() = m_PreviousCaps;
    }
    // The installed pointer refers to this very object's table. A copy would restore the table and
    // caps a second time when it is destroyed.
    RecordingGL(const RecordingGL&) = delete;
    RecordingGL& operator=(const RecordingGL&) = delete;

private:
    GLFunctions m_Table;
    const GLFunctions* m_Previous;
    GraphicsCaps m_PreviousCaps;
};

// A real OpenGL device on the software renderer, made as device selection makes it. Tests call
// SkipWithoutOpenGL first: the device exists only where EGL offers desktop OpenGL.
class RealGLDevice
{
public:
    // The caps are copied before the body runs, and so before creating the device can change them.
    RealGLDevice() : m_PreviousCaps(GetGraphicsCaps())
    {
        m_Available = IsWGLAvailable();
        // The pointer stays null both without a context and when creation fails; Available tells
        // the two apart, and KAVRI_REQUIRE_OPENGL skips the first and fails on the second.
        if (m_Available)
            m_Device = static_cast<GfxDeviceGL*>(CreateGfxDeviceGL());
    }
    ~RealGLDevice()
    {
        // The device goes first, while its function table is still installed for the calls its
        // destruction makes. After that the table is reset to null, not to an earlier one as in
        // RecordingGL.
        DestroyDevice();
        SetGLFunctions(nullptr);
        ResetGLExtensionCache();
        GetGraphicsCaps() = m_PreviousCaps;
    }
    RealGLDevice(const RealGLDevice&) = delete;
    RealGLDevice& operator=(const RealGLDevice&) = delete;

    GfxDeviceGL* Get() const { return m_Device; }
    bool Available() const { return m_Available; }
    // Destroys the device before the end of the test (to look at what its destruction did).
    void DestroyDevice()
    {
        if (m_Device != nullptr)
            KAVRI_DELETE(m_Device, kMemGfxDevice);
        // Lets a test destroy the device early: the destructor calls this again and then finds
        // nothing to delete. Get returns null from here on.
        m_Device = nullptr;
    }

private:
    bool m_Available = false;
    GfxDeviceGL* m_Device = nullptr;
    GraphicsCaps m_PreviousCaps;
};

// Skips the test with the reason when this machine has no EGL with desktop OpenGL; where it has,
// the device must have started.
#define KAVRI_REQUIRE_OPENGL(realDevice) \
    if (!(realDevice).Available()) \
        GTEST_SKIP() << "no EGL display with desktop OpenGL here (" << GetLastWGLErrorText() \
                     << "); install Mesa's EGL (scripts/setup.sh)"; \
    ASSERT_NE((realDevice).Get(), nullptr) << "EGL offers desktop OpenGL, yet the OpenGL device did not start"
}
