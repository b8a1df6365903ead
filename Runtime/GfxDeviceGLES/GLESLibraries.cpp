/*
 * Opens the EGL and ES libraries, resolves their entry points into one table, and owns the single
 * EGL display, configuration, context and surface of the process. LoadGLESLibraries must succeed
 * first; GetGLESProcAddress and the EGL calls of the context functions then read the table it
 * filled. InitializeEGLContext takes a context from the window hooks when they offer one and
 * otherwise builds one on an offscreen pbuffer. MakeEGLContextCurrent replaces a lost context
 * through RecreateEGLContext, and CheckEGLContext reports that replacement once. All state is in
 * unguarded statics, so callers must serialise their calls.
 */
#include "Runtime/GfxDeviceGLES/GLESLibraries.h"
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstring>
#include <dlfcn.h>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Platform/PlayerQuitting.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
// The names the loader looks up, in four families: EGL 1.4 without eglGetProcAddress, ES 2.0,
// GL_OES_mapbuffer, and what ES 3.0 adds.
constexpr const char* kGLESEntryPointNames[] = {
    // EGL 1.4
    "eglGetError", "eglGetDisplay", "eglInitialize", "eglTerminate", "eglQueryString", "eglGetConfigs",
    "eglChooseConfig", "eglGetConfigAttrib", "eglCreateWindowSurface", "eglCreatePbufferSurface",
    "eglCreatePixmapSurface", "eglDestroySurface", "eglQuerySurface", "eglBindAPI", "eglQueryAPI", "eglWaitClient",
    "eglReleaseThread", "eglCreatePbufferFromClientBuffer", "eglSurfaceAttrib", "eglBindTexImage", "eglReleaseTexImage",
    "eglSwapInterval", "eglCreateContext", "eglDestroyContext", "eglMakeCurrent", "eglGetCurrentContext",
    "eglGetCurrentSurface", "eglGetCurrentDisplay", "eglQueryContext", "eglWaitGL", "eglWaitNative", "eglSwapBuffers",
    "eglCopyBuffers",
    // ES 2.0
    "glActiveTexture", "glAttachShader", "glBindAttribLocation", "glBindBuffer", "glBindFramebuffer",
    "glBindRenderbuffer", "glBindTexture", "glBlendColor", "glBlendEquation", "glBlendEquationSeparate", "glBlendFunc",
    "glBlendFuncSeparate", "glBufferData", "glBufferSubData", "glCheckFramebufferStatus", "glClear", "glClearColor",
    "glClearDepthf", "glClearStencil", "glColorMask", "glCompileShader", "glCompressedTexImage2D",
    "glCompressedTexSubImage2D", "glCopyTexImage2D", "glCopyTexSubImage2D", "glCreateProgram", "glCreateShader",
    "glCullFace", "glDeleteBuffers", "glDeleteFramebuffers", "glDeleteProgram", "glDeleteRenderbuffers",
    "glDeleteShader", "glDeleteTextures", "glDepthFunc", "glDepthMask", "glDepthRangef", "glDetachShader", "glDisable",
    "glDisableVertexAttribArray", "glDrawArrays", "glDrawElements", "glEnable", "glEnableVertexAttribArray", "glFinish",
    "glFlush", "glFramebufferRenderbuffer", "glFramebufferTexture2D", "glFrontFace", "glGenBuffers", "glGenerateMipmap",
    "glGenFramebuffers", "glGenRenderbuffers", "glGenTextures", "glGetActiveAttrib", "glGetActiveUniform",
    "glGetAttachedShaders", "glGetAttribLocation", "glGetBooleanv", "glGetBufferParameteriv", "glGetError",
    "glGetFloatv", "glGetFramebufferAttachmentParameteriv", "glGetIntegerv", "glGetProgramiv", "glGetProgramInfoLog",
    "glGetRenderbufferParameteriv", "glGetShaderiv", "glGetShaderInfoLog", "glGetShaderPrecisionFormat",
    "glGetShaderSource", "glGetString", "glGetTexParameterfv", "glGetTexParameteriv", "glGetUniformfv",
    "glGetUniformiv", "glGetUniformLocation", "glGetVertexAttribfv", "glGetVertexAttribiv", "glGetVertexAttribPointerv",
    "glHint", "glIsBuffer", "glIsEnabled", "glIsFramebuffer", "glIsProgram", "glIsRenderbuffer", "glIsShader",
    "glIsTexture", "glLineWidth", "glLinkProgram", "glPixelStorei", "glPolygonOffset", "glReadPixels",
    "glReleaseShaderCompiler", "glRenderbufferStorage", "glSampleCoverage", "glScissor", "glShaderBinary",
    "glShaderSource", "glStencilFunc", "glStencilFuncSeparate", "glStencilMask", "glStencilMaskSeparate", "glStencilOp",
    "glStencilOpSeparate", "glTexImage2D", "glTexParameterf", "glTexParameterfv", "glTexParameteri", "glTexParameteriv",
    "glTexSubImage2D", "glUniform1f", "glUniform1fv", "glUniform1i", "glUniform1iv", "glUniform2f", "glUniform2fv",
    "glUniform2i", "glUniform2iv", "glUniform3f", "glUniform3fv", "glUniform3i", "glUniform3iv", "glUniform4f",
    "glUniform4fv", "glUniform4i", "glUniform4iv", "glUniformMatrix2fv", "glUniformMatrix3fv", "glUniformMatrix4fv",
    "glUseProgram", "glValidateProgram", "glVertexAttrib1f", "glVertexAttrib1fv", "glVertexAttrib2f",
    "glVertexAttrib2fv", "glVertexAttrib3f", "glVertexAttrib3fv", "glVertexAttrib4f", "glVertexAttrib4fv",
    "glVertexAttribPointer", "glViewport",
    // GL_OES_mapbuffer
    "glMapBufferOES", "glUnmapBufferOES", "glGetBufferPointervOES",
    // ES 3.0
    "glReadBuffer", "glDrawRangeElements", "glTexImage3D", "glTexSubImage3D", "glCopyTexSubImage3D",
    "glCompressedTexImage3D", "glCompressedTexSubImage3D", "glGenQueries", "glDeleteQueries", "glIsQuery",
    "glBeginQuery", "glEndQuery", "glGetQueryiv", "glGetQueryObjectuiv", "glUnmapBuffer", "glGetBufferPointerv",
    "glDrawBuffers", "glUniformMatrix2x3fv", "glUniformMatrix3x2fv", "glUniformMatrix2x4fv", "glUniformMatrix4x2fv",
    "glUniformMatrix3x4fv", "glUniformMatrix4x3fv", "glBlitFramebuffer", "glRenderbufferStorageMultisample",
    "glFramebufferTextureLayer", "glMapBufferRange", "glFlushMappedBufferRange", "glBindVertexArray",
    "glDeleteVertexArrays", "glGenVertexArrays", "glIsVertexArray", "glGetIntegeri_v", "glBeginTransformFeedback",
    "glEndTransformFeedback", "glBindBufferRange", "glBindBufferBase", "glTransformFeedbackVaryings",
    "glGetTransformFeedbackVarying", "glVertexAttribIPointer", "glGetVertexAttribIiv", "glGetVertexAttribIuiv",
    "glVertexAttribI4i", "glVertexAttribI4ui", "glVertexAttribI4iv", "glVertexAttribI4uiv", "glGetUniformuiv",
    "glGetFragDataLocation", "glUniform1ui", "glUniform2ui", "glUniform3ui", "glUniform4ui", "glUniform1uiv",
    "glUniform2uiv", "glUniform3uiv", "glUniform4uiv", "glClearBufferiv", "glClearBufferuiv", "glClearBufferfv",
    "glClearBufferfi", "glGetStringi", "glCopyBufferSubData", "glGetUniformIndices", "glGetActiveUniformsiv",
    "glGetUniformBlockIndex", "glGetActiveUniformBlockiv", "glGetActiveUniformBlockName", "glUniformBlockBinding",
    "glDrawArraysInstanced", "glDrawElementsInstanced", "glFenceSync", "glIsSync", "glDeleteSync", "glClientWaitSync",
    "glWaitSync", "glGetInteger64v", "glGetSynciv", "glGetInteger64i_v", "glGetBufferParameteri64v", "glGenSamplers",
    "glDeleteSamplers", "glIsSampler", "glBindSampler", "glSamplerParameteri", "glSamplerParameteriv",
    "glSamplerParameterf", "glSamplerParameterfv", "glGetSamplerParameteriv", "glGetSamplerParameterfv",
    "glVertexAttribDivisor", "glBindTransformFeedback", "glDeleteTransformFeedbacks", "glGenTransformFeedbacks",
    "glIsTransformFeedback", "glPauseTransformFeedback", "glResumeTransformFeedback", "glGetProgramBinary",
    "glProgramBinary", "glProgramParameteri", "glInvalidateFramebuffer", "glInvalidateSubFramebuffer", "glTexStorage2D",
    "glTexStorage3D", "glGetInternalformativ"};
