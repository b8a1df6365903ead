// The function tables by API level and the filter that drops redundant calls.
#include <gtest/gtest.h>
#include "Runtime/GfxDeviceGLES/GLESCallFilter.h"
#include "Runtime/GfxDeviceGLES/Tests/GLESTestTables.h"

using GLESTestTables::RecordingGLES;

// Runs the table-filling functions and the redundant-call filter against a recording driver whose
// exported names each test scripts. The table tests hand over a lookup that answers from that list
// and then check which pointers stayed null. The filter tests call through the recorder's own
// table and count the calls that got past the filter. The recorder has to exist, with its list
// set, before a table is filled, and what the filter remembers carries over from one call to the
// next within a test.
TEST(GLESFunctionTables, TheLevelEntriesComeFromTheNamesOfTheirLevel)
{
    struct Case
    {
        int level;
        std::vector<std::string> exported;
        bool mapBuffer, drawBuffers, vertexArrays, invalidate;
    };
    // The first two rows share three exports, yet level 3 leaves MapBuffer null despite
    // glMapBufferOES, and level 2 leaves BindVertexArray null despite glBindVertexArray. The last
    // row offers names that level 2 does not accept, so all four pointers stay null.
    const Case cases[] = {
        {3,
         {"glMapBufferOES", "glDrawBuffers", "glBindVertexArray", "glInvalidateFramebuffer"},
         false,
         true,
         true,
         true},
        {2,
         {"glMapBufferOES", "glDrawBuffers", "glBindVertexArray", "glDiscardFramebufferEXT"},
         true,
         true,
         false,
         true},
        {2, {"glMapBuffer", "glInvalidateFramebuffer"}, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        RecordingGLES recording;
        recording.Driver().entryPoints = c.exported;
        GLESFunctions table;
        FillGLESLevelFunctions(table, c.level, &GLESTestTables::ScriptedLookup);
        EXPECT_EQ(table.MapBuffer != nullptr, c.mapBuffer) << c.level;
        EXPECT_EQ(table.DrawBuffers != nullptr, c.drawBuffers) << c.level;
        EXPECT_EQ(table.BindVertexArray != nullptr, c.vertexArrays) << c.level;
        EXPECT_EQ(table.InvalidateFramebuffer != nullptr, c.invalidate) << c.level;
    }
}

TEST(GLESFunctionTables, TheDebugPairFallsBackOnlyWhenBothSuffixedNamesAreMissing)
{
    struct Case
    {
        std::vector<std::string> exported;
        bool control, callback;
    };
    // In the middle row the KHR control name is found, so the plain callback name is not used and
    // the callback stays null. The plain names count when neither KHR name is exported, as in the
    // first row.
    const Case cases[] = {
        {{"glDebugMessageControl", "glDebugMessageCallback"}, true, true},
        {{"glDebugMessageControlKHR", "glDebugMessageCallback"}, true, false},
        {{"glQueryCounterNV"}, false, false},
    };
    for (const Case& c : cases)
    {
        RecordingGLES recording;
        recording.Driver().entryPoints = c.exported;
        GLESExtFunctions ext;
        FillGLESExtFunctions(ext, &GLESTestTables::ScriptedLookup);
        EXPECT_EQ(ext.DebugMessageControl != nullptr, c.control);
        EXPECT_EQ(ext.DebugMessageCallback != nullptr, c.callback);
    }
    RecordingGLES recording;
    recording.Driver().entryPoints = {"glQueryCounterNV"};
    GLESExtFunctions ext;
    FillGLESExtFunctions(ext, &GLESTestTables::ScriptedLookup);
    EXPECT_NE(ext.QueryCounter, nullptr);
    EXPECT_EQ(ext.FramebufferTexture2DMultisample, nullptr); // left to the multisampling detection
}

TEST(GLESFunctionTables, MissingCoreEntriesAreCountedAndNamed)
{
    RecordingGLES recording;
    recording.Driver().entryPoints = {"glClear"};
    GLESFunctions table;
    // One core name is exported and 93 are missing, so the core table holds 94 entries. Adding or
    // removing a core entry changes this number.
    EXPECT_EQ(FillGLESCoreFunctions(table, &GLESTestTables::ScriptedLookup), 93);
    char names[4096];
    ListMissingGLESCoreFunctions(table, names, sizeof(names));
    EXPECT_NE(std::string(names).find("glActiveTexture"), std::string::npos);
    // The trailing space keeps longer names such as glClearColor, which are rightly listed as
    // missing, from matching.
    EXPECT_EQ(std::string(names).find("glClear "), std::string::npos);
}

namespace
{
// The filter over a recording table, with four attributes and a transform word to dirty.
struct FilteredGLES
{
    RecordingGLES recording;
    uint32_t dirty = 0;
    // The filter replaces entries in the recorder's table, so gl() gives the filtered calls. It
    // keeps the address of dirty and writes to it on later calls, so dirty has to outlive their
    // use.
    FilteredGLES() { InstallGLESCallFilter(recording.Table(), 4, &dirty); }
    GLESFunctions& gl() { return recording.Table(); }
};
}

TEST(GLESCallFilter, RepeatedBuffersAttributesAndEnablesReachTheDriverOnce)
{
    FilteredGLES f;
    f.gl().BindBuffer(GL_ARRAY_BUFFER, 5);
    f.gl().BindBuffer(GL_ARRAY_BUFFER, 5);
    EXPECT_EQ(f.recording.CountOf("BindBuffer"), 1);
    EXPECT_EQ(f.dirty, 7u);
    // Binding 0 always reaches the driver.
    f.gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    f.gl().BindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(f.recording.CountOf("BindBuffer"), 3);
    // Targets without a slot of their own share the array-buffer slot.
    f.gl().BindBuffer(GL_ARRAY_BUFFER, 9);
    f.gl().BindBuffer(kGLES_COPY_READ_BUFFER, 9);
    // The element-array target has its own slot, so this bind goes through, while the copy-read
    // bind above found 9 already in the shared slot. Two more calls take the count from 3 to 5.
    f.gl().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 9);
    EXPECT_EQ(f.recording.CountOf("BindBuffer"), 5);
    EXPECT_EQ(GetGLESFilteredBufferBinding(kGLES_COPY_READ_BUFFER), 9u);

    f.gl().VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    f.gl().VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    // The stride differs from the remembered 12, so this call goes through; one changed argument
    // is enough.
    f.gl().VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 16, nullptr);
    EXPECT_EQ(f.recording.CountOf("VertexAttribPointer"), 2);

    f.gl().EnableVertexAttribArray(2);
    f.gl().EnableVertexAttribArray(2);
    f.gl().DisableVertexAttribArray(2);
    f.gl().DisableVertexAttribArray(2);
    // Attribute 3 was never enabled, and the filter starts with attributes taken as disabled, so
    // this call is dropped.
    f.gl().DisableVertexAttribArray(3);
    EXPECT_EQ(f.recording.CountOf("EnableVertexAttribArray"), 1);
    EXPECT_EQ(f.recording.CountOf("DisableVertexAttribArray"), 1);
}

