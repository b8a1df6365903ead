#pragma once
// The billboard batch manager: one process-wide object through which every billboard is drawn.
// It keeps one entry per billboard asset in use (counted users), groups up to four assets with
// at most 32 views in all under one generated batch material (assets whose materials have the
// same checksum), builds a small render mesh per asset, sets the camera-dependent values before
// each camera draws, and draws runs of billboards as one dynamic batch of cards whose vertices
// the batch writer expands from 8 words per billboard. Checksums of each asset's material, shape
// and outline decide what is rebuilt at the per-camera update.
#include <map>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

class Camera;
class ChannelAssigns;
class GfxDevice;
class Mesh;
class MeshVertexFormat;
struct BillboardGroup;

enum
{
    kMaxBillboardViews = 32,
    kMaxBillboardGroupSlots = 4,
    kBillboardInstanceWords = 8
};

struct BillboardEntry
{
    int assetID = 0;
    int referenceCount = 0;
    uint32_t shapeChecksum = 0;
    uint32_t meshChecksum = 0;
    BillboardGroup* group = nullptr; // null while not grouped
    BillboardData data;              // the asset's fields when last registered or changed
    Mesh* renderMesh = nullptr;
};

struct BillboardGroup
{
    uint32_t materialChecksum = 0;
    Kavri::Material* rendererMaterial = nullptr;
    bool rendererMaterialDirty = true;
    Kavri::Material* treeMaterial = nullptr;
    bool treeMaterialDirty = true;
    std::vector<BillboardEntry*> slots; // a freed slot holds null and is reused

    int GetOccupiedSlotCount() const;
    int GetViewCount() const;
    int GetSlotOf(const BillboardEntry* entry) const; // -1 when absent
};

// One card vertex as the batch writer expands it (40 bytes): position, packed slot word, card
// coordinates, and (width scale, height scale, rotation, fourth value).
struct BillboardBatchVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
    float instance[4];
};
static_assert(sizeof(BillboardBatchVertex) == 40, "batch vertices are 40 bytes");

class BillboardBatchManager
{
public:
    BillboardBatchManager();
    ~BillboardBatchManager();
    BillboardBatchManager(const BillboardBatchManager&) = delete;
    BillboardBatchManager& operator=(const BillboardBatchManager&) = delete;

    // A user of the asset comes or goes (instance ID 0 is ignored); the last one unregisters it.
    void AddBillboard(int assetID);
    void RemoveBillboard(int assetID);
    // The group's batch material for billboard renderers (or terrain trees), rebuilt first when
    // dirty; null when the asset has no entry or no group.
    Kavri::Material* GetRendererMaterial(int assetID);
    Kavri::Material* GetTreeMaterial(int assetID);
    Mesh* GetRenderMesh(int assetID) const;

    // Unregisters and erases the entries nobody uses.
    void PurgeUnused();
    // Registers entries without a group and follows every grouped asset's changes.
    void Update();
    // The per-camera work: the update (unless the camera draws only layer 31), then the camera
    // properties.
    void PrepareForCamera(const Camera& camera);
    const MaterialPropertyBlock& GetCameraProperties() const { return m_CameraProperties; }
    static void SetCameraProperties(const Camera& camera, MaterialPropertyBlock& block);

    // Batches: a run of billboards whose batch material is the given one. A flush waits until the
    // device has read the previous batch's vertices before it writes the next.
    bool BeginBatch(Kavri::Material* material, const ChannelAssigns& channels);
    void AddInstance(int assetID, const Vector3f& position, float widthScale, float heightScale, float rotation,
                     float extra);
    void FlushBatch();

    // Fills a block with the tree and view values of the asset (as slot 0), "_InstanceData" and
    // the camera vectors.
    void MakeMaterialProperties(MaterialPropertyBlock& block, const Camera& camera, int assetID, float widthScale,
                                float heightScale, float rotation, float extra);

    const BillboardEntry* FindEntry(int assetID) const;
    size_t GetGroupCount() const { return m_Groups.size(); }

private:
    bool RegisterEntry(BillboardEntry& entry);
    void UnregisterEntry(BillboardEntry& entry);
    void RebuildBatchMaterial(BillboardGroup& group, Kavri::Material*& material);
    Kavri::Material* GetBatchMaterial(int assetID, bool trees);
    void WaitForBatchRead();

    std::map<int, BillboardEntry> m_Entries;
    std::vector<BillboardGroup*> m_Groups; // in creation order
    bool m_FaceCameraPosition = false;
    BillboardGroup* m_CurrentGroup = nullptr;
    const ChannelAssigns* m_CurrentChannels = nullptr;
    dynamic_array<uint32_t> m_InstanceData;
    int m_VertexTotal = 0;
    int m_IndexTotal = 0;
    // The last batch's vertices and indices: the device reads them through their addresses (on
    // its render thread, later) until the fence it inserted after the batch passes.
    std::vector<BillboardBatchVertex> m_BatchVertices;
    std::vector<uint16_t> m_BatchIndices;
    GfxDevice* m_BatchDevice = nullptr;
    uint32_t m_BatchFence = 0;
    MaterialPropertyBlock m_CameraProperties;
};

// The manager; null before the renderers' start-up and after their clean-up.
BillboardBatchManager* GetBillboardBatchManagerPtr();

// The properties a billboard draw sets: the batch manager's camera values, the renderer's own
// block, and for a single card its "_InstanceData" (a batch takes each card's values from its
// vertices).
MaterialPropertyBlock MakeBillboardDrawProperties(const MaterialPropertyBlock* custom, const Vector4f* instance);
BillboardBatchManager& GetBillboardBatchManager();

// The render mesh of an asset: one vertex per card vertex with position 0, the packed slot word
// as colour, the card vertex as first texture coordinates and zero second ones; the asset's
// triangles as its one sub-mesh.
Mesh* CreateBillboardRenderMesh(const BillboardData& data, int slotIndex);
// Checksums of the asset data: its size and views, and its outline.
uint32_t ComputeBillboardShapeChecksum(const BillboardData& data);
uint32_t ComputeBillboardMeshChecksum(const BillboardData& data);

// The vertex format of batch vertices (BillboardBatchVertex), made once; its declarations are
// the current device's.
MeshVertexFormat* GetBillboardBatchVertexFormat();

// Expands instances (8 words each) into indices and 40-byte vertices, each instance taking the
// card of its slot's entry (null entries give no geometry). Returns the instances written.
int WriteBillboardBatch(BillboardBatchVertex* vertices, uint16_t* indices, int baseVertex,
                        const BillboardEntry* const slots[kMaxBillboardGroupSlots], const uint32_t* instanceWords,
                        int instanceCount, int& outVertexCount, int& outIndexCount);
