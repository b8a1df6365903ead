/*
 * Fills, reports on and hands out the table of OpenGL function pointers. Every step expands the
 * same macro list, so names, stubs, loading and reporting stay in line with the struct. An entry
 * the loader cannot find gets a stub of the right signature, which lets callers call it without a
 * null check.
 */
#include "Runtime/GfxDeviceOpenGL/GLFunctions.h"
#include <cstdio>
#include <cstring>
#include <type_traits>
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
#define KAVRI_GL_ENTRY_NAME(name, ret, params) constexpr char kGLEntryName_##name[] = "gl" #name;
KAVRI_GL_FUNCTIONS(KAVRI_GL_ENTRY_NAME)
#undef KAVRI_GL_ENTRY_NAME

// What a missing entry point does when it is called anyway: says so once and answers zero.
template<typename Pointer, const char* Name> struct MissingGLEntry;
// The name is a template argument too, so entries with equal signatures still get their own
// function, flag and message.
template<typename R, typename... Args, const char* Name> struct MissingGLEntry<R(GLAPIENTRY*)(Args...), Name>
{
    static R GLAPIENTRY Call(Args...)
    {
        static bool s_Reported = false;
        if (!s_Reported)
        {
            s_Reported = true;
            printf_console("GL: the driver lacks %s; the call does nothing\n", Name);
        }
        if constexpr (!std::is_void_v<R>)
            return R{};
    }
};

GLFunctions MakeMissingTable()
{
    GLFunctions table;
#define KAVRI_GL_MISSING(name, ret, params) \
    table.name = &MissingGLEntry<decltype(table.name), kGLEntryName_##name>::Call;
    KAVRI_GL_FUNCTIONS(KAVRI_GL_MISSING)
#undef KAVRI_GL_MISSING
    return table;
}

const GLFunctions& MissingTable()
{
    static const GLFunctions s_Table = MakeMissingTable();
    return s_Table;
}

const GLFunctions* s_Current = nullptr;

GLProc LoadEntry(GLProcLoader loader, const char* name)
{
    if (GLProc proc = loader(name))
        return proc;
    char alternative[96];
    // For GenBuffers the loader is asked for glGenBuffers, then glGenBuffersEXT, then
    // glGenBuffersARB; the first hit wins.
    for (const char* suffix : {"EXT", "ARB"})
    {
        snprintf(alternative, sizeof(alternative), "%s%s", name, suffix);
        if (GLProc proc = loader(alternative))
            return proc;
    }
    return nullptr;
}
}

int LoadGLFunctions(GLFunctions& table, GLProcLoader loader)
{
    const GLFunctions& missing = MissingTable();
    int missingCount = 0;
#define KAVRI_GL_LOAD(name, ret, params) \
    if (GLProc proc = LoadEntry(loader, kGLEntryName_##name)) \
        table.name = reinterpret_cast<decltype(table.name)>(proc); \
    else \
    { \
        table.name = missing.name; \
        ++missingCount; \
    }
    KAVRI_GL_FUNCTIONS(KAVRI_GL_LOAD)
#undef KAVRI_GL_LOAD
    return missingCount;
}

void ListMissingGLFunctions(const GLFunctions& table, char* out, int outSize)
{
    const GLFunctions& missing = MissingTable();
    int used = 0;
    if (outSize > 0)
        out[0] = '\0';
// snprintf returns the untruncated length, so used can pass outSize; the test then stops further
// writes. With outSize 16, "glEnable" makes used 8, " glDisable" makes it 18, and the buffer keeps
// "glEnable glDisa".
#define KAVRI_GL_LIST_MISSING(name, ret, params) \
    if ((table.name == nullptr || table.name == missing.name) && used < outSize) \
        used += snprintf(out + used, size_t(outSize - used), "%s%s", used ? " " : "", kGLEntryName_##name);
    KAVRI_GL_FUNCTIONS(KAVRI_GL_LIST_MISSING)
#undef KAVRI_GL_LIST_MISSING
}

const GLFunctions& GetGLFunctions() { return s_Current ? *s_Current : MissingTable(); }

void SetGLFunctions(const GLFunctions* table) { s_Current = table; }
