/*
 * Names the OpenGL entry points once, in a macro list, and builds from it a struct with one typed
 * function pointer per entry. LoadGLFunctions fills such a struct through a loader callback,
 * SetGLFunctions installs its address, and GetGLFunctions hands it to the code that makes GL
 * calls. Until a table is installed, callers receive a built-in one whose stubs log the missing
 * name once and return zero. Loading and installing are separate steps: filling a table does not
 * make it current.
 */
#pragma once
// Every GL call of the desktop OpenGL device goes through one table of function pointers, the
// current GLFunctions. Production fills it from the context's loader (wglGetProcAddress);
// tests install a table of their own that records the calls, answers queries as a scripted
// driver would, or is the real one rendering pixels in software.
#include <GL/gl.h>
#include <GL/glext.h>

// X (name, return type, parameter types): the entry point "gl<name>", else the "EXT" or "ARB"
// form of the name.
#define KAVRI_GL_FUNCTIONS(X) \
    X(GetString, const GLubyte*, (GLenum)) \
    X(GetIntegerv, void, (GLenum, GLint*)) \
    X(GetFloatv, void, (GLenum, GLfloat*)) \
    X(GetError, GLenum, ()) \
    X(Enable, void, (GLenum)) \
    X(Disable, void, (GLenum)) \
    X(IsEnabled, GLboolean, (GLenum)) \
    X(Hint, void, (GLenum, GLenum)) \
    X(Finish, void, ()) \
    X(Flush, void, ()) \
    X(ColorMask, void, (GLboolean, GLboolean, GLboolean, GLboolean)) \
    X(BlendFunc, void, (GLenum, GLenum)) \
    X(BlendFuncSeparate, void, (GLenum, GLenum, GLenum, GLenum)) \
    X(BlendEquation, void, (GLenum)) \
    X(BlendEquationSeparate, void, (GLenum, GLenum)) \
    X(AlphaFunc, void, (GLenum, GLfloat)) \
    X(DepthFunc, void, (GLenum)) \
    X(DepthMask, void, (GLboolean)) \
    X(StencilFuncSeparate, void, (GLenum, GLenum, GLint, GLuint)) \
    X(StencilOpSeparate, void, (GLenum, GLenum, GLenum, GLenum)) \
    X(StencilMask, void, (GLuint)) \
    X(CullFace, void, (GLenum)) \
    X(FrontFace, void, (GLenum)) \
    X(PolygonOffset, void, (GLfloat, GLfloat)) \
    X(PolygonMode, void, (GLenum, GLenum)) \
    X(ClearColor, void, (GLfloat, GLfloat, GLfloat, GLfloat)) \
    X(ClearDepth, void, (GLdouble)) \
    X(ClearStencil, void, (GLint)) \
    X(Clear, void, (GLbitfield)) \
    X(Viewport, void, (GLint, GLint, GLsizei, GLsizei)) \
    X(Scissor, void, (GLint, GLint, GLsizei, GLsizei)) \
    X(MatrixMode, void, (GLenum)) \
    X(LoadIdentity, void, ()) \
    X(LightModelf, void, (GLenum, GLfloat)) \
    X(LightModeli, void, (GLenum, GLint)) \
    X(LightModelfv, void, (GLenum, const GLfloat*)) \
    X(LoadMatrixf, void, (const GLfloat*)) \
    X(MultMatrixf, void, (const GLfloat*)) \
    X(ColorMaterial, void, (GLenum, GLenum)) \
    X(Materialfv, void, (GLenum, GLenum, const GLfloat*)) \
    X(Materialf, void, (GLenum, GLenum, GLfloat)) \
    X(Color4fv, void, (const GLfloat*)) \
    X(Lightfv, void, (GLenum, GLenum, const GLfloat*)) \
    X(Lightf, void, (GLenum, GLenum, GLfloat)) \
    X(Fogi, void, (GLenum, GLint)) \
    X(Fogfv, void, (GLenum, const GLfloat*)) \
    X(TexGenfv, void, (GLenum, GLenum, const GLfloat*)) \
    X(Fogf, void, (GLenum, GLfloat)) \
    X(UseProgram, void, (GLuint)) \
    X(BindBuffer, void, (GLenum, GLuint)) \
    X(ActiveTexture, void, (GLenum)) \
    X(GenTextures, void, (GLsizei, GLuint*)) \
    X(DeleteTextures, void, (GLsizei, const GLuint*)) \
    X(IsTexture, GLboolean, (GLuint)) \
    X(BindTexture, void, (GLenum, GLuint)) \
    X(TexParameteri, void, (GLenum, GLenum, GLint)) \
    X(TexParameterf, void, (GLenum, GLenum, GLfloat)) \
    X(GetTexParameteriv, void, (GLenum, GLenum, GLint*)) \
    X(TexEnvf, void, (GLenum, GLenum, GLfloat)) \
    X(PixelStorei, void, (GLenum, GLint)) \
    X(TexImage2D, void, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(TexSubImage2D, void, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)) \
    X(CompressedTexImage2D, void, (GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*)) \
    X(CompressedTexSubImage2D, void, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei, const void*)) \
    X(TexImage3D, void, (GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(CopyTexSubImage2D, void, (GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)) \
    X(ReadPixels, void, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)) \
    X(GetTexImage, void, (GLenum, GLint, GLenum, GLenum, void*)) \
    X(GetTexLevelParameteriv, void, (GLenum, GLint, GLenum, GLint*)) \
    X(ReadBuffer, void, (GLenum)) \
    X(DrawBuffer, void, (GLenum)) \
    X(DrawBuffers, void, (GLsizei, const GLenum*)) \
    X(GenFramebuffers, void, (GLsizei, GLuint*)) \
    X(DeleteFramebuffers, void, (GLsizei, const GLuint*)) \
    X(BindFramebuffer, void, (GLenum, GLuint)) \
    X(FramebufferTexture2D, void, (GLenum, GLenum, GLenum, GLuint, GLint)) \
    X(FramebufferRenderbuffer, void, (GLenum, GLenum, GLenum, GLuint)) \
    X(CheckFramebufferStatus, GLenum, (GLenum)) \
    X(BlitFramebuffer, void, (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum)) \
    X(GenRenderbuffers, void, (GLsizei, GLuint*)) \
    X(DeleteRenderbuffers, void, (GLsizei, const GLuint*)) \
    X(BindRenderbuffer, void, (GLenum, GLuint)) \
    X(RenderbufferStorage, void, (GLenum, GLenum, GLsizei, GLsizei)) \
    X(RenderbufferStorageMultisample, void, (GLenum, GLsizei, GLenum, GLsizei, GLsizei)) \
    X(GenerateMipmap, void, (GLenum)) \
    X(DebugMessageControl, void, (GLenum, GLenum, GLenum, GLsizei, const GLuint*, GLboolean)) \
    X(DebugMessageCallback, void, (GLDEBUGPROCARB, const void*)) \
    X(GetInternalformativ, void, (GLenum, GLenum, GLenum, GLsizei, GLint*)) \
    X(TexStorage2D, void, (GLenum, GLsizei, GLenum, GLsizei, GLsizei)) \
    X(TexPageCommitment, void, (GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLboolean)) \
    X(TexEnvi, void, (GLenum, GLenum, GLint)) \
    X(TexEnvfv, void, (GLenum, GLenum, const GLfloat*)) \
    X(Color4f, void, (GLfloat, GLfloat, GLfloat, GLfloat)) \
    X(GenBuffers, void, (GLsizei, GLuint*)) \
    X(DeleteBuffers, void, (GLsizei, const GLuint*)) \
    X(BufferData, void, (GLenum, GLsizeiptr, const void*, GLenum)) \
    X(MapBuffer, void*, (GLenum, GLenum)) \
    X(MapBufferRange, void*, (GLenum, GLintptr, GLsizeiptr, GLbitfield)) \
    X(FlushMappedBufferRange, void, (GLenum, GLintptr, GLsizeiptr)) \
    X(UnmapBuffer, GLboolean, (GLenum)) \
    X(InvalidateBufferData, void, (GLuint)) \
    X(InvalidateBufferSubData, void, (GLuint, GLintptr, GLsizeiptr)) \
    X(EnableClientState, void, (GLenum)) \
    X(DisableClientState, void, (GLenum)) \
    X(ClientActiveTexture, void, (GLenum)) \
    X(VertexPointer, void, (GLint, GLenum, GLsizei, const void*)) \
    X(ColorPointer, void, (GLint, GLenum, GLsizei, const void*)) \
    X(NormalPointer, void, (GLenum, GLsizei, const void*)) \
    X(TexCoordPointer, void, (GLint, GLenum, GLsizei, const void*)) \
    X(VertexAttribPointer, void, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)) \
    X(EnableVertexAttribArray, void, (GLuint)) \
    X(DisableVertexAttribArray, void, (GLuint)) \
    X(DrawArrays, void, (GLenum, GLint, GLsizei)) \
    X(DrawElements, void, (GLenum, GLsizei, GLenum, const void*)) \
    X(CreateShader, GLuint, (GLenum)) \
    X(ShaderSource, void, (GLuint, GLsizei, const GLchar* const*, const GLint*)) \
    X(CompileShader, void, (GLuint)) \
    X(GetShaderiv, void, (GLuint, GLenum, GLint*)) \
    X(GetShaderInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*)) \
    X(DeleteShader, void, (GLuint)) \
    X(CreateProgram, GLuint, ()) \
    X(AttachShader, void, (GLuint, GLuint)) \
    X(LinkProgram, void, (GLuint)) \
    X(GetProgramiv, void, (GLuint, GLenum, GLint*)) \
    X(GetProgramInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*)) \
    X(DeleteProgram, void, (GLuint)) \
    X(GetActiveUniform, void, (GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)) \
    X(GetUniformLocation, GLint, (GLuint, const GLchar*)) \
    X(GetActiveAttrib, void, (GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)) \
    X(GetAttribLocation, GLint, (GLuint, const GLchar*)) \
    X(Uniform1fv, void, (GLint, GLsizei, const GLfloat*)) \
    X(Uniform2fv, void, (GLint, GLsizei, const GLfloat*)) \
    X(Uniform3fv, void, (GLint, GLsizei, const GLfloat*)) \
    X(Uniform4fv, void, (GLint, GLsizei, const GLfloat*)) \
    X(Uniform1iv, void, (GLint, GLsizei, const GLint*)) \
    X(Uniform2iv, void, (GLint, GLsizei, const GLint*)) \
    X(Uniform3iv, void, (GLint, GLsizei, const GLint*)) \
    X(Uniform4iv, void, (GLint, GLsizei, const GLint*)) \
    X(UniformMatrix4fv, void, (GLint, GLsizei, GLboolean, const GLfloat*)) \
    X(BindBufferBase, void, (GLenum, GLuint, GLuint)) \
    X(TransformFeedbackVaryings, void, (GLuint, GLsizei, const GLchar* const*, GLenum)) \
    X(BeginTransformFeedback, void, (GLenum)) \
    X(EndTransformFeedback, void, ()) \
    X(TexBuffer, void, (GLenum, GLenum, GLuint))

