// The occlusion module: IUmbra over our occlusion kit (External/Occlusion). The module manager
// creates it at setup and frees it at clean-up; between the two GetIUmbra answers it.
#include <cstring>
#include "External/Occlusion/OcclusionKit.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Rendering/Occlusion/IUmbra.h"
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"

namespace
{
// The kit's memory callbacks; their last argument goes unused. Both must name the same label,
// because what one allocates the other frees.
void* AllocateCullingMemory(size_t size, void*) { return KAVRI_MALLOC(kMemCulling, size); }
void ReleaseCullingMemory(void* memory, void*) { KAVRI_FREE(kMemCulling, memory); }

const OcclusionKit::Data* KitData(const void* data) { return static_cast<const OcclusionKit::Data*>(data); }

// A visibility handle: the index buffer it allocated itself (or null), then the kit's record.
struct VisibilityBlock
{
    int32_t* ownBuffer;
    OcclusionKit::Visibility* visibility;
};

// A directional light's shadow query: the kit's query and the receiver boxes it points to.
struct ShadowQueryBlock
{
    OcclusionKit::ShadowQuery query;
    OcclusionKit::Box* receivers = nullptr;
};

// Turns a centre and half-size into the kit's two corners. On an axis with centre 5 and extent 2
// the result runs from 3 to 7.
OcclusionKit::Box ToKitBox(const AABB& box)
{
    OcclusionKit::Box result;
    for (int a = 0; a < 3; ++a)
    {
        result.min[a] = box.m_Center[a] - box.m_Extent[a];
        result.max[a] = box.m_Center[a] + box.m_Extent[a];
    }
    return result;
}

// Holds no state of its own: everything lives in the handles it gives out. Loaded data goes into
// CreateVisibility, QueryVisibility fills the handle, and MergeVisibility joins several handles
// into the static renderer list. GetVisibilityTest then supplies the record that the light and
// dynamic-object tests read, so DestroyVisibility must come after those tests.
class OcclusionCullingModule final : public IUmbra
{
public:
    void* LoadOcclusionData(const uint8_t* bytes, int32_t count) override
    {
        // Missing or empty bytes give null without a warning; only data the kit refuses to load is
        // reported below.
        if (bytes == nullptr || count <= 0)
            return nullptr;
        OcclusionKit::Allocator allocator;
        allocator.allocate = &AllocateCullingMemory;
        allocator.release = &ReleaseCullingMemory;
        OcclusionKit::Data* data = OcclusionKit::Load(bytes, size_t(count), &allocator);
        if (data == nullptr)
            WarningString("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion "
                          "culling data.");
        return data;
    }

    void UnloadOcclusionData(void* data) override { OcclusionKit::Unload(static_cast<OcclusionKit::Data*>(data)); }

    int32_t GetOcclusionDataSize(const void* data) override
    {
        return data != nullptr ? int32_t(OcclusionKit::GetImageSize(KitData(data))) : 0;
    }

    const uint8_t* GetOcclusionDataImage(const void* data) override
    {
        return data != nullptr ? OcclusionKit::GetImage(KitData(data)) : nullptr;
    }

    int32_t GetStaticRendererCount(const void* data) override
    {
        return data != nullptr ? int32_t(OcclusionKit::GetObjectCount(KitData(data))) : 0;
    }

    int32_t GetStaticRendererUserIndex(const void* data, int32_t i) override
    {
        // A negative index is caught before the cast, which would turn -1 into 4294967295.
        return data != nullptr && i >= 0 ? OcclusionKit::GetObjectUserIndex(KitData(data), uint32_t(i)) : -1;
    }

    // Unwraps the handle to the kit's own record. CullLightsByOcclusion and CullDynamicBounds cast
    // their test pointer straight to that type, so passing them the handle itself would make them
    // read the wrong memory.
    const void* GetVisibilityTest(void* visibility) override
    {
        return visibility != nullptr ? static_cast<VisibilityBlock*>(visibility)->visibility : nullptr;
    }

