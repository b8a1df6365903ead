#pragma once
// TreeDatabase: the trees of a terrain asset. It holds the stored tree kinds (prototypes) and the
// trees planted from them (instances), both transferred inside the detail database's record
// (DetailDatabase.h), and per prototype the run-time record the tree renderers draw from: the kind
// of tree, its mesh or level-of-detail group, copies of its materials and imposter materials, and
// the sizes billboards are built from.
//
// Invariants once validated: every instance's index names an existing prototype and every
// component of its position lies in [0, 1]. After RefreshPrototypes there is exactly one derived
// record per stored prototype, at the same index; the material copies belong to the records and
// are destroyed only by RefreshPrototypes and DestroyPrototypeMaterials.
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Terrain/TerrainStoredTypes.h"

class BillboardRenderer;
class LODGroup;
class Mesh;
class Object;
class Heightmap;
class TerrainChangeListener;
namespace Kavri
{
class GameObject;
class Material;
} // namespace Kavri

enum TreeKind
{
    kTreeKindNone = 0, // unusable: its instances are skipped by the renderers
    kTreeKindMesh = 1, // a prefab with a mesh filter and a renderer
    kTreeKindLOD = 2   // a prefab with a level-of-detail group
};

class TreeDatabase
{
public:
    // What the renderers draw a prototype with, derived from its prefab.
    struct Prototype
    {
        Prototype();

        // Fills the record from the stored prototype; false (kind none) with a message when the
        // prefab cannot be drawn as a tree.
        bool Set(const TreePrototype& source, const Object& owner);
        // Copies material i into slot i (and its imposter copy); false when the material's shader
        // names no "BillboardShader" dependency. An index out of range changes nothing.
        bool SetMaterial(int index, Kavri::Material* material);
        // True when the list is not empty and every entry loads, else false with a warning.
        static bool TestMaterials(const dynamic_array<PPtr<Kavri::Material>>& materials,
                                  PPtr<Kavri::GameObject> prefab);
        // True when no material of the (tested) list has an alpha cutoff of 0 or less, else false
        // with a warning.
        static bool TestCutoffs(const dynamic_array<PPtr<Kavri::Material>>& materials, PPtr<Kavri::GameObject> prefab);
        // Destroys the material copies this record holds and empties its slots.
        void DestroyMaterials();

        PPtr<Kavri::GameObject> prefab;
        int kind = kTreeKindNone;
        PPtr<LODGroup> lodGroup;
        PPtr<BillboardRenderer> billboardRenderer;
        PPtr<Mesh> mesh;
        dynamic_array<float> inverseAlphaCutoff;
        dynamic_array<Kavri::Material*> materials; // owned copies
        dynamic_array<ColorRGBAf> materialColors;
        dynamic_array<Kavri::Material*> imposterMaterials; // owned copies, billboard shader
        float treeHeight = 1;
        float treeVisibleHeight = 1;
        float treeWidth = 1;
        float treeAspectRatio = 1;
        AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        float bendFactor = 0;
    };

    // The owning asset: the object messages name, its heightmap and who hears of changes.
    TreeDatabase(const Object* owner, const Heightmap* heightmap, TerrainChangeListener* listener)
        : m_SourceData(owner), m_Heightmap(heightmap), m_Listener(listener)
    {
    }
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    std::vector<TreePrototype>& GetTreePrototypes() { return m_TreePrototypes; }
    const std::vector<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    std::vector<TreeInstance>& GetInstances() { return m_TreeInstances; }
    const std::vector<TreeInstance>& GetInstances() const { return m_TreeInstances; }
    const std::vector<Prototype>& GetPrototypes() const { return m_Prototypes; }
    int GetTreeInstanceCount() const { return static_cast<int>(m_TreeInstances.size()); }
    // The owning asset's terrain size (zero without an owner).
    Vector3f GetHeightmapSize() const;

    // Replaces the prototypes, validates the trees against them and rebuilds the records.
    void SetTreePrototypes(const std::vector<TreePrototype>& prototypes);
    // Rebuilds the derived records (destroying the old material copies) and tells the users to
    // drop their tree renderers (flush all).
    void RefreshPrototypes();
    // After the instance list was replaced as a whole: validates and tells the users.
    void UpdateTreeInstances();
    // Clamps every position into [0, 1] and erases the trees of missing prototypes, with one
    // error per distinct missing index, ascending.
    void ValidateTrees();
    // Loaded data: as ValidateTrees, with a warning naming the asset when trees are dropped; a
    // tree position, scale or rotation or a prototype's bend factor that is not a finite number
    // (scales: or beyond 10000) takes its default first, with one warning a field naming the asset
    // and how many trees had it.
    void CheckLoadedData();
    // Puts every tree's foot on the heightmap.
    void RecalculateTreePositions();
    // Appends the tree with its foot on the heightmap (the given height is ignored); false with
    // an error when its prototype index is out of range.
    bool AddTree(const TreeInstance& tree);
    // Removes the trees of the prototype (-1: of any) whose horizontal distance from (x, z) in
    // normalised terrain coordinates is at most the radius; returns how many went.
    int RemoveTrees(float x, float z, float radius, int prototype);
    // Overwrites one tree and reports that tree's change. The index must be in range.
    void SetTreeInstance(int index, const TreeInstance& tree);
    // Editing prototypes away is an editor operation: logs an error, changes nothing.
    void RemoveTreePrototype(int index);
    // Destroys every record's material copies (the asset is going away).
    void DestroyPrototypeMaterials();

private:
    int RemoveInvalidTrees();
    void ReplaceUnusableTreeNumbers();
    void NotifyUsers(int flags);

    const Object* m_SourceData;
    const Heightmap* m_Heightmap;
    TerrainChangeListener* m_Listener;
    std::vector<TreePrototype> m_TreePrototypes;
    std::vector<TreeInstance> m_TreeInstances;
    std::vector<Prototype> m_Prototypes;
};
