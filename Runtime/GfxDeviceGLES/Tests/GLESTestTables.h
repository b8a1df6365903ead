/*
 * Builds OpenGL ES function tables whose entries log into one shared recorder, with the query
 * entries answering from the script held in that recorder. RecordingGLES ties this to a test: it
 * saves the current tables and caps, empties the recorder, installs its own tables, and puts the
 * old state back when destroyed. Construct it first and fill in the script afterwards, because
 * construction wipes log and script together.
 */
#pragma once
// Function tables for the OpenGL ES device's tests: a recording table that logs every call with
// its arguments and answers queries from a scripted driver, and a real context on Mesa's
// software renderer for pixel tests.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDeviceGLES/GLESCaps.h"
#include "Runtime/GfxDeviceGLCommon/Tests/GLCallRecording.h"
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"

namespace GLESTestTables
{
using GLCallRecording::Call;

struct ScriptedDriver : GLCallRecording::ScriptedStrings
{
    ScriptedDriver() { version = "OpenGL ES 3.0 Scripted"; }
    // Answers for GetIntegerv by query name. A name not listed here reads as 0, so a test must
    // list each limit its code depends on.
    std::map<GLenum, GLint> integers;
    GLenum framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    // Starts at 1 because GL reserves 0 for "no object".
    GLuint nextName = 1;
    // Names the lookup answers (with a recording stand-in); every other name answers null.
    std::vector<std::string> entryPoints;
};

typedef GLCallRecording::Recorder<ScriptedDriver> Recorder;
inline Recorder& GetRecorder() { return GLCallRecording::RecorderOf<ScriptedDriver>(); }

// The names become constexpr arrays because a string literal cannot be a template argument, and
// RecordingEntry takes the name as one.
#define KAVRI_GLES_TEST_NAME(name, ret, params) constexpr char kGLESRecordedName_##name[] = #name;
#define KAVRI_GLES_TEST_LEVEL_NAME(name, ret, params, es3, es2) constexpr char kGLESRecordedName_##name[] = #name;
KAVRI_GLES_CORE_FUNCTIONS(KAVRI_GLES_TEST_NAME)
KAVRI_GLES_LEVEL_FUNCTIONS(KAVRI_GLES_TEST_LEVEL_NAME)
KAVRI_GLES_EXT_FUNCTIONS(KAVRI_GLES_TEST_NAME)
#undef KAVRI_GLES_TEST_NAME
#undef KAVRI_GLES_TEST_LEVEL_NAME

inline const GLubyte* GL_APIENTRY ScriptedGetString(GLenum name)
{
    GetRecorder().calls.push_back({"GetString", {double(name)}});
    return reinterpret_cast<const GLubyte*>(GetRecorder().driver.For(name).c_str());
}

inline void GL_APIENTRY ScriptedGetIntegerv(GLenum name, GLint* value)
{
    GetRecorder().calls.push_back({"GetIntegerv", {double(name)}});
    // Writes a single value, so a query that GL answers with an array gets only its first element.
    auto it = GetRecorder().driver.integers.find(name);
    *value = it != GetRecorder().driver.integers.end() ? it->second : 0;
}

inline void GL_APIENTRY ScriptedGenNames(GLsizei count, GLuint* names)
{
    // Logged as GenNames whichever table entry was called. All four entries share the counter: on
    // a fresh script, three textures get 1 to 3 and the next buffer gets 4.
    GetRecorder().calls.push_back({"GenNames", {double(count)}});
    for (GLsizei i = 0; i < count; ++i)
        names[i] = GetRecorder().driver.nextName++;
}

inline GLenum GL_APIENTRY ScriptedCheckFramebufferStatus(GLenum target)
{
    GetRecorder().calls.push_back({"CheckFramebufferStatus", {double(target)}});
    return GetRecorder().driver.framebufferStatus;
}

// Points each entry at a recording stub first, then replaces the ones that must answer something.
// Keep that order, or the stubs would overwrite the scripted answers.
inline GLESFunctions MakeRecordingGLESTable()
{
    GLESFunctions table;
#define KAVRI_GLES_TEST_RECORD(name, ret, params) \
    table.name = \
        &GLCallRecording::RecordingEntry<decltype(table.name), &GLCallRecording::RecordedCallsOf<ScriptedDriver>, \
                                         kGLESRecordedName_##name>::Call;
// Drops the two level arguments, so the entry is filled whatever ES level it belongs to.
#define KAVRI_GLES_TEST_LEVEL_RECORD(name, ret, params, es3, es2) KAVRI_GLES_TEST_RECORD(name, ret, params)
    KAVRI_GLES_CORE_FUNCTIONS(KAVRI_GLES_TEST_RECORD)
    KAVRI_GLES_LEVEL_FUNCTIONS(KAVRI_GLES_TEST_LEVEL_RECORD)
#undef KAVRI_GLES_TEST_LEVEL_RECORD
    table.GetString = &ScriptedGetString;
    table.GetIntegerv = &ScriptedGetIntegerv;
    table.GenTextures = &ScriptedGenNames;
    table.GenFramebuffers = &ScriptedGenNames;
    table.GenRenderbuffers = &ScriptedGenNames;
    table.GenBuffers = &ScriptedGenNames;
    table.CheckFramebufferStatus = &ScriptedCheckFramebufferStatus;
    return table;
}

inline GLESExtFunctions MakeRecordingGLESExtTable()
{
    GLESExtFunctions table;
    KAVRI_GLES_EXT_FUNCTIONS(KAVRI_GLES_TEST_RECORD)
#undef KAVRI_GLES_TEST_RECORD
    return table;
}

// A lookup that answers a non-null stand-in for the names the script lists.
inline void GL_APIENTRY ScriptedStandIn() {}
inline GLESProc ScriptedLookup(const char* name)
{
    for (const std::string& listed : GetRecorder().driver.entryPoints)
        if (listed == name)
            return reinterpret_cast<GLESProc>(&ScriptedStandIn);
    return nullptr;
}

// Installs the recording tables with a fresh log and script for the test's life, and puts back
// the tables and caps it found.
class RecordingGLES : public GLCallRecording::RecordedTest<ScriptedDriver>
{
public:
    RecordingGLES()
        : m_Table(MakeRecordingGLESTable()), m_ExtTable(MakeRecordingGLESExtTable()), m_PreviousCaps(GetGraphicsCaps()),
          m_PreviousCapsGLES(GetGraphicsCapsGLES())
    {
        m_Previous = &GetGLESFunctions();
        m_PreviousExt = &GetGLESExtFunctions();
        // Clears what an earlier test left behind, including scripted integers and the name
        // counter.
        GetRecorder() = Recorder();
        SetGLESFunctions(&m_Table);
        SetGLESExtFunctions(&m_ExtTable);
    }
    ~RecordingGLES()
    {
        // Must happen here, while m_Table and m_ExtTable still exist, since the installed
        // addresses are those of these members.
        SetGLESFunctions(m_Previous);
        SetGLESExtFunctions(m_PreviousExt);
        GetGraphicsCaps() = m_PreviousCaps;
        GetGraphicsCapsGLES() = m_PreviousCapsGLES;
    }
    // A copy would restore the previous tables a second time, and the installed addresses would
    // still be those of the first object.
    RecordingGLES(const RecordingGLES&) = delete;
    RecordingGLES& operator=(const RecordingGLES&) = delete;

    GLESFunctions& Table() { return m_Table; }

private:
    GLESFunctions m_Table;
    GLESExtFunctions m_ExtTable;
    GraphicsCaps m_PreviousCaps;
    GraphicsCapsGLES m_PreviousCapsGLES;
    GLESFunctions* m_Previous;
    GLESExtFunctions* m_PreviousExt;
};
} // namespace GLESTestTables