    // Places the block and the kit's record in one allocation, so a single free releases both. The
    // index buffer stays separate: the caller's if given, otherwise one made here.
    void* CreateVisibility(const void* data, int32_t* indexBuffer, MemLabelId label) override
    {
        if (data == nullptr)
            return nullptr;
        // Rounds the block up to a multiple of 16, so the kit's record starts at a 16-byte offset
        // from the allocation. With 8-byte pointers the block is 16 bytes and stays 16; with
        // 4-byte pointers it is 8 and becomes 16.
        const size_t header = (sizeof(VisibilityBlock) + 15) / 16 * 16;
        uint8_t* memory =
            static_cast<uint8_t*>(KAVRI_MALLOC(label, header + OcclusionKit::VisibilitySize(KitData(data))));
        VisibilityBlock* block = reinterpret_cast<VisibilityBlock*>(memory);
        block->ownBuffer = nullptr;
        if (indexBuffer == nullptr)
        {
            const size_t count = OcclusionKit::GetObjectCount(KitData(data));
            // One index per static object is the most a query can list. With no objects there is
            // still room for one, so the request is never for zero bytes.
            block->ownBuffer =
                static_cast<int32_t*>(KAVRI_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * (count > 0 ? count : 1)));
            indexBuffer = block->ownBuffer;
        }
        block->visibility = OcclusionKit::CreateVisibility(KitData(data), memory + header, indexBuffer);
        return block;
    }

    // Needs the label given to CreateVisibility. A buffer supplied by the caller is never freed
    // here, since ownBuffer is null then. With freeBuffer false a buffer made by CreateVisibility
    // outlives the block, and so does the duty to free it under kMemTempJobAlloc.
    void DestroyVisibility(void* visibility, bool freeBuffer, MemLabelId label) override
    {
        if (visibility == nullptr)
            return;
        VisibilityBlock* block = static_cast<VisibilityBlock*>(visibility);
        if (freeBuffer && block->ownBuffer != nullptr)
            KAVRI_FREE(kMemTempJobAlloc, block->ownBuffer);
        KAVRI_FREE(label, block);
    }

    void SetPortalOpen(const void* data, void* gateStates, int32_t portalIndex, bool open) override
    {
        if (data == nullptr)
            return;
        // The sign is tested before the cast to unsigned. The range check comes before the gate
        // test, so a bad index is reported even when there are no gate states to change.
        if (portalIndex < 0 || uint32_t(portalIndex) >= OcclusionKit::GetPortalCount(KitData(data)))
        {
            ErrorString("Invalid portal index");
            return;
        }
        if (gateStates != nullptr)
            OcclusionKit::SetPortalOpen(KitData(data), gateStates, uint32_t(portalIndex), open);
    }

    // Builds the open or closed state of the scene's portals and tells each loaded portal object
    // its index in the kit. Returns null when there is no data or no portals. The module keeps no
    // pointer to the result, so it belongs to the caller.
    void* CreateGateStates() override
    {
        SceneSettings* settings = GetSceneSettingsPtr();
        if (settings == nullptr || settings->GetOcclusionData() == nullptr)
            return nullptr;
        const OcclusionKit::Data* data = KitData(settings->GetOcclusionData());
        const uint32_t portalCount = OcclusionKit::GetPortalCount(data);
        std::vector<PPtr<OcclusionPortal>>& portals = settings->GetPVSPortalsArray();
        if (portalCount == 0 || portals.empty())
            return nullptr;
        void* gates = KAVRI_MALLOC(kMemCulling, OcclusionKit::GateStatesSize(data));
        OcclusionKit::InitGateStates(data, gates, true);
        // Signed 64-bit arithmetic lets a user index below the renderer count come out negative
        // and be skipped, rather than wrap round. With 100 renderers, user index 103 means
        // portals[3] and user index 40 gives -60.
        const int64_t rendererCount = int64_t(settings->GetPVSObjectsArray().size());
        for (uint32_t i = 0; i < portalCount; ++i)
        {
            // Portal user indices follow the renderer ones.
            const int64_t u = int64_t(OcclusionKit::GetPortalUserIndex(data, i)) - rendererCount;
            if (u < 0 || u >= int64_t(portals.size()))
                continue;
            // A portal whose object isn't loaded keeps the state InitGateStates gave it.
            OcclusionPortal* portal = portals[size_t(u)].GetIfLoaded();
            if (portal == nullptr)
                continue;
            // The object is given the kit's index i, not its place in the settings array, because
            // i is what SetPortalOpen expects later.
            portal->SetPortalIndex(int32_t(i));
            OcclusionKit::SetPortalOpen(data, gates, i, portal->CalculatePortalEnabled());
        }
        return gates;
    }