TEST(GLESCallFilter, DeletingABufferOrBindingAVertexArrayForgetsWhatUsedIt)
{
    FilteredGLES f;
    f.gl().BindBuffer(GL_ARRAY_BUFFER, 4);
    f.gl().VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    const GLuint deleted = 4;
    f.gl().DeleteBuffers(1, &deleted);
    // The arguments match the earlier call, but deleting buffer 4 made the filter forget the
    // pointer that read from it, so the call is sent again.
    f.gl().VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    EXPECT_EQ(f.recording.CountOf("VertexAttribPointer"), 2);
    // The bound slots stay as they were after a deletion.
    f.gl().BindBuffer(GL_ARRAY_BUFFER, 4);
    EXPECT_EQ(f.recording.CountOf("BindBuffer"), 1);

    // A vertex array carries its own attribute state, so after this bind the same buffer and
    // pointer calls both reach the driver once more.
    f.gl().BindVertexArray(1);
    f.gl().BindBuffer(GL_ARRAY_BUFFER, 4);
    f.gl().VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    EXPECT_EQ(f.recording.CountOf("BindBuffer"), 2);
    EXPECT_EQ(f.recording.CountOf("VertexAttribPointer"), 3);

    ResetGLESCallFilter();
    f.gl().BindBuffer(GL_ARRAY_BUFFER, 4);
    EXPECT_EQ(f.recording.CountOf("BindBuffer"), 3);
}