// One pointer per listed entry, null in a freshly made table. LoadGLFunctions leaves none of them
// null: an entry that was not found points to a stub, so comparing with null does not tell whether
// the driver has a function. ListMissingGLFunctions recognises both forms, null and stub. A table
// that is filled by hand and then installed must set each entry that will be called, because
// GetGLFunctions returns it as it is and a null entry would be called as such.
struct GLFunctions
{
// Turns a list line into a member with a default value. X(Enable, void, (GLenum)) becomes
// void(GLAPIENTRY* Enable)(GLenum) = nullptr, so calls read GetGLFunctions().Enable(cap). The
// parameter list carries its own parentheses in the macro list, which lets its commas pass through
// as one macro argument. GLAPIENTRY gives the pointer the calling convention of the driver's
// functions; without it, a call could corrupt the stack on 32-bit Windows.
#define KAVRI_GL_DECLARE_ENTRY(name, ret, params) ret(GLAPIENTRY* name) params = nullptr;
    // The list is the single place to add an entry point. A new line there yields the member here
    // and, in the source file, its name string, its stub, its loading step and its place in the
    // missing list. The name must be written without the gl prefix, which is added when the string
    // is built. The signature has to match the real function exactly, because the loaded address
    // is cast to it and the compiler cannot check that.
    KAVRI_GL_FUNCTIONS(KAVRI_GL_DECLARE_ENTRY)
#undef KAVRI_GL_DECLARE_ENTRY
};