    // Joins the results of several queries into the first handle's record, then publishes them as
    // the static renderer list. The early return leaves the lists untouched, so a caller can't
    // count on an empty list in that case.
    void MergeVisibility(IndexList* lists, const void* data, void* const* visibilities, int count) override
    {
        if (data == nullptr || visibilities == nullptr || count <= 0)
            return;
        OcclusionKit::Visibility* kit[16];
        if (count > 16)
            count = 16;
        for (int i = 0; i < count; ++i)
            kit[i] = static_cast<VisibilityBlock*>(visibilities[i])->visibility;
        int merged = OcclusionKit::Merge(kit, count);
        int32_t* indices = OcclusionKit::GetVisibleObjects(kit[0], nullptr);
        IndexList& list = lists[kStaticSceneRenderers];
        // The list can't grow here, so its reserved size is the upper limit on what is copied.
        if (merged > list.reservedSize)
            merged = list.reservedSize;
        // When the first handle was created over the list's own buffer the indices are already in
        // place and only the size is set. Otherwise they are copied with memmove, which allows the
        // two ranges to overlap.
        if (indices != list.indices && merged > 0)
            std::memmove(list.indices, indices, sizeof(int32_t) * size_t(merged));
        list.size = merged;
    }

    // Returns true when there is no result to use: no handle, no occlusion data, or a query that
    // didn't end with kResultOk. False means the handle has been filled for this slice.
    bool QueryVisibility(void* visibility, const SceneCullingParameters& parameters, uint32_t extraFlags, int slice,
                         int sliceCount) override
    {
        if (visibility == nullptr || parameters.occlusionData == nullptr)
            return true;
        OcclusionKit::View view;
        std::memcpy(view.worldToClip, parameters.worldToClipMatrix.GetPtr(), sizeof(view.worldToClip));
        for (int a = 0; a < 3; ++a)
            view.position[a] = parameters.position[a];
        OcclusionKit::Plane extra[OcclusionKit::kMaxExtraPlanes];
        int extraCount = 0;
        // Planes 0 to 5 are skipped, as the view frustum is already covered by the clip matrix and
        // kQueryFrustum. With eight culling planes, 6 and 7 are passed as extra ones, up to the
        // kit's limit.
        for (int i = 6; i < parameters.cullingPlaneCount && extraCount < OcclusionKit::kMaxExtraPlanes; ++i)
        {
            const Plane& plane = parameters.cullingPlanes[i];
            OcclusionKit::Plane& out = extra[extraCount++];
            for (int a = 0; a < 3; ++a)
                out.normal[a] = plane.normal[a];
            out.distance = plane.distance;
        }
        // The view points into a local array, so it is valid only until this method returns.
        view.extraPlanes = extra;
        view.extraPlaneCount = extraCount;
        const OcclusionKit::Result result = OcclusionKit::Query(
            KitData(parameters.occlusionData), parameters.gateStates, view, extraFlags | OcclusionKit::kQueryFrustum,
            static_cast<VisibilityBlock*>(visibility)->visibility, slice, sliceCount);
        return result != OcclusionKit::kResultOk;
    }

