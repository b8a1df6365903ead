#pragma once
// Function tables for the OpenGL device's tests: a recording table that logs every call with its
// arguments and answers queries from a scripted driver, and a real device on Mesa's software
// renderer for pixel tests.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <type_traits>
#include <vector>
#include "External/WGL/WGL.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLCaps.h"
#include "Runtime/GfxDevice/opengl/GLFunctions.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

namespace GLTestTables
{
struct Call
{
    std::string name; // without the "gl" prefix
    std::vector<double> args;
    bool operator==(const Call& other) const { return name == other.name && args == other.args; }
};

inline std::ostream& operator<<(std::ostream& out, const Call& call)
{
    out << call.name << "(";
    for (size_t i = 0; i < call.args.size(); ++i)
        out << (i ? ", " : "") << call.args[i];
    return out << ")";
}

// What the scripted driver answers.
struct ScriptedDriver
{
    std::string version = "4.5 (Compatibility Profile) Scripted";
    std::string renderer = "Scripted Renderer";
    std::string vendor = "Scripted Vendor";
    std::string extensions;
    std::map<GLenum, std::vector<GLint>> integers;
    std::vector<GLenum> errors; // answered by GetError in turn, then GL_NO_ERROR
    bool isTexture = false;
    GLuint nextName = 1;
};

struct Recorder
{
    std::vector<Call> calls;
    ScriptedDriver driver;
};

inline Recorder& GetRecorder()
{
    static Recorder s_Recorder;
    return s_Recorder;
}

template<typename T> double RecordedValue(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return value != nullptr ? 1.0 : 0.0;
    else
        return double(value);
}

template<typename Pointer, const char* Name> struct RecordingEntry;
template<typename R, typename... Args, const char* Name> struct RecordingEntry<R(GLAPIENTRY*)(Args...), Name>
{
    static R GLAPIENTRY Call(Args... args)
    {
        GetRecorder().calls.push_back({Name, {RecordedValue(args)...}});
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

#define KAVRI_GL_TEST_ENTRY_NAME(name, ret, params) constexpr char kRecordedName_##name[] = #name;
KAVRI_GL_FUNCTIONS(KAVRI_GL_TEST_ENTRY_NAME)
#undef KAVRI_GL_TEST_ENTRY_NAME

// The answering entries: they record like the others, then answer from the script.
inline const GLubyte* GLAPIENTRY ScriptedGetString(GLenum name)
{
    GetRecorder().calls.push_back({"GetString", {double(name)}});
    const ScriptedDriver& d = GetRecorder().driver;
    const std::string* text = name == GL_VERSION    ? &d.version
                              : name == GL_RENDERER ? &d.renderer
                              : name == GL_VENDOR   ? &d.vendor
                                                    : &d.extensions;
    return reinterpret_cast<const GLubyte*>(text->c_str());
}

inline void GLAPIENTRY ScriptedGetIntegerv(GLenum name, GLint* values)
{
    GetRecorder().calls.push_back({"GetIntegerv", {double(name), 1.0}});
    auto it = GetRecorder().driver.integers.find(name);
    if (it != GetRecorder().driver.integers.end())
        for (size_t i = 0; i < it->second.size(); ++i)
            values[i] = it->second[i];
}

// Internal-format and texture-parameter queries answer from the same integers, by parameter.
inline void GLAPIENTRY ScriptedGetInternalformativ(GLenum target, GLenum format, GLenum name, GLsizei, GLint* values)
{
    GetRecorder().calls.push_back({"GetInternalformativ", {double(target), double(format), double(name)}});
    auto it = GetRecorder().driver.integers.find(name);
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
    const GLenum error = errors.front();
    errors.erase(errors.begin());
    return error;
}

inline GLboolean GLAPIENTRY ScriptedIsTexture(GLuint name)
{
    GetRecorder().calls.push_back({"IsTexture", {double(name)}});
    return GetRecorder().driver.isTexture ? GL_TRUE : GL_FALSE;
}

inline void GLAPIENTRY ScriptedGenNames(GLsizei count, GLuint* names)
{
    GetRecorder().calls.push_back({"GenNames", {double(count)}});
    for (GLsizei i = 0; i < count; ++i)
        names[i] = GetRecorder().driver.nextName++;
}

inline GLFunctions MakeRecordingTable()
{
    GLFunctions table;
#define KAVRI_GL_TEST_RECORD(name, ret, params) \
    table.name = &RecordingEntry<decltype(table.name), kRecordedName_##name>::Call;
    KAVRI_GL_FUNCTIONS(KAVRI_GL_TEST_RECORD)
#undef KAVRI_GL_TEST_RECORD
    table.GetString = &ScriptedGetString;
    table.GetIntegerv = &ScriptedGetIntegerv;
    table.GetError = &ScriptedGetError;
    table.GetInternalformativ = &ScriptedGetInternalformativ;
    table.GetTexParameteriv = &ScriptedGetTexParameteriv;
    table.IsTexture = &ScriptedIsTexture;
    table.GenTextures = &ScriptedGenNames;
    table.GenFramebuffers = &ScriptedGenNames;
    table.GenRenderbuffers = &ScriptedGenNames;
    return table;
}

// Installs the recording table with a fresh log and script for the test's life, and puts back the
// table and caps it found.
class RecordingGL
{
public:
    RecordingGL() : m_Table(MakeRecordingTable()), m_PreviousCaps(GetGraphicsCaps())
    {
        m_Previous = &GetGLFunctions();
        GetRecorder() = Recorder();
        SetGLFunctions(&m_Table);
        ResetGLExtensionCache();
    }
    ~RecordingGL()
    {
        SetGLFunctions(m_Previous);
        ResetGLExtensionCache();
        GetGraphicsCaps() = m_PreviousCaps;
    }
    RecordingGL(const RecordingGL&) = delete;
    RecordingGL& operator=(const RecordingGL&) = delete;

    ScriptedDriver& Driver() { return GetRecorder().driver; }
    std::vector<Call>& Calls() { return GetRecorder().calls; }
    void ClearCalls() { GetRecorder().calls.clear(); }
    // The calls of one entry, in order.
    std::vector<Call> CallsOf(const std::string& name) const
    {
        std::vector<Call> found;
        for (const Call& call : GetRecorder().calls)
            if (call.name == name)
                found.push_back(call);
        return found;
    }
    int CountOf(const std::string& name) const { return int(CallsOf(name).size()); }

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
    RealGLDevice() : m_PreviousCaps(GetGraphicsCaps())
    {
        m_Available = IsWGLAvailable();
        if (m_Available)
            m_Device = static_cast<GfxDeviceGL*>(CreateGfxDeviceGL());
    }
    ~RealGLDevice()
    {
        if (m_Device != nullptr)
            KAVRI_DELETE(m_Device, kMemGfxDevice);
        SetGLFunctions(nullptr);
        ResetGLExtensionCache();
        GetGraphicsCaps() = m_PreviousCaps;
    }
    RealGLDevice(const RealGLDevice&) = delete;
    RealGLDevice& operator=(const RealGLDevice&) = delete;

    GfxDeviceGL* Get() const { return m_Device; }
    bool Available() const { return m_Available; }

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
