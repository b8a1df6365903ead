#pragma once
// The render loop of a camera: the visible renderers become render objects (one per renderer
// material), split into an opaque list (queue up to 2500) and a transparent one; the opaque
// list is drawn by the forward or vertex-lit loop, then the sky, then the transparent list.
//
// The forward loop sorts (object, pass) entries and draws them through a BatchRenderer:
// opaque entries by sorting key, queue, first pass first, lightmaps, material, pass and then
// front to back, so that equal materials meet and batch; transparent entries by sorting key,
// queue and then back to front. The render manager's camera renderables (projectors, halos)
// are called between the objects at their queue.
//
// DoRenderLoop: the opaque list by the camera's path (the objects a deferred path hands back
// drawn forward after it), the sky, the after-opaque events and image filters, the transparent
// list. The frame's 14 built-in render-texture slots (SetTempTexture, GetTempTexture) are given
// back after the camera rendered (ReleaseTempTextures). The forward and vertex-lit loops sort
// (object, pass) entries (opaque: sorting key, queue, first passes first, lightmaps, static batch,
// shader, material, pass, then front to back; transparent: sorting key, queue, back to front,
// then the rest) and walk them with a state key that skips the pass set-up while consecutive
// entries agree; per-object values go through the caches (PerObjectProperties.h); events 10/11
// and 16/17 surround the two walks.
//
// Lights: the forward loop writes one ForwardLightsBlock per object from the cull's per-object
// lists (after waiting for their job, SetupObjectLights in Runtime/Lighting) and sets the base
// pass from it (main light, vertex lights, harmonics); an object with pixel lights gets its
// "FORWARDADD" pass, drawn alone once per pixel light (the last with the block's fade) and
// scissored to a local light's screen rectangle; the vertex-lit loop sets the fixed-function
// lights of each object's list. The block (or the vertex-light list) is part of the state key
// (ForwardLightsBlockEqual). A cull without light lists lights no object.
//
// Replacement shaders: with the cull's replacement shader every render object draws the
// replacement's sub-shader chosen by the tag and takes that sub-shader's queue (2000 without
// one) unless its material has a queue of its own; materials without a matching sub-shader make
// no render object.
//
// How the forward loop keeps its CPU cost down: each (object, pass) entry gets a 128-bit key (two
// words) in which the layer/order-and-queue value and the draw state (lightmaps, static batch,
// shader, material, pass) are replaced by their rank among the run's distinct values, and one
// stable radix sort (skipping the bytes all keys share) orders them; the camera's render loop
// keeps the loop's buffers from frame to frame (GetForwardScratch); materials are looked up once
// per frame (instance ID, shader, queue, replacement sub-shader) and the accepted passes once per
// shader, sub-shader and light situation; the renderer's property-block hash is read while
// building render objects (RenderObjectData::customPropertiesHash), so the sorted walk reads no
// renderer for its state, and the walk fetches the nodes and renderers of the next entries ahead.
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/RenderLoops/ImageFilters.h"

class Camera;
struct CameraEventCommandBuffers;
class CullResults;
class RenderTexture;
class RuntimeShader;
struct ForwardLightsBlock;
struct VisibleNode;
namespace Kavri
{
class Material;
}
namespace ForwardLoopImpl
{
struct ForwardLoopScratch;
}

enum
{
    kQueueGeometry = 2000,
    kQueueOpaqueLast = 2500,
    kQueueTransparentFirst = 2501,
    kQueueLast = 5000,
    kSubShaderNotChosen = 0x7FFF
};

// The render loop's slots of the frame's built-in render textures.
enum BuiltinRenderTextureSlot
{
    kBuiltinRTActive = 1, // never stored: reading it answers the active render texture
    kBuiltinRTDepthNormals = 4,
    kBuiltinRTDeferredDepth = 5,
    kBuiltinRTBasePassDepth = 6,
    kBuiltinRTNormalsSpec = 7,
    kBuiltinRTLightBuffer = 8,
    kBuiltinRTGBuffer0 = 10, // G-buffer targets 0 to 3 in slots 10 to 13
    kBuiltinRTSlotCount = 14
};