constexpr int kGLESEntryPointCount = int(sizeof(kGLESEntryPointNames) / sizeof(kGLESEntryPointNames[0]));
// The sum is 282. Adjacent string literals join when a comma between them is lost, which would
// drop the count to 281 and stop the build here; adding a name means raising its family's number.
static_assert(kGLESEntryPointCount == 33 + 142 + 3 + 104, "the four families of names");

constexpr const char kGLESLibrarySoname[] = "libGLESv2.so.2";
constexpr const char kEGLLibrarySoname[] = "libEGL.so.1";

// RTLD_NOW resolves the library's undefined symbols at once, so an unusable library fails here and
// not at a later call. RTLD_LOCAL keeps its symbols out of the scope used to resolve libraries
// loaded afterwards.
void* OpenWithDlopen(const char* soname) { return dlopen(soname, RTLD_NOW | RTLD_LOCAL); }
void* SymbolWithDlsym(void* library, const char* name) { return dlsym(library, name); }

const GLESLibraryOpener s_DefaultOpener = {&OpenWithDlopen, &SymbolWithDlsym};
// Never null: SetGLESLibraryOpener puts the default back when given null, so the loader calls
// through it untested.
const GLESLibraryOpener* s_Opener = &s_DefaultOpener;

// Loaded once per LoadGLESLibraries; the libraries are never closed.
void* s_GLESLibrary = nullptr;
void* s_EGLLibrary = nullptr;
// Slot i belongs to kGLESEntryPointNames[i]; null means neither library exports that name.
void* s_EntryPoints[kGLESEntryPointCount] = {};
// Kept apart from the table because the name list leaves eglGetProcAddress out. It is null until a
// load succeeds, and stays null if the EGL library does not export it.
__eglMustCastToProperFunctionPointerType (*s_EGLGetProcAddress)(const char*) = nullptr;