    // Filters count light indices from start in place and returns how many remain. Without a
    // visibility record nothing is culled and the order stays as it was.
    int CullLightsByOcclusion(const LightOcclusionRecord& record, int start, int count) override
    {
        const OcclusionKit::Visibility* visibility = static_cast<const OcclusionKit::Visibility*>(record.test);
        if (visibility == nullptr)
            return count;
        // The box test, then the shadowed lights' reach into the visible cells; the shadowed
        // survivors move to the front, the unshadowed visible ones follow in list order.
        int32_t* lights = record.visible + start;
        int shadowed = 0;
        int unshadowed = 0;
        int32_t* others = static_cast<int32_t*>(KAVRI_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(count)));
        for (int i = 0; i < count; ++i)
        {
            const int32_t light = lights[i];
            const LightCullSphere& sphere = record.spheres[light];
            const AABB box(sphere.center, Vector3f(sphere.radius, sphere.radius, sphere.radius));
            if (!OcclusionKit::IsBoxVisible(visibility, ToKitBox(box)))
                continue;
            if (record.shadowFlags[light] == 0)
                others[unshadowed++] = light;
            else if (OcclusionKit::IsSphereVisible(visibility, sphere.center.GetPtr(), sphere.radius))
                lights[shadowed++] = light;
        }
        // If lights 4, 7, 2, 9 are all visible and 7 and 9 cast shadows, the list becomes 7, 9, 4,
        // 2 and the result is 4.
        for (int i = 0; i < unshadowed; ++i)
            lights[shadowed + i] = others[i];
        KAVRI_FREE(kMemTempJobAlloc, others);
        return shadowed + unshadowed;
    }

    void* CreateShadowQuery() override
    {
        ShadowQueryBlock* block = KAVRI_NEW(ShadowQueryBlock, kMemTempAlloc)();
        return block;
    }

    void DestroyTempObject(void* object) override
    {
        ShadowQueryBlock* block = static_cast<ShadowQueryBlock*>(object);
        if (block == nullptr)
            return;
        // The receivers are a plain array that deleting the block doesn't release, so they go
        // first, while the pointer can still be read.
        if (block->receivers != nullptr)
            KAVRI_FREE(kMemTempAlloc, block->receivers);
        KAVRI_DELETE(block, kMemTempAlloc);
    }

    // Prepares a query that CullShadowCastersByOcclusion reads later, and returns the kit's result
    // code. The receiver boxes are copied into the block because the kit's query keeps pointing to
    // them after this call.
    int QueryShadowCasterVisibility(void* cameraVisibility, void* query, const Vector3f& lightDirection,
                                    const AABB* receivers, int receiverCount,
                                    const SceneCullingParameters& parameters) override
    {
        ShadowQueryBlock* block = static_cast<ShadowQueryBlock*>(query);
        if (block == nullptr || cameraVisibility == nullptr || parameters.occlusionData == nullptr)
            return OcclusionKit::kResultBadArgument;
        // The same block can be used for another query: the earlier boxes are freed and the
        // pointer cleared, so a call without receivers leaves nothing stale for DestroyTempObject
        // to free again.
        if (block->receivers != nullptr)
            KAVRI_FREE(kMemTempAlloc, block->receivers);
        block->receivers = nullptr;
        const int count = receivers != nullptr && receiverCount > 0 ? receiverCount : 0;
        if (count > 0)
        {
            block->receivers =
                static_cast<OcclusionKit::Box*>(KAVRI_MALLOC(kMemTempAlloc, sizeof(OcclusionKit::Box) * size_t(count)));
            for (int i = 0; i < count; ++i)
                block->receivers[i] = ToKitBox(receivers[i]);
        }
        return OcclusionKit::QueryShadowCasters(static_cast<VisibilityBlock*>(cameraVisibility)->visibility,
                                                lightDirection.GetPtr(), block->receivers, count, &block->query);
    }

    // Writes the surviving casters of one range from casters + start and returns their number. For
    // bounds, each range writes only within its own part of the array, so the parts still have to
    // be joined afterwards.
    int CullShadowCastersByOcclusion(const ShadowCasterOcclusionRecord& record, int start, int count) override
    {
        const ShadowQueryBlock* block = static_cast<const ShadowQueryBlock*>(record.query);
        const OcclusionKit::ShadowQuery* query = block != nullptr ? &block->query : nullptr;
        int32_t* out = record.casters + start;
        if (start < 0 || count <= 0)
            return 0;
        // Static renderers are tested from the occlusion data itself, by object index; other lists
        // need their bounds.
        if (record.listKind == kStaticSceneRenderers)
        {
            if (record.parameters == nullptr || record.parameters->occlusionData == nullptr)
                return 0;
            return OcclusionKit::CullStaticShadowCasters(KitData(record.parameters->occlusionData), query,
                                                         uint32_t(start), uint32_t(count), out);
        }
        int kept = 0;
        for (int i = start; i < start + count; ++i)
            if (OcclusionKit::IsShadowCasterVisible(query, ToKitBox(record.bounds[i])))
                out[kept++] = i;
        // Indices are absolute, not relative to start. With start 8 and count 4, if 9 and 11
        // survive then casters[8] is 9, casters[9] is 11 and the result is 2.
        return kept;
    }

    // Compacts the list in place and keeps its order; kept never passes i, so unread entries
    // survive. If 5 is hidden, 3, 5, 8 becomes 3, 8 with size 2.
    void CullDynamicBounds(const AABB* bounds, const void* test, IndexList& list) override
    {
        const OcclusionKit::Visibility* visibility = static_cast<const OcclusionKit::Visibility*>(test);
        int kept = 0;
        for (int i = 0; i < list.size; ++i)
        {
            const int32_t index = list.indices[i];
            if (OcclusionKit::IsBoxVisible(visibility, ToKitBox(bounds[index])))
                list.indices[kept++] = index;
        }
        list.size = kept;
    }
};

OcclusionCullingModule* gOcclusionModule = nullptr;
} // namespace

void SetupOcclusionModule()
{
    // A repeated setup keeps the existing module, so handles and pointers already given out stay
    // valid.
    if (gOcclusionModule != nullptr)
        return;
    gOcclusionModule = KAVRI_NEW(OcclusionCullingModule, kMemCulling)();
    SetIUmbra(gOcclusionModule);
}

void CleanupOcclusionModule()
{
    // The interface is withdrawn before the delete, so GetIUmbra can't return a destroyed module.
    // Clearing the pointer afterwards lets a later setup create a new one.
    SetIUmbra(nullptr);
    KAVRI_DELETE(gOcclusionModule, kMemCulling);
    gOcclusionModule = nullptr;
}
