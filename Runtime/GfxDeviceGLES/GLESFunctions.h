#pragma once
// Every OpenGL ES call of the device goes through the current GLESFunctions table. Production
// fills it from the ES library (GLESLibraries.h) when a device is created; tests install a table
// of their own that records calls and answers queries as a scripted driver would, or the real
// one rendering on Mesa's llvmpipe.
//
// Entries 0 to 93 are the ES 2.0 core functions; entries 94 to 129 are filled per API level by
// the capability setup (ES 3.0 core functions, or the ES 2.0 extension functions of the same
// role). A missing function stays null: callers test the capability record, not the pointer.
#include <cstdint>
#include "Runtime/GfxDeviceGLES/GLESDefines.h"

// X (name, return type, parameter types); the entry point is "gl" + name.
#define KAVRI_GLES_CORE_FUNCTIONS(X) \
    X(ActiveTexture, void, (GLenum)) \
    X(AttachShader, void, (GLuint, GLuint)) \
    X(BindAttribLocation, void, (GLuint, GLuint, const GLchar*)) \
    X(BindBuffer, void, (GLenum, GLuint)) \
    X(BindFramebuffer, void, (GLenum, GLuint)) \
    X(BindRenderbuffer, void, (GLenum, GLuint)) \
    X(BindTexture, void, (GLenum, GLuint)) \
    X(BlendEquationSeparate, void, (GLenum, GLenum)) \
    X(BlendFuncSeparate, void, (GLenum, GLenum, GLenum, GLenum)) \
    X(BufferData, void, (GLenum, GLsizeiptr, const void*, GLenum)) \
    X(BufferSubData, void, (GLenum, GLintptr, GLsizeiptr, const void*)) \
    X(CheckFramebufferStatus, GLenum, (GLenum)) \
    X(Clear, void, (GLbitfield)) \
    X(ClearColor, void, (GLfloat, GLfloat, GLfloat, GLfloat)) \
    X(ClearDepthf, void, (GLfloat)) \
    X(ClearStencil, void, (GLint)) \
    X(ColorMask, void, (GLboolean, GLboolean, GLboolean, GLboolean)) \
    X(CompileShader, void, (GLuint)) \
    X(CompressedTexImage2D, void, (GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const void*)) \
    X(CompressedTexSubImage2D, void, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei, const void*)) \
    X(CopyTexSubImage2D, void, (GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei)) \
    X(CreateProgram, GLuint, ()) \
    X(CreateShader, GLuint, (GLenum)) \
    X(CullFace, void, (GLenum)) \
    X(DeleteBuffers, void, (GLsizei, const GLuint*)) \
    X(DeleteFramebuffers, void, (GLsizei, const GLuint*)) \
    X(DeleteProgram, void, (GLuint)) \
    X(DeleteRenderbuffers, void, (GLsizei, const GLuint*)) \
    X(DeleteShader, void, (GLuint)) \
    X(DeleteTextures, void, (GLsizei, const GLuint*)) \
    X(DepthFunc, void, (GLenum)) \
    X(DepthMask, void, (GLboolean)) \
    X(Disable, void, (GLenum)) \
    X(DisableVertexAttribArray, void, (GLuint)) \
    X(DrawArrays, void, (GLenum, GLint, GLsizei)) \
    X(DrawElements, void, (GLenum, GLsizei, GLenum, const void*)) \
    X(Enable, void, (GLenum)) \
    X(EnableVertexAttribArray, void, (GLuint)) \
    X(Finish, void, ()) \
    X(Flush, void, ()) \
    X(FramebufferRenderbuffer, void, (GLenum, GLenum, GLenum, GLuint)) \
    X(FramebufferTexture2D, void, (GLenum, GLenum, GLenum, GLuint, GLint)) \
    X(FrontFace, void, (GLenum)) \
    X(GenBuffers, void, (GLsizei, GLuint*)) \
    X(GenerateMipmap, void, (GLenum)) \
    X(GenFramebuffers, void, (GLsizei, GLuint*)) \
    X(GenRenderbuffers, void, (GLsizei, GLuint*)) \
    X(GenTextures, void, (GLsizei, GLuint*)) \
    X(GetActiveAttrib, void, (GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)) \
    X(GetActiveUniform, void, (GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)) \
    X(GetAttribLocation, GLint, (GLuint, const GLchar*)) \
    X(GetError, GLenum, ()) \
    X(GetFramebufferAttachmentParameteriv, void, (GLenum, GLenum, GLenum, GLint*)) \
    X(GetIntegerv, void, (GLenum, GLint*)) \
    X(GetProgramiv, void, (GLuint, GLenum, GLint*)) \
    X(GetProgramInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*)) \
    X(GetShaderiv, void, (GLuint, GLenum, GLint*)) \
    X(GetShaderInfoLog, void, (GLuint, GLsizei, GLsizei*, GLchar*)) \
    X(GetString, const GLubyte*, (GLenum)) \
    X(GetTexParameteriv, void, (GLenum, GLenum, GLint*)) \
    X(GetUniformLocation, GLint, (GLuint, const GLchar*)) \
    X(GetVertexAttribfv, void, (GLuint, GLenum, GLfloat*)) \
    X(GetVertexAttribiv, void, (GLuint, GLenum, GLint*)) \
    X(GetVertexAttribPointerv, void, (GLuint, GLenum, void**)) \
    X(LinkProgram, void, (GLuint)) \
    X(PixelStorei, void, (GLenum, GLint)) \
    X(PolygonOffset, void, (GLfloat, GLfloat)) \
    X(ReadPixels, void, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)) \
    X(RenderbufferStorage, void, (GLenum, GLenum, GLsizei, GLsizei)) \
    X(Scissor, void, (GLint, GLint, GLsizei, GLsizei)) \
    X(ShaderSource, void, (GLuint, GLsizei, const GLchar* const*, const GLint*)) \
    X(StencilFunc, void, (GLenum, GLint, GLuint)) \
    X(StencilFuncSeparate, void, (GLenum, GLenum, GLint, GLuint)) \
    X(StencilMask, void, (GLuint)) \
    X(StencilOp, void, (GLenum, GLenum, GLenum)) \
    X(StencilOpSeparate, void, (GLenum, GLenum, GLenum, GLenum)) \
    X(TexImage2D, void, (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)) \
    X(TexParameteri, void, (GLenum, GLenum, GLint)) \
    X(TexSubImage2D, void, (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*)) \
    X(Uniform1fv, void, (GLint, GLsizei, const GLfloat*)) \
    X(Uniform1i, void, (GLint, GLint)) \
    X(Uniform1iv, void, (GLint, GLsizei, const GLint*)) \
    X(Uniform2fv, void, (GLint, GLsizei, const GLfloat*)) \
    X(Uniform2iv, void, (GLint, GLsizei, const GLint*)) \
    X(Uniform3fv, void, (GLint, GLsizei, const GLfloat*)) \
    X(Uniform3iv, void, (GLint, GLsizei, const GLint*)) \
    X(Uniform4fv, void, (GLint, GLsizei, const GLfloat*)) \
    X(Uniform4iv, void, (GLint, GLsizei, const GLint*)) \
    X(UniformMatrix3fv, void, (GLint, GLsizei, GLboolean, const GLfloat*)) \
    X(UniformMatrix4fv, void, (GLint, GLsizei, GLboolean, const GLfloat*)) \
    X(UseProgram, void, (GLuint)) \
    X(VertexAttrib4f, void, (GLuint, GLfloat, GLfloat, GLfloat, GLfloat)) \
    X(VertexAttribPointer, void, (GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)) \
    X(Viewport, void, (GLint, GLint, GLsizei, GLsizei))