// The size for the next pbuffer, at least 1 by 1. A surface that already exists keeps the size it
// was made with.
int s_SurfaceWidth = 256;
int s_SurfaceHeight = 256;

// The one current set of handles. s_OnWindow tells who releases them: the window hooks when true,
// ShutdownEGLContext itself when false.
EGLDisplay s_Display = EGL_NO_DISPLAY;
EGLConfig s_Config = nullptr;
EGLContext s_Context = EGL_NO_CONTEXT;
EGLSurface s_Surface = EGL_NO_SURFACE;

// A linear search with string compares over all 282 names, fit for setup but not for per-draw use.
// Answers -1 for an unlisted name.
int FindEntryPointIndex(const char* name)
{
    for (int i = 0; i < kGLESEntryPointCount; ++i)
        if (strcmp(kGLESEntryPointNames[i], name) == 0)
            return i;
    return -1;
}

// The EGL entry point of a listed name, typed as the caller's pointer.
template<typename Function> Function EGLEntry(const char* name)
{
    const int index = FindEntryPointIndex(name);
    return index >= 0 ? reinterpret_cast<Function>(s_EntryPoints[index]) : nullptr;
}

// Typed copies of the EGL entries, read from s_EntryPoints when an object is constructed. Build
// one where it is needed, after loading: an object made before a load keeps the old pointers. A
// member is null when its entry was not found, so each use tests it first or relies on an earlier
// test.
struct EGLCalls
{
    EGLDisplay(EGLAPIENTRY* getDisplay)(EGLNativeDisplayType) = EGLEntry<decltype(getDisplay)>("eglGetDisplay");
    EGLBoolean(EGLAPIENTRY* initialize)(EGLDisplay, EGLint*, EGLint*) = EGLEntry<decltype(initialize)>("eglInitialize");
    EGLBoolean(EGLAPIENTRY* chooseConfig)(EGLDisplay, const EGLint*, EGLConfig*, EGLint,
                                          EGLint*) = EGLEntry<decltype(chooseConfig)>("eglChooseConfig");
    EGLSurface(EGLAPIENTRY* createPbufferSurface)(EGLDisplay, EGLConfig, const EGLint*) =
        EGLEntry<decltype(createPbufferSurface)>("eglCreatePbufferSurface");
    EGLBoolean(EGLAPIENTRY* destroySurface)(EGLDisplay,
                                            EGLSurface) = EGLEntry<decltype(destroySurface)>("eglDestroySurface");
    EGLBoolean(EGLAPIENTRY* bindAPI)(EGLenum) = EGLEntry<decltype(bindAPI)>("eglBindAPI");
    EGLContext(EGLAPIENTRY* createContext)(EGLDisplay, EGLConfig, EGLContext,
                                           const EGLint*) = EGLEntry<decltype(createContext)>("eglCreateContext");
    EGLBoolean(EGLAPIENTRY* destroyContext)(EGLDisplay,
                                            EGLContext) = EGLEntry<decltype(destroyContext)>("eglDestroyContext");
    EGLBoolean(EGLAPIENTRY* makeCurrent)(EGLDisplay, EGLSurface, EGLSurface,
                                         EGLContext) = EGLEntry<decltype(makeCurrent)>("eglMakeCurrent");
    EGLBoolean(EGLAPIENTRY* swapBuffers)(EGLDisplay, EGLSurface) = EGLEntry<decltype(swapBuffers)>("eglSwapBuffers");
    EGLBoolean(EGLAPIENTRY* swapInterval)(EGLDisplay, EGLint) = EGLEntry<decltype(swapInterval)>("eglSwapInterval");
    EGLint(EGLAPIENTRY* getError)() = EGLEntry<decltype(getError)>("eglGetError");
};

