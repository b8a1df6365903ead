#pragma once
// A canvas's batched meshes: entry k of the map holds mesh k ("BatchedMesh", hide flags 61),
// with per sub-mesh the material's instance ID, a property block holding the batch's texture as
// "_MainTex" (or null) and whether the sub-mesh stands for a nested canvas's placeholder.
// Invariants: an entry's three lists have one item per sub-mesh of its mesh; every rebuild
// destroys the previous meshes and blocks; entries the new split does not use keep no mesh.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class Mesh;
class MaterialPropertyBlock;
struct CanvasElement;

struct BatchedMeshEntry
{
    BatchedMeshEntry();
    ~BatchedMeshEntry();
    BatchedMeshEntry(BatchedMeshEntry&&) noexcept;
    BatchedMeshEntry& operator=(BatchedMeshEntry&&) noexcept;

    std::vector<int> materials;
    std::vector<std::unique_ptr<MaterialPropertyBlock>> propertyBlocks;
    Mesh* mesh = nullptr;
    std::vector<uint8_t> placeholderFlags;

    int GetSubMeshCount() const { return int(materials.size()); }
};
typedef std::map<int, BatchedMeshEntry> BatchedMeshMap;

// Orders the elements, groups them into batches and writes the batches into the map's meshes
// (entries 0, 1, ... as needed; nothing drawn with `count` 0).
void BuildCanvasBatches(const CanvasElement* elements, int count, float canvasAlpha, BatchedMeshMap& meshes);
// Destroys every entry's mesh and property blocks; the entries stay, empty.
void ReleaseBatchedMeshes(BatchedMeshMap& meshes);
int CountSubMeshes(const BatchedMeshMap& meshes);
