#pragma once
// The occlusion module's interface: culling, the renderer scene and the scene settings reach
// baked occlusion data only through it (GetIUmbra, null when the module is absent). Every handle
// it hands out is opaque: occlusion data (built from a scene's stored bytes), visibilities (one
// per running query slice, holding the visible baked renderers of a camera query), their test
// objects (box tests against a query's result) and gate states (one open/closed bit per portal).
//
// Threads: QueryVisibility and CullDynamicBounds run on job threads, each slice with its own
// visibility; data and gate states are only read there. Loading, unloading, gate-state building
// and portal changes run on the main thread between culls.
#include <cstdint>
#include "Runtime/Foundation/Memory/MemoryLabels.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"

class AABB;
class Vector3f;
struct IndexList;
struct LightCullSphere;
struct SceneCullingParameters;

// What light culling hands the module for one range of its visible local lights: the scene's
// culling parameters (data and gate states), the camera query's test object, every local light's
// culling sphere and shadow flag (1 when it casts shadows), and the visible list whose range is
// shortened in place.
struct LightOcclusionRecord
{
    const SceneCullingParameters* parameters;
    const void* test;
    const LightCullSphere* spheres;
    const uint8_t* shadowFlags;
    int32_t* visible;
};

// What shadow caster culling hands the module for one range of one renderer list: the scene's
// culling parameters (data and gate states), the light's shadow query, the renderer list
// (kStaticSceneRenderers for the baked renderers) with its bounds, and the caster index array the
// kept indices are written to (from the range's start on).
struct ShadowCasterOcclusionRecord
{
    const SceneCullingParameters* parameters;
    const void* query;
    int listKind;
    const AABB* bounds;
    int32_t* casters;
};

class IUmbra
{
public:
    virtual ~IUmbra() {}

    // The data built from a copy of the bytes (which may be freed afterwards); null for no bytes,
    // and null with the warning "Loading deprecated Occlusion Culling is not supported. Please
    // rebake the occlusion culling data." when the bytes fail the format check.
    virtual void* LoadOcclusionData(const uint8_t* bytes, int32_t count) = 0;
    // Frees the data; null is ignored.
    virtual void UnloadOcclusionData(void* data) = 0;
    // The byte size of the data's memory image (what a scene writes back).
    virtual int32_t GetOcclusionDataSize(const void* data) = 0;
    // The number of baked renderers (the 32-bit value at byte 64 of the image).
    virtual int32_t GetStaticRendererCount(const void* data) = 0;
    // The index into the scene settings' renderer array of baked renderer i.
    virtual int32_t GetStaticRendererUserIndex(const void* data, int32_t i) = 0;
    // The object that answers box tests against the visibility's query result.
    virtual const void* GetVisibilityTest(void* visibility) = 0;
    // A visibility holding up to the static count of visible static renderer indices, in the
    // given buffer or, with null, in one it allocates (kMemTempJobAlloc); its other storage uses
    // the label.
    virtual void* CreateVisibility(const void* data, int32_t* indexBuffer, MemLabelId label) = 0;
    // Frees the visibility, and the index buffer it allocated when freeBuffer is set.
    virtual void DestroyVisibility(void* visibility, bool freeBuffer, MemLabelId label) = 0;
    // Sets a portal's bit; nothing without data; an index not below the data's portal count logs
    // "Invalid portal index".
    virtual void SetPortalOpen(const void* data, void* gateStates, int32_t portalIndex, bool open) = 0;
    // The gate states of the scene settings' data (kMemCulling), every portal open except those
    // the data names whose OcclusionPortal is loaded (their state, and their portal index is
    // set); null without scene settings, portals in the data or portals in the settings.
    virtual void* CreateGateStates() = 0;
    // List 0 of `lists` becomes the union, in order of first appearance, of the visible static
    // indices of the visibilities (the first one's first).
    virtual void MergeVisibility(IndexList* lists, const void* data, void* const* visibilities, int count) = 0;
    // Runs slice `slice` of `sliceCount` of the camera query (the parameters' world-to-clip
    // matrix, position, culling planes beyond the first six and gate states) with the extra
    // flags OR 2. True when the query failed (the caller falls back to frustum culling).
    virtual bool QueryVisibility(void* visibility, const SceneCullingParameters& parameters, uint32_t extraFlags,
                                 int slice, int sliceCount) = 0;
    // Keeps, in order, the listed indices whose box is visible to the test object, and sets the
    // list's size.
    virtual void CullDynamicBounds(const AABB* bounds, const void* test, IndexList& list) = 0;
    // Shortens visible[start, start + count) to the lights whose sphere's box is visible to the
    // test object; the shadowed ones among them must also pass the data's light query (a sphere
    // reaching a visible cell). The shadowed survivors come first, the others follow, both in list
    // order. Returns the number kept. Runs on job threads.
    virtual int CullLightsByOcclusion(const LightOcclusionRecord& record, int start, int count) = 0;
    // A shadow query of a directional light (kMemTempAlloc), freed with DestroyTempObject; it
    // hides nothing until QueryShadowCasterVisibility has run on it.
    virtual void* CreateShadowQuery() = 0;
    virtual void DestroyTempObject(void* object) = 0;
    // Prepares the query from the camera's visibility, the direction from the light into the
    // scene and the boxes of the camera's visible renderers (copied; none means any receiver):
    // casters whose shadow, swept along the direction, reaches no cell the camera sees, no
    // visible renderer or leaves the camera's view for good are hidden. Returns 0 when the query
    // is ready, else non-zero (the query then hides nothing). Runs on job threads.
    virtual int QueryShadowCasterVisibility(void* cameraVisibility, void* query, const Vector3f& lightDirection,
                                            const AABB* receivers, int receiverCount,
                                            const SceneCullingParameters& parameters) = 0;
    // Writes to record.casters[start...] the indices of [start, start + count) whose caster may
    // throw a visible shadow (for other lists by their box in record.bounds, for the baked
    // renderers by their box in the data, indices beyond the data's renderers dropped) and returns
    // how many. Runs on job threads.
    virtual int CullShadowCastersByOcclusion(const ShadowCasterOcclusionRecord& record, int start, int count) = 0;
    // The data's memory image (GetOcclusionDataSize bytes).
    virtual const uint8_t* GetOcclusionDataImage(const void* data) = 0;
};