// Mesa's surfaceless platform needs no display server; otherwise the default display.
EGLDisplay OpenEGLDisplay(const EGLCalls& egl)
{
    // eglGetPlatformDisplayEXT is an extension function and is not in the name list, so it is
    // asked for through eglGetProcAddress. A missing function or a refused platform both fall
    // through to the default display.
    if (s_EGLGetProcAddress)
    {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(s_EGLGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay)
        {
            EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (display != EGL_NO_DISPLAY)
                return display;
        }
    }
    return egl.getDisplay ? egl.getDisplay(EGL_DEFAULT_DISPLAY) : EGL_NO_DISPLAY;
}

// The attribute list of the configuration; without the native-renderable pair when asked, with
// the sample count given (0 or 1: none).
int BuildConfigAttributes(EGLint (&attributes)[24], int level, bool withNativeRenderable, int samples)
{
    // The full list is 9 pairs and the terminator, 19 of the 24 slots; without the
    // native-renderable pair it is 17. Three more pairs would overflow the array.
    int count = 0;
    const auto add = [&](EGLint name, EGLint value) {
        attributes[count++] = name;
        attributes[count++] = value;
    };
    add(EGL_LEVEL, 0);
    add(EGL_SURFACE_TYPE, EGL_PBUFFER_BIT);
    // Any level other than 2 asks for an ES 3 configuration.
    add(EGL_RENDERABLE_TYPE, level == 2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES3_BIT_KHR);
    if (withNativeRenderable)
        add(EGL_NATIVE_RENDERABLE, EGL_FALSE);
    add(EGL_DEPTH_SIZE, 16);
    add(EGL_ALPHA_SIZE, 1);
    add(EGL_STENCIL_SIZE, 1);
    // The two sample attributes must agree: samples 4 gives 1 buffer with 4 samples, while 0 or 1
    // gives 0 and 0.
    add(EGL_SAMPLE_BUFFERS, samples > 1 ? 1 : 0);
    add(EGL_SAMPLES, samples > 1 ? samples : 0);
    // EGL reads the pairs up to EGL_NONE, so it has to stay last.
    attributes[count++] = EGL_NONE;
    return count;
}