// X (name, return type, parameter types, ES 3.0 name or "" for none, ES 2.0 name or "").
#define KAVRI_GLES_LEVEL_FUNCTIONS(X) \
    X(MapBuffer, void*, (GLenum, GLenum), "", "glMapBufferOES") \
    X(ReadBuffer, void, (GLenum), "glReadBuffer", "glReadBufferNV") \
    X(TexImage3D, void, (GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*), \
      "glTexImage3D", "glTexImage3DOES") \
    X(TexSubImage3D, void, \
      (GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum, GLenum, const void*), "glTexSubImage3D", \
      "glTexSubImage3DOES") \
    X(GenQueries, void, (GLsizei, GLuint*), "glGenQueries", "glGenQueriesEXT") \
    X(DeleteQueries, void, (GLsizei, const GLuint*), "glDeleteQueries", "glDeleteQueriesEXT") \
    X(BeginQuery, void, (GLenum, GLuint), "glBeginQuery", "glBeginQueryEXT") \
    X(EndQuery, void, (GLenum), "glEndQuery", "glEndQueryEXT") \
    X(GetQueryObjectuiv, void, (GLuint, GLenum, GLuint*), "glGetQueryObjectuiv", "glGetQueryObjectuivEXT") \
    X(UnmapBuffer, GLboolean, (GLenum), "glUnmapBuffer", "glUnmapBufferOES") \
    X(DrawBuffers, void, (GLsizei, const GLenum*), "glDrawBuffers", "glDrawBuffersNV") \
    X(BlitFramebuffer, void, (GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum), \
      "glBlitFramebuffer", "glBlitFramebufferNV") \
    X(RenderbufferStorageMultisample, void, (GLenum, GLsizei, GLenum, GLsizei, GLsizei), \
      "glRenderbufferStorageMultisample", "") \
    X(MapBufferRange, void*, (GLenum, GLintptr, GLsizeiptr, GLbitfield), "glMapBufferRange", "glMapBufferRangeEXT") \
    X(FlushMappedBufferRange, void, (GLenum, GLintptr, GLsizeiptr), "glFlushMappedBufferRange", \
      "glFlushMappedBufferRangeEXT") \
    X(BindVertexArray, void, (GLuint), "glBindVertexArray", "") \
    X(DeleteVertexArrays, void, (GLsizei, const GLuint*), "glDeleteVertexArrays", "") \
    X(GenVertexArrays, void, (GLsizei, GLuint*), "glGenVertexArrays", "") \
    X(BeginTransformFeedback, void, (GLenum), "glBeginTransformFeedback", "") \
    X(EndTransformFeedback, void, (), "glEndTransformFeedback", "") \
    X(BindBufferBase, void, (GLenum, GLuint, GLuint), "glBindBufferBase", "") \
    X(TransformFeedbackVaryings, void, (GLuint, GLsizei, const GLchar* const*, GLenum), "glTransformFeedbackVaryings", \
      "") \
    X(VertexAttribIPointer, void, (GLuint, GLint, GLenum, GLsizei, const void*), "glVertexAttribIPointer", "") \
    X(GetActiveUniformsiv, void, (GLuint, GLsizei, const GLuint*, GLenum, GLint*), "glGetActiveUniformsiv", "") \
    X(GetUniformBlockIndex, GLuint, (GLuint, const GLchar*), "glGetUniformBlockIndex", "") \
    X(GetActiveUniformBlockiv, void, (GLuint, GLuint, GLenum, GLint*), "glGetActiveUniformBlockiv", "") \
    X(GetActiveUniformBlockName, void, (GLuint, GLuint, GLsizei, GLsizei*, GLchar*), "glGetActiveUniformBlockName", \
      "") \
    X(UniformBlockBinding, void, (GLuint, GLuint, GLuint), "glUniformBlockBinding", "") \
    X(BindTransformFeedback, void, (GLenum, GLuint), "glBindTransformFeedback", "") \
    X(DeleteTransformFeedbacks, void, (GLsizei, const GLuint*), "glDeleteTransformFeedbacks", "") \
    X(GenTransformFeedbacks, void, (GLsizei, GLuint*), "glGenTransformFeedbacks", "") \
    X(GetProgramBinary, void, (GLuint, GLsizei, GLsizei*, GLenum*, void*), "glGetProgramBinary", \
      "glGetProgramBinaryOES") \
    X(ProgramBinary, void, (GLuint, GLenum, const void*, GLint), "glProgramBinary", "glProgramBinaryOES") \
    X(InvalidateFramebuffer, void, (GLenum, GLsizei, const GLenum*), "glInvalidateFramebuffer", \
      "glDiscardFramebufferEXT") \
    X(TexStorage2D, void, (GLenum, GLsizei, GLenum, GLsizei, GLsizei), "glTexStorage2D", "glTexStorage2DEXT") \
    X(TexStorage3D, void, (GLenum, GLsizei, GLenum, GLsizei, GLsizei, GLsizei), "glTexStorage3D", "glTexStorage3DEXT")

