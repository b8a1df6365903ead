#pragma once
// The null device's dynamic buffer: the same chunks, kept in ordinary memory and re-sized
// exactly (nothing reaches a GPU).
#include "Runtime/GfxDevice/DynamicVBO.h"

class NullDynamicVBO : public DynamicVBO
{
public:
    explicit NullDynamicVBO(GfxDevice& device);
    ~NullDynamicVBO() override;

protected:
    void ResizeVertexStorage(size_t bytes) override;
    void ResizeIndexStorage(size_t bytes) override;
    void* MapVertices(size_t offset, size_t bytes) override;
    void UnmapVertices(size_t writtenBytes) override {}
    void* MapIndices(size_t offset, size_t bytes) override;
    void UnmapIndices(size_t writtenBytes) override {}
};
