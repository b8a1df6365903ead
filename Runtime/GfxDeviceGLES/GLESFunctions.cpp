/*
 * Holds the two process-wide function tables behind every ES call and fills such tables by name
 * through a caller's lookup. The getters answer the installed table, or a static all-null one when
 * none is installed, so the reference is valid even before setup. A table is filled core first,
 * then per level, because the core fill resets the whole struct; the extension table is filled
 * independently.
 */
#include "Runtime/GfxDeviceGLES/GLESFunctions.h"
#include <cstdio>

namespace
{
GLESFunctions s_EmptyGLESFunctions;
GLESExtFunctions s_EmptyGLESExtFunctions;
GLESFunctions* s_CurrentGLESFunctions = nullptr;
GLESExtFunctions* s_CurrentGLESExtFunctions = nullptr;

// An empty name means the level has no such function: the entry becomes null and lookup is not
// called.
template<typename Pointer> void LookUpGLESEntry(Pointer& entry, GLESProcLookup lookup, const char* name)
{
    entry = name[0] != '\0' ? reinterpret_cast<Pointer>(lookup(name)) : nullptr;
}
}

GLESFunctions& GetGLESFunctions() { return s_CurrentGLESFunctions ? *s_CurrentGLESFunctions : s_EmptyGLESFunctions; }
GLESExtFunctions& GetGLESExtFunctions()
{
    return s_CurrentGLESExtFunctions ? *s_CurrentGLESExtFunctions : s_EmptyGLESExtFunctions;
}
void SetGLESFunctions(GLESFunctions* table) { s_CurrentGLESFunctions = table; }
void SetGLESExtFunctions(GLESExtFunctions* table) { s_CurrentGLESExtFunctions = table; }

int FillGLESCoreFunctions(GLESFunctions& table, GLESProcLookup lookup)
{
    table = GLESFunctions();
    int missing = 0;
// Each expansion adds 1 to missing when its entry stayed null, so 0 means the core set is
// complete.
#define KAVRI_GLES_FILL_CORE(name, ret, params) \
    LookUpGLESEntry(table.name, lookup, "gl" #name); \
    missing += table.name == nullptr;
    KAVRI_GLES_CORE_FUNCTIONS(KAVRI_GLES_FILL_CORE)
#undef KAVRI_GLES_FILL_CORE
    return missing;
}

// Run it after FillGLESCoreFunctions, whose reset would wipe these entries. It overwrites each
// level entry, so calling it again with another level leaves nothing of the first.
void FillGLESLevelFunctions(GLESFunctions& table, int level, GLESProcLookup lookup)
{
#define KAVRI_GLES_FILL_LEVEL(name, ret, params, es3, es2) LookUpGLESEntry(table.name, lookup, level >= 3 ? es3 : es2);
    KAVRI_GLES_LEVEL_FUNCTIONS(KAVRI_GLES_FILL_LEVEL)
#undef KAVRI_GLES_FILL_LEVEL
    if (level < 3 && table.DrawBuffers == nullptr)
        LookUpGLESEntry(table.DrawBuffers, lookup, "glDrawBuffers");
}

void FillGLESExtFunctions(GLESExtFunctions& table, GLESProcLookup lookup)
{
    table = GLESExtFunctions();
    LookUpGLESEntry(table.PushGroupMarker, lookup, "glPushGroupMarkerEXT");
    LookUpGLESEntry(table.PopGroupMarker, lookup, "glPopGroupMarkerEXT");
    LookUpGLESEntry(table.LabelObject, lookup, "glLabelObjectEXT");
    LookUpGLESEntry(table.GetObjectLabel, lookup, "glGetObjectLabelEXT");
    LookUpGLESEntry(table.AlphaFuncQCOM, lookup, "glAlphaFuncQCOM");
    LookUpGLESEntry(table.DebugMessageControl, lookup, "glDebugMessageControlKHR");
    LookUpGLESEntry(table.DebugMessageCallback, lookup, "glDebugMessageCallbackKHR");
    // Both must be missing before the fallback, so a half-present suffixed pair is never mixed
    // with unsuffixed entries.
    if (table.DebugMessageControl == nullptr && table.DebugMessageCallback == nullptr)
    {
        LookUpGLESEntry(table.DebugMessageControl, lookup, "glDebugMessageControl");
        LookUpGLESEntry(table.DebugMessageCallback, lookup, "glDebugMessageCallback");
    }
    LookUpGLESEntry(table.QueryCounter, lookup, "glQueryCounterEXT");
    if (table.QueryCounter == nullptr)
        LookUpGLESEntry(table.QueryCounter, lookup, "glQueryCounterNV");
    LookUpGLESEntry(table.GetQueryObjectui64v, lookup, "glGetQueryObjectui64vEXT");
    if (table.GetQueryObjectui64v == nullptr)
        LookUpGLESEntry(table.GetQueryObjectui64v, lookup, "glGetQueryObjectui64vNV");
}

void ListMissingGLESCoreFunctions(const GLESFunctions& table, char* out, int outSize)
{
    int used = 0;
    if (outSize > 0)
        out[0] = '\0';
// snprintf answers the length it wanted, so after a cut used reaches outSize and the rest is
// skipped. With outSize 12 and Clear and Finish missing, used goes 7, then 16, and out holds
// "glClear glF".
#define KAVRI_GLES_LIST_MISSING(name, ret, params) \
    if (table.name == nullptr && used < outSize) \
        used += snprintf(out + used, size_t(outSize - used), "%sgl%s", used ? " " : "", #name);
    KAVRI_GLES_CORE_FUNCTIONS(KAVRI_GLES_LIST_MISSING)
#undef KAVRI_GLES_LIST_MISSING
}