// Always answers false, so that a failing step can log and return in one statement.
bool ReportEGLFailure(const char* call)
{
    printf_console("GLES30: %s failed\n", call);
    return false;
}
}

const GLESLibraryOpener& GetDefaultGLESLibraryOpener() { return s_DefaultOpener; }

// The opener is kept by pointer and must outlive its use. Install it before LoadGLESLibraries:
// GetGLESProcAddress later hands the library handle to the current opener, which has to be the one
// that produced it.
void SetGLESLibraryOpener(const GLESLibraryOpener* opener) { s_Opener = opener ? opener : &s_DefaultOpener; }

bool LoadGLESLibraries()
{
    // Everything is cleared first and the two handles are stored only at the end, so after a
    // failed load AreGLESLibrariesLoaded answers false even if an earlier load had succeeded.
    s_GLESLibrary = nullptr;
    s_EGLLibrary = nullptr;
    s_EGLGetProcAddress = nullptr;
    memset(s_EntryPoints, 0, sizeof(s_EntryPoints));

    void* gles = s_Opener->open(kGLESLibrarySoname);
    if (!gles)
    {
        printf_console("Can't find %s\n", kGLESLibrarySoname);
        return false;
    }
    void* egl = s_Opener->open(kEGLLibrarySoname);
    if (!egl)
    {
        printf_console("Can't find %s\n", kEGLLibrarySoname);
        return false;
    }
    // Every name is tried in both libraries, whatever its family. A name that is missing here is
    // not an error; its slot just stays null for the users to test.
    for (int i = 0; i < kGLESEntryPointCount; ++i)
    {
        if (void* proc = s_Opener->symbol(egl, kGLESEntryPointNames[i]))
        {
            s_EntryPoints[i] = proc;
            printf_console("  loaded EGL: %s\n", kGLESEntryPointNames[i]);
        }
    }
    // This pass runs second on purpose of precedence: a name that both libraries export ends with
    // the ES library's pointer, while one found only in EGL keeps the pointer from the first pass.
    for (int i = 0; i < kGLESEntryPointCount; ++i)
    {
        if (void* proc = s_Opener->symbol(gles, kGLESEntryPointNames[i]))
        {
            s_EntryPoints[i] = proc;
            printf_console("  loaded GLES2: %s\n", kGLESEntryPointNames[i]);
        }
    }
    s_EGLGetProcAddress = reinterpret_cast<decltype(s_EGLGetProcAddress)>(s_Opener->symbol(egl, "eglGetProcAddress"));
    s_GLESLibrary = gles;
    s_EGLLibrary = egl;
    return true;
}

bool AreGLESLibrariesLoaded() { return s_GLESLibrary != nullptr && s_EGLLibrary != nullptr; }

int GetGLESEntryPointNameCount() { return kGLESEntryPointCount; }

