/*
 * Keeps each vertex declaration as a heap copy of its layout, handed out as an opaque
 * VertexDeclaration pointer that is cast back to the private struct to read or free it.
 */
#include "Runtime/GfxDeviceGLCommon/GLVertexDeclarations.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"

namespace
{
// What a VertexDeclaration handle of the cache points to.
struct GLVertexDeclaration
{
    VertexChannelsLayout layout;
};
} // namespace

VertexDeclaration* GLVertexDeclarationCache::CreateVertexDeclaration(const VertexChannelsLayout& layout)
{
    GLVertexDeclaration* declaration = KAVRI_NEW(GLVertexDeclaration, kMemGfxDevice)();
    declaration->layout = layout;
    return reinterpret_cast<VertexDeclaration*>(declaration);
}

void GLVertexDeclarationCache::DestroyVertexDeclaration(VertexDeclaration* declaration)
{
    GLVertexDeclaration* object = reinterpret_cast<GLVertexDeclaration*>(declaration);
    // Must name the same memory label the declaration was allocated with.
    KAVRI_DELETE(object, kMemGfxDevice);
}

// The reference points into the declaration itself, so it must not be used after
// DestroyVertexDeclaration; the pointer must not be null.
const VertexChannelsLayout& GetGLDeclarationLayout(const VertexDeclaration* declaration)
{
    return reinterpret_cast<const GLVertexDeclaration*>(declaration)->layout;
}
