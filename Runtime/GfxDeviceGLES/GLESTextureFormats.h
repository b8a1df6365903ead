#pragma once
// Texture and render-texture formats as OpenGL ES format triples (internal format, pixel format,
// pixel type), the external format handed to glTexImage, and the layout a texture format is
// uploaded in (converted or decompressed on the CPU when the device cannot sample it as it is).
#include <cstdint>
#include "Runtime/GfxDeviceGLES/GLESDefines.h"

// 0 for a format without one. sRGB picks the sRGB form where the caps offer it.
GLenum GetGLESInternalFormat(int textureFormat, bool srgb);
GLenum GetGLESFormatType(GLenum internalFormat);
GLenum GetGLESFormat(GLenum internalFormat);
// What glTexImage takes as its internalformat: the sized format at ES 3.0, the pixel format at
// ES 2.0 (which requires both to be equal).
GLenum GetGLESExternalFormat(GLenum internalFormat);
bool IsCompressedGLESFormat(GLenum internalFormat);
// The texture format of an internal format, used to size compressed data (4 for unknown ones).
int GLESFormatToTextureFormat(GLenum internalFormat);
// The format the device uploads a texture format as.
int GetGLESUploadFormat(int textureFormat);
// True for a compressed format the caps lack; prints the family's warning each time it answers
// true (PVRTC, DXT, ETC, ATC; EAC, ETC2 and ASTC silently).
bool TextureFormatNeedsDecompressionGLES(int textureFormat);
// Bytes of one level (block formats round up to whole blocks; PVRTC to its minimum size).
int GLESTextureLevelSize(int textureFormat, int width, int height);

// The storage of a colour render-texture format; internal format 0 for one without storage.
struct GLESRenderTextureFormat
{
    GLenum internalFormat;
    GLenum format;
    GLenum type;
};
GLESRenderTextureFormat GetGLESRenderTextureFormat(int renderTextureFormat);
// The depth storage: 16 bits, or 24 bits with stencil packed when the caps have both.
GLESRenderTextureFormat GetGLESDepthFormat(int depthFormat);