// Searches in three steps: the table, the ES library for names outside the list, then
// eglGetProcAddress for extension functions. EGL may answer a non-null pointer even for a function
// the context does not support, so a result does not prove support; check the version or extension
// string as well.
void* GetGLESProcAddress(const char* name)
{
    if (!AreGLESLibrariesLoaded())
        return nullptr;
    const int index = FindEntryPointIndex(name);
    if (index >= 0 && s_EntryPoints[index])
        return s_EntryPoints[index];
    if (void* proc = s_Opener->symbol(s_GLESLibrary, name))
        return proc;
    return s_EGLGetProcAddress ? reinterpret_cast<void*>(s_EGLGetProcAddress(name)) : nullptr;
}

// Zero and negative sizes become 1, so 0 by 720 is stored as 1 by 720. The new size reaches EGL
// only when InitializeEGLContext next makes a pbuffer; a window context does not use it.
void SetEGLSurfaceSize(int width, int height)
{
    s_SurfaceWidth = width > 0 ? width : 1;
    s_SurfaceHeight = height > 0 ? height : 1;
}

void GetEGLSurfaceSize(int& width, int& height)
{
    width = s_SurfaceWidth;
    height = s_SurfaceHeight;
}

namespace
{
const GLESWindowContextHooks* s_WindowHooks = nullptr;
bool s_OnWindow = false;
int s_ContextLevel = 3;          // the level of the context made last, for a recreation
bool s_ContextRecreated = false; // until CheckEGLContext reports it
int s_SwapInterval = -1;         // the interval set on the window surface last (-1: none yet)
}

// The hooks are kept by pointer, so they must stay alive while a window context exists:
// ShutdownEGLContext calls their destroy. Null sends the next InitializeEGLContext to the pbuffer
// path.
void SetGLESWindowContextHooks(const GLESWindowContextHooks* hooks) { s_WindowHooks = hooks; }

bool IsEGLContextOnWindow() { return s_OnWindow; }

