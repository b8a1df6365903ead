#pragma once
// The GL storage of texture formats and render-texture formats.
#include "Runtime/GfxDeviceOpenGL/GLFunctions.h"

struct GLTextureFormat
{
    GLenum internalFormat;
    GLenum srgbInternalFormat; // for sampling in sRGB colour space
    GLenum format;             // 0 for compressed formats
    GLenum type;
};

// Null for a TextureFormat the device does not upload.
const GLTextureFormat* FindGLTextureFormat(int textureFormat);

// The storage of a colour render-texture format (all zero for a format without one).
GLTextureFormat GetGLRenderTextureFormat(int renderTextureFormat, bool srgb);
// The storage of a depth surface: 1 16 bits (24 when the caps ask for 24-bit depth), 2 24 bits
// with stencil when packed depth-stencil is supported.
GLTextureFormat GetGLDepthFormat(int depthFormat);
// Depth and shadow-map render-texture formats.
inline bool IsDepthRenderTextureFormat(int format) { return format == 1 || format == 3; }
