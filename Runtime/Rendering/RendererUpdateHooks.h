#pragma once
// The once-per-frame renderer work that runs before the cameras render: the renderer update
// (renderers waiting to enter the renderer scene enter it, those that should leave it leave).
// The renderer components live in a library above this one, which fills the entries
// when it registers its classes (RegisterRenderersCoreClasses).
class ChannelAssigns;
class GfxDevice;
class Mesh;

struct RendererUpdateHooks
{
    void (*updateAllRenderers)() = nullptr;
    // One sub-mesh of a mesh with the current matrices (the deferred paths' light volumes).
    void (*drawMeshSubMesh)(GfxDevice& device, const ChannelAssigns& channels, Mesh& mesh, int subMesh) = nullptr;
};

RendererUpdateHooks& GetRendererUpdateHooks();

// Runs the renderer update when a renderer library filled it; nothing otherwise.
void RunRendererUpdateHook();