// Replaces any current context. The window hooks get the first chance; when they are absent or
// decline, the steps are display, configuration, pbuffer, context, make current, and the first
// failure is logged and ends the attempt. Handles gained before a failure stay stored until
// ShutdownEGLContext, which the next attempt runs first.
bool InitializeEGLContext(int level)
{
    if (!AreGLESLibrariesLoaded())
    {
        printf_console("GLES30: the OpenGL ES libraries are not loaded\n");
        return false;
    }
    ShutdownEGLContext();
    // Stored before anything can fail, so RecreateEGLContext asks for the level of the latest
    // attempt.
    s_ContextLevel = level;
    // A window on a display: the platform's context renders into the window itself.
    EGLContextHandles window;
    if (s_WindowHooks != nullptr && s_WindowHooks->create != nullptr && s_WindowHooks->create(level, window))
    {
        s_Display = window.display;
        s_Config = window.config;
        s_Context = window.context;
        s_Surface = window.surface;
        s_OnWindow = true;
        // No interval has been set on this new surface yet; -1 makes the next SwapEGLBuffers set
        // it even if the wanted value equals the one used on the old surface.
        s_SwapInterval = -1;
        printf_console("GLES: drawing into the window's surface\n");
        return true;
    }
    const EGLCalls egl;
    // Only the calls used below without a test are required. The others, such as bindAPI and the
    // destroy calls, are tested where they are used.
    if (!egl.initialize || !egl.chooseConfig || !egl.createPbufferSurface || !egl.createContext || !egl.makeCurrent)
    {
        printf_console("GLES30: the EGL library lacks the calls a context needs\n");
        return false;
    }
    EGLint attributes[24];
    // The quality level's antialiasing decides the samples of the surface.
    int samples = GetPresentAntiAliasing() > 1 ? GetPresentAntiAliasing() : 0;
    BuildConfigAttributes(attributes, level, true, samples);

    s_Display = OpenEGLDisplay(egl);
    if (s_Display == EGL_NO_DISPLAY)
        return ReportEGLFailure("eglGetDisplay");
    // From here on the player reads as quitting until this returns: window messages the driver
    // causes must neither pause it nor run a frame on a context half made.
    const HeldPlayerQuitting quitting;
    EGLint major = 0, minor = 0;
    if (!egl.initialize(s_Display, &major, &minor))
        return ReportEGLFailure("eglInitialize");
    EGLint count = 0;
    // eglChooseConfig succeeds even when nothing matches and then gives a count of 0, so the
    // return value and the count need separate tests.
    if (!egl.chooseConfig(s_Display, attributes, &s_Config, 1, &count))
        return ReportEGLFailure("eglChooseConfig");
    if (count < 1)
    {
        // Drivers that never render natively (Mesa) offer nothing for EGL_NATIVE_RENDERABLE false.
        printf_console("GLES30: no EGL configuration is native-renderable; choosing without that attribute\n");
        BuildConfigAttributes(attributes, level, false, samples);
        if (!egl.chooseConfig(s_Display, attributes, &s_Config, 1, &count))
            return ReportEGLFailure("eglChooseConfig");
        // The requirements are relaxed one at a time. With 4 samples the tries are: not
        // native-renderable with 4, the attribute left out with 4, then left out with 0. Samples
        // are given up last, and only if some were asked for.
        if (count < 1 && samples > 0)
        {
            printf_console("GLES30: no EGL configuration has %d samples; choosing one without\n", samples);
            samples = 0;
            BuildConfigAttributes(attributes, level, false, samples);
            if (!egl.chooseConfig(s_Display, attributes, &s_Config, 1, &count))
                return ReportEGLFailure("eglChooseConfig");
        }
        if (count < 1)
        {
            // Cleared so that IsEGLContextValid cannot take a configuration from a failed search
            // for a usable one.
            s_Config = nullptr;
            printf_console("GLES30: no EGL configuration renders OpenGL ES %d.0\n", level == 2 ? 2 : 3);
            return false;
        }
    }
    const EGLint surfaceAttributes[] = {EGL_WIDTH, s_SurfaceWidth, EGL_HEIGHT, s_SurfaceHeight, EGL_NONE};
    s_Surface = egl.createPbufferSurface(s_Display, s_Config, surfaceAttributes);
    if (s_Surface == EGL_NO_SURFACE)
        return ReportEGLFailure("eglCreateWindowSurface");
    // eglCreateContext makes a context for the API bound on the calling thread, so the binding has
    // to come before it.
    if (egl.bindAPI)
        egl.bindAPI(EGL_OPENGL_ES_API);
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
    s_Context = egl.createContext(s_Display, s_Config, EGL_NO_CONTEXT, contextAttributes);
    if (s_Context == EGL_NO_CONTEXT)
        return ReportEGLFailure("eglCreateContext");
    if (!egl.makeCurrent(s_Display, s_Surface, s_Surface, s_Context))
        return ReportEGLFailure("eglMakeCurrent");
    return true;
}

// Makes the stored context current on the calling thread. Answers false without logging when there
// is no display, thus before InitializeEGLContext and after ShutdownEGLContext.
bool MakeEGLContextCurrent()
{
    if (s_Display == EGL_NO_DISPLAY)
        return false;
    const EGLCalls egl;
    // EGL keeps the bound API per thread, so it is bound again here in case this thread is not the
    // one that made the context.
    if (egl.bindAPI)
        egl.bindAPI(EGL_OPENGL_ES_API);
    if (egl.makeCurrent && egl.makeCurrent(s_Display, s_Surface, s_Surface, s_Context))
        return true;
    // A lost context (the system took it away) is made anew; the device rebuilds its objects.
    if (egl.getError && egl.getError() == EGL_CONTEXT_LOST)
        return RecreateEGLContext();
    return ReportEGLFailure("eglMakeCurrent");
}