// A neutral type for a function address of unknown signature. It is only for carrying the address:
// LoadGLFunctions casts it back to the member's own type before storing it, and calling through
// GLProc directly would use the wrong signature.
typedef void (*GLProc)();
// Receives a complete, null-terminated name such as glBindBuffer and returns null if it does not
// know it. A null answer is not an error: it makes the search go on to the suffixed names, so one
// entry can cost up to three calls. Suffixed names are built in a local buffer, so the loader must
// not keep the pointer after it returns. A loader that relies on wglGetProcAddress needs a current
// context while the table is filled.
typedef GLProc (*GLProcLoader)(const char* name);

// Fills every entry the loader knows (core name, then the EXT and ARB names); the others stay
// null. Answers how many entries stayed null.
int LoadGLFunctions(GLFunctions& table, GLProcLoader loader);
// The names of the entries still null, separated by spaces ("" when none).
void ListMissingGLFunctions(const GLFunctions& table, char* out, int outSize);

// The table every GL call of the device goes through; a table with only null entries until one
// is installed. Installing does not copy: the table must outlive its use.
const GLFunctions& GetGLFunctions();
// Stores just the pointer, so later changes to the table's entries are seen by the next call made
// through it. Passing null goes back to the built-in table of stubs, which is the way to uninstall
// a table before it is destroyed. The pointer is a plain global without a lock, shared by all
// threads and not kept per context, so a switch must not overlap with GL calls on another thread.
void SetGLFunctions(const GLFunctions* table);
