#pragma once
// What dynamic batching reads besides pre-built vertices: a mesh's own vertex data, and the
// output of geometry jobs (particles, trails, lines) that build their vertices on job workers.
// The mesh and particle layers fill these records; the batcher needs nothing else of them.
#include <cstdint>
#include "Runtime/Foundation/Jobs/JobTypes.h"

// A mesh's vertices as one interleaved stream: the channels of `channelMask` at the packed
// offsets of VertexChannelLayout.h, `stride` bytes apart (the stride may exceed the packed
// size). Batching copies the channels the batch asks for and leaves the others behind.
struct VertexBufferData
{
    const uint8_t* data = nullptr;
    uint32_t channelMask = 0;
    uint32_t stride = 0;
    uint32_t vertexCount = 0;
};

// One geometry job's output: vertices already in the batch's layout and in world space, and
// their indices. The batcher waits for `job` before it reads them.
struct GeometryJobInstruction
{
    JobGroupID job;
    const void* vertices = nullptr;
    int32_t vertexCount = 0;
    const uint16_t* indices = nullptr;
    int32_t indexCount = 0;
};
