#pragma once
// Vertex declarations of the desktop and the ES device: neither API has a declaration object,
// so a declaration is the device's copy of the layout, which each draw reads to point its
// attributes.
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

class GLVertexDeclarationCache : public VertexDeclarationCache
{
protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override;
};

// The layout a declaration of the cache was made for.
const VertexChannelsLayout& GetGLDeclarationLayout(const VertexDeclaration* declaration);