// One visible renderer with one of its materials.
struct RenderObjectData
{
    Kavri::Material* material;
    int16_t queueIndex;
    uint16_t subsetIndex;
    uint16_t subShaderIndex; // bits 0-14: sub-shader (0x7FFF: not chosen); bit 15: mirrored
    uint16_t materialIndex;
    uint32_t lightmapIndices;
    int32_t staticBatchIndex;
    float sortDistance; // larger is nearer
    float cameraDepth;
    const VisibleNode* visibleNode;
    const RuntimeShader* shader;
    uint16_t distanceSortPriority;
    uint32_t sortingKey;
    // The renderer's property-block hash (0 without a block), read once while building so that
    // the walk in sorted order reads no renderer for its state.
    uint32_t customPropertiesHash;
};

class RenderLoop
{
public:
    explicit RenderLoop(Camera& camera) : m_Camera(camera) {}

    // The camera's matrices and rectangle, the sort mode; empties the object lists and the
    // texture slots.
    void PrepareFrame(bool suppressQueueRenderables, bool hasReplacementShader);

    // The frame's built-in render textures (BuiltinRenderTextureSlot); slot 1 reads the active
    // render texture and is never stored, slots out of range read null.
    void SetTempTexture(int slot, RenderTexture* texture);
    RenderTexture* GetTempTexture(int slot) const;
    // Returns every stored texture to the temporary pool and empties the slots (after the camera
    // has rendered).
    void ReleaseTempTextures();

    // The camera's image filters (ImageFilters.cpp).
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    // Runs one filter chain between its camera events (12/13 after the opaque objects, 18/19
    // at the end); after the opaque chain the camera draws on into the chain's output.
    void RenderImageFilters(RenderTexture* target, bool afterOpaque);
    // For filters that read the screen: copies the camera's rectangle into their source.
    RenderTexture* GrabScreenForImageFilters(bool needsRT, bool afterOpaque);

    Camera& m_Camera;
    CullResults* m_CullResults = nullptr;
    Matrix4x4f m_WorldToCamera;
    Rectf m_RenderRect;
    Vector3f m_CameraPosition;
    bool m_SortOrthographic = false;
    bool m_SuppressQueueRenderables = false;
    bool m_HasReplacementShader = false;
    int m_QueueMin = 0;
    int m_QueueMax = kQueueTransparentFirst;
    std::vector<RenderObjectData> m_Opaque;
    std::vector<RenderObjectData> m_Transparent;
    RenderTexture* m_BuiltinTextures[kBuiltinRTSlotCount] = {};

    // The forward loop's buffers, kept from frame to frame.
    ForwardLoopImpl::ForwardLoopScratch& GetForwardScratch();
    ImageFilters m_ImageFilters;
    // The command buffers at the camera's events (CameraCommandBuffers.h): made when the first
    // one is attached, dropped with the loop.
    std::shared_ptr<CameraEventCommandBuffers> m_EventCommandBuffers;

private:
    std::shared_ptr<ForwardLoopImpl::ForwardLoopScratch> m_ForwardScratch;
};

// The camera's render loop, made on first use.
RenderLoop& GetCameraRenderLoop(Camera& camera);

// Builds the two lists from the cull and draws them with the path's loops and the sky between.
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, bool suppressQueueRenderables);

// The loop's object lists from the cull (what DoRenderLoop does first).
void BuildRenderObjects(RenderLoop& loop, const CullResults& results);

void DoForwardShaderRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, bool opaque,
                               bool disableDynamicBatching, bool linearColorSpace, bool clearFrameBuffer);
void DoForwardVertexRenderLoop(RenderLoop& loop, std::vector<RenderObjectData>& objects, bool opaque,
                               bool linearColorSpace, bool clearFrameBuffer);

// Equal signs; negative fades within 1e-6; others in the same sixteenth.
bool LODFadeEqual(float a, float b);
// Two objects' light blocks light alike: same main light, same pixel and vertex lights in the
// same order, fades within 1e-6 (the harmonics are not compared). False when either is null.
bool ForwardLightsBlockEqual(const ForwardLightsBlock* a, const ForwardLightsBlock* b);
// Two blocks with the same contents: harmonics, main light, counts, fades and lights, compared
// exactly (one block can stand for both).
bool ForwardLightsBlocksIdentical(const ForwardLightsBlock& a, const ForwardLightsBlock& b);