// Starts over through InitializeEGLContext, which first releases the old context. The GL objects
// of that context are gone, so the flag is raised, only on success, for the device to learn
// through CheckEGLContext that it must rebuild them.
bool RecreateEGLContext()
{
    printf_console("GLES: the EGL context was lost; making a new one\n");
    if (!InitializeEGLContext(s_ContextLevel))
        return false;
    s_ContextRecreated = true;
    return true;
}

// Unbinds the context from the calling thread but keeps the handles, so another thread can take it
// with MakeEGLContextCurrent; a context can be current on only one thread at a time. Answers 0
// when there is no display or the call fails.
int ReleaseEGLContextFromThread()
{
    if (s_Display == EGL_NO_DISPLAY)
        return 0;
    const EGLCalls egl;
    return egl.makeCurrent ? egl.makeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT) : 0;
}

// Looks only at the stored handles and does not ask EGL, so a context the system took away still
// counts as valid until it is replaced.
bool IsEGLContextValid()
{
    return s_Display != EGL_NO_DISPLAY && s_Config != nullptr && s_Surface != EGL_NO_SURFACE &&
           s_Context != EGL_NO_CONTEXT;
}

// Reading clears the flag: after one recreation the first call sets recreated to true and the next
// one to false. The caller that reads it has to act on it; IsEGLContextRecreated looks without
// clearing.
bool CheckEGLContext(bool& recreated)
{
    recreated = s_ContextRecreated;
    s_ContextRecreated = false;
    return IsEGLContextValid();
}

bool IsEGLContextRecreated() { return s_ContextRecreated; }

bool SwapEGLBuffers()
{
    const EGLCalls egl;
    // A window surface presents with the quality level's vertical sync, set again whenever it
    // changed (a pbuffer is never shown).
    const int wanted = GetPresentVSyncCount();
    // The interval is remembered only when EGL accepts it, so a refused one is tried again at the
    // next swap. An unchanged value costs no EGL call.
    if (s_OnWindow && egl.swapInterval && s_SwapInterval != wanted && egl.swapInterval(s_Display, wanted))
        s_SwapInterval = wanted;
    return egl.swapBuffers && egl.swapBuffers(s_Display, s_Surface);
}

// Releases the context by the path that made it, then clears the four handles. With nothing
// initialised it only clears them again, so repeated calls do no harm.
void ShutdownEGLContext()
{
    if (s_OnWindow)
    {
        // The hooks made the window's context and surface, so their destroy releases them and no
        // EGL destroy call is made on these handles here.
        s_OnWindow = false;
        if (s_WindowHooks != nullptr && s_WindowHooks->destroy != nullptr)
            s_WindowHooks->destroy();
    }
    else if (s_Display != EGL_NO_DISPLAY)
    {
        const EGLCalls egl;
        // Unbinding comes first because EGL puts off destroying a context or surface that is still
        // current on a thread.
        if (egl.makeCurrent)
            egl.makeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (egl.destroyContext && s_Context != EGL_NO_CONTEXT)
            egl.destroyContext(s_Display, s_Context);
        if (egl.destroySurface && s_Surface != EGL_NO_SURFACE)
            egl.destroySurface(s_Display, s_Surface);
        // The display stays initialised: EGL hands every user of the process the same display
        // (the desktop device's context layer too), and terminating it unloads the driver under
        // them. eglInitialize on it again is harmless.
    }
    // Clearing the display is what makes MakeEGLContextCurrent and ReleaseEGLContextFromThread
    // return early from now on.
    s_Display = EGL_NO_DISPLAY;
    s_Config = nullptr;
    s_Context = EGL_NO_CONTEXT;
    s_Surface = EGL_NO_SURFACE;
}

// Answers a copy of the handles without passing on ownership. It goes stale at the next shutdown
// or recreation, so fetch it again after either.
EGLContextHandles GetEGLContextHandles() { return {s_Display, s_Config, s_Context, s_Surface}; }