// X (name, return type, parameter types).
#define KAVRI_GLES_EXT_FUNCTIONS(X) \
    X(PushGroupMarker, void, (GLsizei, const GLchar*)) \
    X(PopGroupMarker, void, ()) \
    X(LabelObject, void, (GLenum, GLuint, GLsizei, const GLchar*)) \
    X(GetObjectLabel, void, (GLenum, GLuint, GLsizei, GLsizei*, GLchar*)) \
    X(FramebufferTexture2DMultisample, void, (GLenum, GLenum, GLenum, GLuint, GLint, GLsizei)) \
    X(ResolveMultisampleFramebuffer, void, ()) \
    X(AlphaFuncQCOM, void, (GLenum, GLclampf)) \
    X(DebugMessageControl, void, (GLenum, GLenum, GLenum, GLsizei, const GLuint*, GLboolean)) \
    X(DebugMessageCallback, void, (GLDEBUGPROCKHR, const void*)) \
    X(QueryCounter, void, (GLuint, GLenum)) \
    X(GetQueryObjectui64v, void, (GLuint, GLenum, GLuint64*))

struct GLESFunctions
{
#define KAVRI_GLES_DECLARE_ENTRY(name, ret, params) ret(GL_APIENTRY* name) params = nullptr;
#define KAVRI_GLES_DECLARE_LEVEL_ENTRY(name, ret, params, es3, es2) ret(GL_APIENTRY* name) params = nullptr;
    KAVRI_GLES_CORE_FUNCTIONS(KAVRI_GLES_DECLARE_ENTRY)
    KAVRI_GLES_LEVEL_FUNCTIONS(KAVRI_GLES_DECLARE_LEVEL_ENTRY)
#undef KAVRI_GLES_DECLARE_LEVEL_ENTRY
};

struct GLESExtFunctions
{
    KAVRI_GLES_EXT_FUNCTIONS(KAVRI_GLES_DECLARE_ENTRY)
#undef KAVRI_GLES_DECLARE_ENTRY
};

typedef void (*GLESProc)();
// Answers the entry point of a name, or null.
typedef GLESProc (*GLESProcLookup)(const char* name);

// The tables every ES call goes through. Installing does not copy: a table must outlive its use.
// Until one is installed the current table has only null entries.
GLESFunctions& GetGLESFunctions();
GLESExtFunctions& GetGLESExtFunctions();
void SetGLESFunctions(GLESFunctions* table);
void SetGLESExtFunctions(GLESExtFunctions* table);
// The short form every call site uses: gles.Clear(...).
#define KAVRI_GLES_CALLS GLESFunctions& gles = GetGLESFunctions()

// Clears the table, then fills entries 0 to 93 through lookup ("gl" + name). Answers how many
// stayed null.
int FillGLESCoreFunctions(GLESFunctions& table, GLESProcLookup lookup);
// Entries 94 to 129 for the API level (3 the ES 3.0 core names, 2 the ES 2.0 extension names);
// glDrawBuffers stands in at ES 2.0 when glDrawBuffersNV is missing. Entry 106 at ES 2.0 is left
// to the multisampling detection.
void FillGLESLevelFunctions(GLESFunctions& table, int level, GLESProcLookup lookup);
// The extension table by name: clears it, then fills every entry but the two multisample ones;
// the debug-message pair falls back to the unsuffixed names only when both suffixed ones are
// missing; the query counter and its read-back fall back to the NV names.
void FillGLESExtFunctions(GLESExtFunctions& table, GLESProcLookup lookup);
// The names of the null core entries, separated by blanks ("" when none).
void ListMissingGLESCoreFunctions(const GLESFunctions& table, char* out, int outSize);
