/*
 * Keeps a terrain's tree list and its prototypes in a state that can be drawn. Each source
 * prototype has one record at the same position, holding the measurements and material copies
 * taken from its prefab, and a tree's index refers to both lists. SetTreePrototypes therefore
 * validates the trees against the new list before it rebuilds the records. AddTree and RemoveTrees
 * change the trees, validate them and then tell the listener, so that it sees a consistent list.
 * The material copies belong to the records and have to be destroyed before the records are
 * dropped.
 */
#include "Runtime/Terrain/TreeDatabase.h"
#include <algorithm>
#include <cmath>
#include <set>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Shaders/Language/RuntimeShader.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/TerrainChangedFlags.h"

using Kavri::GameObject;
using Kavri::Material;

namespace
{
constexpr int kTreeMaterialHideFlags = 61;

const char* PrefabName(PPtr<GameObject> prefab)
{
    const GameObject* object = prefab.IsNull() ? nullptr : static_cast<GameObject*>(prefab);
    // A missing prefab gives an empty name, so the text can go straight into a %s.
    return object != nullptr ? object->GetName() : "";
}

int PrefabID(PPtr<GameObject> prefab)
{
    const GameObject* object = prefab.IsNull() ? nullptr : static_cast<GameObject*>(prefab);
    return object != nullptr ? object->GetInstanceID() : 0;
}

void WarnTree(const char* format, PPtr<GameObject> prefab)
{
    // The name is the only argument passed on, so a format given here must hold exactly one %s.
    WarningStringObject(Format(format, PrefabName(prefab)).c_str(), PrefabID(prefab));
}

// Looks for the dependency called "BillboardShader" among those the shader declares. Null means
// that there is none, which SetMaterial reports by returning false.
Shader* TreeBillboardShaderOf(Shader& shader)
{
    const RuntimeShader* runtime = shader.GetOwnRuntimeShader();
    if (runtime == nullptr)
        return nullptr;
    for (const auto& [name, value] : runtime->dependencies)
        if (name == "BillboardShader")
            return FindShaderForDependency(value, shader.GetDependencies(), shader.IsBaked());
    return nullptr;
}

// Takes the slot by reference and leaves it null, so destroying the same slot again does nothing.
void DestroyMaterialCopy(Material*& material)
{
    if (material != nullptr)
        DestroySingleObject(material);
    material = nullptr;
}

// The box, in the group's own space, holding the local bounds of every renderer of every level.
AABB LODGroupLocalBounds(LODGroup& group)
{
    const Transform* groupTransform =
        group.GetGameObjectPtr() != nullptr ? group.GetGameObjectPtr()->QueryComponent<Transform>() : nullptr;
    // A group without a transform is measured as if its space were world space.
    const Matrix4x4f worldToGroup =
        groupTransform != nullptr ? groupTransform->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    MinMaxAABB box;
    for (const LOD& level : group.GetLODs())
        for (const LODRenderer& entry : level.renderers)
        {
            Renderer* renderer = entry.renderer.IsNull() ? nullptr : static_cast<Renderer*>(entry.renderer);
            AABB local;
            // Renderers whose local bounds cannot be worked out are left out instead of making the
            // whole group fail.
            if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr ||
                !CalculateLocalAABB(*renderer->GetGameObjectPtr(), local))
                continue;
            Matrix4x4f toGroup = worldToGroup;
            // The product takes a point from the renderer's space to the world and from there into
            // the group's space, so the result does not depend on where the prefab stands.
            if (const Transform* transform = renderer->GetTransform())
                MultiplyMatrices4x4(worldToGroup, transform->GetLocalToWorldMatrix(), toGroup);
            AABB inGroup;
            TransformAABBSlow(local, toGroup, inGroup);
            box.Encapsulate(inGroup.GetMin());
            box.Encapsulate(inGroup.GetMax());
        }
    // When nothing could be measured the box has zero height, which makes Set refuse the prefab.
    return box.IsValid() ? AABB(box) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}
} // namespace

TreeDatabase::Prototype::Prototype()
    : inverseAlphaCutoff(kMemTerrain), materials(kMemTerrain), materialColors(kMemTerrain),
      imposterMaterials(kMemTerrain)
{
}

// RefreshPrototypes calls this both before it clears the records and after a failed Set. The slots
// stay in place as nulls.
void TreeDatabase::Prototype::DestroyMaterials()
{
    for (Material*& material : materials)
        DestroyMaterialCopy(material);
    for (Material*& material : imposterMaterials)
        DestroyMaterialCopy(material);
}

// Has to pass before TestCutoffs or SetMaterial sees the list, since TestCutoffs dereferences each
// entry unchecked. A list without entries is refused too.
bool TreeDatabase::Prototype::TestMaterials(const dynamic_array<PPtr<Material>>& list, PPtr<GameObject> prefab)
{
    if (list.empty())
    {
        WarnTree("The tree %s couldn't be instanced because it has no material.", prefab);
        return false;
    }
    for (PPtr<Material> material : list)
        if (material.IsNull() || static_cast<Material*>(material) == nullptr)
        {
            WarnTree("The tree %s couldn't be instanced because one of the materials is missing.", prefab);
            return false;
        }
    return true;
}

bool TreeDatabase::Prototype::TestCutoffs(const dynamic_array<PPtr<Material>>& list, PPtr<GameObject> prefab)
{
    static const Tintral::FastPropertyName kCutoff("_Cutoff");
    for (PPtr<Material> reference : list)
    {
        Material& material = *static_cast<Material*>(reference);
        // Written as a negated comparison so that a cutoff that is not a number is refused along
        // with zero and negative ones. Materials without the property pass.
        if (material.HasProperty(kCutoff) && !(material.GetFloat(kCutoff) > 0))
        {
            // The imposter shader divides by the cutoff.
            WarnTree("The tree %s couldn't be instanced because one of its materials has an alpha cutoff of 0.",
                     prefab);
            return false;
        }
    }
    return true;
}

// False means only that no billboard shader was found; Set answers that with a warning and keeps
// the tree. An index out of range or a null material changes nothing and returns true.
bool TreeDatabase::Prototype::SetMaterial(int index, Material* material)
{
    if (index < 0 || index >= static_cast<int>(materials.size()) || material == nullptr)
        return true;
    static const Tintral::FastPropertyName kColor("_Color");
    static const Tintral::FastPropertyName kCutoff("_Cutoff");
    static const Tintral::FastPropertyName kHalfOverCutoff("_HalfOverCutoff");
    static const Tintral::FastPropertyName kBendTree("_TerrainEngineBendTree");
    const size_t i = static_cast<size_t>(index);
    // A material without a colour counts as white, which leaves a product with it unchanged.
    materialColors[i] = material->HasProperty(kColor) ? material->GetColor(kColor) : ColorRGBAf(1, 1, 1, 1);
    inverseAlphaCutoff[i] = 1;
    if (material->HasProperty(kCutoff))
    {
        // A cutoff of 0 (or not a number) would give an infinite factor: such a material is
        // drawn as if it had no cutoff.
        const float cutoff = material->GetFloat(kCutoff);
        // The factor turns the material's own cutoff into a common one of one half: a cutoff of
        // 0.25 gives 2, and 0.25 * 2 = 0.5.
        inverseAlphaCutoff[i] = cutoff > 0 ? 0.5f / cutoff : 1.0f;
    }
    // The slot may hold a copy from an earlier call, which would be lost if it were overwritten
    // without being destroyed. Working on copies leaves the prefab's own material unchanged.
    DestroyMaterialCopy(materials[i]);
    materials[i] = Material::CreateMaterial(*material, kTreeMaterialHideFlags);
    DestroyMaterialCopy(imposterMaterials[i]);
    Material* imposter = Material::CreateMaterial(*material, kTreeMaterialHideFlags);
    imposterMaterials[i] = imposter;
    Shader* own = imposter->GetShader();
    Shader* billboard = own != nullptr ? TreeBillboardShaderOf(*own) : nullptr;
    // Both copies stay in their slots at this point, the imposter still with the source material's
    // shader.
    if (billboard == nullptr)
        return false;
    // The shader is exchanged first and the values its drawing needs are set on it afterwards. The
    // identity matrix stands for a tree that is not bent.
    imposter->SetShader(billboard);
    imposter->SetColor(kColor, materialColors[i]);
    imposter->SetFloat(kHalfOverCutoff, inverseAlphaCutoff[i]);
    imposter->SetMatrix(kBendTree, Matrix4x4f::identity);
    return true;
}

// Fills the record from the prefab in one of two ways: from a mesh filter and renderer on the
// prefab itself, or else from its level-of-detail group. On failure it may leave a partly filled
// record, which the caller has to clean up and replace.
bool TreeDatabase::Prototype::Set(const TreePrototype& source, const Object& owner)
{
    // Cleared first, so that the early returns leave a record that counts as no tree.
    kind = kTreeKindNone;
    GameObject* object = source.prefab.IsNull() ? nullptr : static_cast<GameObject*>(source.prefab);
    if (object == nullptr)
    {
        ErrorStringObject("A tree couldn't be loaded because the prefab is missing.", owner.GetInstanceID());
        return false;
    }
    if (!object->IsPersistent())
    {
        ErrorStringObject(Format("Tree '%s' couldn't be selected because it is not an asset.", object->GetName()),
                          owner.GetInstanceID());
        return false;
    }
    prefab = source.prefab;
    MeshFilter* filter = object->QueryComponent<MeshFilter>();
    Renderer* renderer = object->QueryComponent<Renderer>();
    LODGroup* group = object->QueryComponent<LODGroup>();
    Mesh* filterMesh =
        filter != nullptr && !filter->GetSharedMesh().IsNull() ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    // The mesh way wins: when the prefab has a mesh and a renderer, a group on it is not looked at
    // for drawing.
    if (filterMesh != nullptr && renderer != nullptr)
    {
        const dynamic_array<PPtr<Material>>& list = renderer->GetMaterialArray();
        // The order matters, because the cutoff test dereferences the materials that the first
        // test has found to be present.
        if (!TestMaterials(list, prefab) || !TestCutoffs(list, prefab))
            return false;
        kind = kTreeKindMesh;
        mesh = filterMesh;
        // The four lists get their size before the loop, as SetMaterial ignores an index beyond
        // them. The null entries tell it that there is no older copy to destroy.
        materials.resize(list.size(), nullptr);
        imposterMaterials.resize(list.size(), nullptr);
        materialColors.resize(list.size(), ColorRGBAf(1, 1, 1, 1));
        inverseAlphaCutoff.resize(list.size(), 1.0f);
        for (size_t i = 0; i < list.size(); ++i)
            if (!SetMaterial(static_cast<int>(i), static_cast<Material*>(list[i])))
                WarnTree("The tree %s must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will "
                         "not work correctly.",
                         prefab);
        bounds = filterMesh->GetLocalAABB();
    }
    else if (group == nullptr)
    {
        WarnTree("The tree %s couldn't be instanced because the prefab contains no valid mesh renderer.", prefab);
        return false;
    }
    else
    {
        const std::vector<LOD>& levels = group->GetLODs();
        PPtr<BillboardRenderer> billboard;
        for (size_t level = 0; level < levels.size(); ++level)
            for (const LODRenderer& entry : levels[level].renderers)
            {
                Renderer* member = entry.renderer.IsNull() ? nullptr : static_cast<Renderer*>(entry.renderer);
                // A level entry that is empty or resolves to nothing matches neither type and ends
                // in the last branch, which refuses the prefab. Mesh renderers are checked for
                // missing materials only, since this kind makes no copies here.
                if (member != nullptr && member->IsDerivedFrom<MeshRenderer>())
                {
                    if (!TestMaterials(member->GetMaterialArray(), prefab))
                        return false;
                }
                else if (member != nullptr && member->IsDerivedFrom<BillboardRenderer>())
                {
                    billboard = static_cast<BillboardRenderer*>(member);
                    // With three levels a billboard is accepted at level 2 only.
                    if (level + 1 != levels.size())
                    {
                        WarnTree("The tree %s couldn't be instanced because billboard can only appear as the last LOD.",
                                 prefab);
                        return false;
                    }
                }
                else
                {
                    WarnTree("The tree %s couldn't be instanced because one of its LODs contains renderer of type "
                             "other than MeshRenderer and BillboardRenderer.",
                             prefab);
                    return false;
                }
            }
        kind = kTreeKindLOD;
        lodGroup = group;
        billboardRenderer = billboard;
        bounds = LODGroupLocalBounds(*group);
    }
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    // The negated comparison also catches a height that is not a number.
    if (!(e.y > 0))
    {
        // Billboards are sized by the height: a flat tree would divide by zero.
        WarnTree("The tree %s couldn't be instanced because its bounds have no height.", prefab);
        kind = kTreeKindNone;
        return false;
    }
    // Heights are measured from the prefab's origin, where the tree meets the ground. With centre
    // y 1.5 and extent y 2 the visible height is 3.5 and the full height 4, so 0.5 lies below
    // ground.
    treeVisibleHeight = c.y + e.y;
    treeHeight = 2 * e.y;
    // Takes the side of the box farthest from the vertical axis through the origin, since a
    // billboard turns about that axis. With centre x 0.5 and extent x 1 the sides are at 1.5 and
    // -0.5; if z reaches no farther, the width is 1.9 * 1.5 = 2.85.
    treeWidth = 1.9f * std::max(std::max(std::fabs(c.x + e.x), std::fabs(c.x - e.x)),
                                std::max(std::fabs(c.z + e.z), std::fabs(c.z - e.z)));
    treeAspectRatio = treeWidth / treeHeight;
    bendFactor = source.bendFactor;
    return true;
}

Vector3f TreeDatabase::GetHeightmapSize() const
{
    return m_Heightmap != nullptr ? m_Heightmap->GetSize() : Vector3f(0, 0, 0);
}

void TreeDatabase::SetTreePrototypes(const std::vector<TreePrototype>& prototypes)
{
    m_TreePrototypes = prototypes;
    // Trees whose index the new list no longer covers go first: when three prototypes become two,
    // the trees with index 2 are removed before the listener hears of the change.
    ValidateTrees();
    RefreshPrototypes();
}

void TreeDatabase::RefreshPrototypes()
{
    // Must come before the clear, which drops the only pointers to the copies.
    DestroyPrototypeMaterials();
    m_Prototypes.clear();
    // One record per source prototype, including those that fail, so that a tree's index keeps
    // pointing at the right record.
    m_Prototypes.resize(m_TreePrototypes.size());
    for (size_t i = 0; i < m_TreePrototypes.size(); ++i)
        if (m_SourceData == nullptr || !m_Prototypes[i].Set(m_TreePrototypes[i], *m_SourceData))
        {
            // A failed Set may have made copies before it gave up.
            m_Prototypes[i].DestroyMaterials();
            m_Prototypes[i] = Prototype();
        }
    NotifyUsers(kTerrainChangedFlushAll);
}

void TreeDatabase::UpdateTreeInstances()
{
    ValidateTrees();
    NotifyUsers(kTerrainChangedTrees);
}

// Clamps the positions and removes trees whose index has no prototype, returning how many went.
// The set reports each bad index once: three trees with index 5 give one error and a result of 3.
int TreeDatabase::RemoveInvalidTrees()
{
    const int count = static_cast<int>(m_TreePrototypes.size());
    std::set<int> missing;
    const size_t before = m_TreeInstances.size();
    // The clamp comes before the index check, so it reaches every tree that is kept: 1.2 becomes 1
    // and -0.1 becomes 0.
    std::erase_if(m_TreeInstances, [&](TreeInstance& tree) {
        // Not a number clamps to 0, so every stored position is usable.
        for (int axis = 0; axis < 3; ++axis)
            tree.position[axis] = tree.position[axis] > 0 ? std::min(tree.position[axis], 1.0f) : 0.0f;
        if (tree.index >= 0 && tree.index < count)
            return false;
        missing.insert(tree.index);
        return true;
    });
    for (int index : missing)
        ErrorStringObject(Format("Tree removed: invalid prototype %d", index).c_str(),
                          m_SourceData != nullptr ? m_SourceData->GetInstanceID() : 0);
    return static_cast<int>(before - m_TreeInstances.size());
}

void TreeDatabase::ValidateTrees() { RemoveInvalidTrees(); }

namespace
{
constexpr float kLargestTreeScale = 10000.0f;

// Replaces the field of each record when the check refuses it; answers how many were replaced.
template<class Record>
int ReplaceEach(std::vector<Record>& records, float Record::*field, bool (*usable)(float), float replacement)
{
    int replaced = 0;
    for (Record& record : records)
        if (!usable(record.*field))
        {
            record.*field = replacement;
            ++replaced;
        }
    return replaced;
}

bool IsFiniteTreeNumber(float value) { return std::isfinite(value); }
// A scale of exactly 10000 is still accepted, and so are negative scales down to -10000.
bool IsUsableScale(float value) { return std::isfinite(value) && std::fabs(value) <= kLargestTreeScale; }
} // namespace

void TreeDatabase::ReplaceUnusableTreeNumbers()
{
    struct Field
    {
        const char* name;
        int replaced;
        const char* what; // what was wrong with the stored values
        float replacement;
    };
    int positions = 0;
    for (TreeInstance& tree : m_TreeInstances)
    {
        bool replaced = false;
        // The validation's clamp then takes each axis into [0, 1].
        for (int axis = 0; axis < 3; ++axis)
            if (!std::isfinite(tree.position[axis]))
            {
                tree.position[axis] = 0;
                replaced = true;
            }
        // Adds 1 per tree, however many of its axes were replaced, because the warning counts
        // trees.
        positions += replaced;
    }
    // The replacing happens while this table is being filled, so it is done even when there is no
    // source data to name in a warning.
    const Field fields[] = {
        {"position", positions, "not a finite number", 0},
        {"widthScale", ReplaceEach(m_TreeInstances, &TreeInstance::widthScale, &IsUsableScale, 1.0f),
         "not a finite number or beyond 10000", 1},
        {"heightScale", ReplaceEach(m_TreeInstances, &TreeInstance::heightScale, &IsUsableScale, 1.0f),
         "not a finite number or beyond 10000", 1},
        {"rotation", ReplaceEach(m_TreeInstances, &TreeInstance::rotation, &IsFiniteTreeNumber, 0.0f),
         "not a finite number", 0},
    };
    const int bendFactors = ReplaceEach(m_TreePrototypes, &TreePrototype::bendFactor, &IsFiniteTreeNumber, 1.0f);
    if (m_SourceData == nullptr)
        return;
    // One warning per field with a count, so a large damaged list does not produce a message for
    // each tree.
    for (const Field& field : fields)
        if (field.replaced != 0)
            WarningStringObject(Format("TerrainData '%s': the stored %s of %d trees is %s; %g is used.",
                                       m_SourceData->GetName(), field.name, field.replaced, field.what,
                                       double(field.replacement)),
                                m_SourceData->GetInstanceID());
    if (bendFactors != 0)
        WarningStringObject(Format("TerrainData '%s': the stored bendFactor of %d tree prototypes is not a finite "
                                   "number; 1 is used.",
                                   m_SourceData->GetName(), bendFactors),
                            m_SourceData->GetInstanceID());
}

void TreeDatabase::CheckLoadedData()
{
    // Has to run before the removal, whose clamp would turn bad positions into ordinary numbers
    // without a word, an infinite one even into 1 instead of 0.
    ReplaceUnusableTreeNumbers();
    // Trees are checked against the prototype count, so the prototypes must be loaded by now.
    const int removed = RemoveInvalidTrees();
    if (removed == 0 || m_SourceData == nullptr)
        return;
    // Gives the total for the terrain, in addition to the errors that name each bad index.
    WarningStringObject(Format("TerrainData '%s': %d trees name a tree prototype that does not exist (%d "
                               "prototypes); they are removed.",
                               m_SourceData->GetName(), removed, static_cast<int>(m_TreePrototypes.size()))
                            .c_str(),
                        m_SourceData->GetInstanceID());
}

void TreeDatabase::RecalculateTreePositions()
{
    if (m_Heightmap != nullptr)
    {
        const Heightmap& heightmap = *m_Heightmap;
        const float height = heightmap.GetSize().y;
        // A tree's y is stored as a fraction of the terrain's height: ground at 50 on a terrain
        // 200 high gives 0.25. A terrain of height 0 gives 0 and avoids the division. Without a
        // heightmap the stored y is kept.
        for (TreeInstance& tree : m_TreeInstances)
            tree.position.y =
                height != 0 ? heightmap.GetInterpolatedHeight(tree.position.x, tree.position.z) / height : 0.0f;
    }
    ValidateTrees();
    NotifyUsers(kTerrainChangedTrees);
}

bool TreeDatabase::AddTree(const TreeInstance& tree)
{
    // Checked before the tree is stored; otherwise the validation below would quietly undo the
    // addition while the caller was told it succeeded.
    if (tree.index < 0 || tree.index >= static_cast<int>(m_TreePrototypes.size()))
    {
        ErrorString(Format("Cannot add tree instance: invalid prototype index %d", tree.index).c_str());
        return false;
    }
    m_TreeInstances.push_back(tree);
    TreeInstance& added = m_TreeInstances.back();
    if (m_Heightmap != nullptr)
    {
        const Heightmap& heightmap = *m_Heightmap;
        const float height = heightmap.GetSize().y;
        // The caller's y is replaced by the ground height whenever there is a heightmap.
        added.position.y =
            height != 0 ? heightmap.GetInterpolatedHeight(added.position.x, added.position.z) / height : 0.0f;
    }
    // The validation may move or remove entries, so the reference to the added tree must not be
    // used after this.
    ValidateTrees();
    NotifyUsers(kTerrainChangedTrees);
    return true;
}

// Centre and radius are in the same units as the stored positions, fractions of the terrain from 0
// to 1, and height is ignored. A prototype of -1 matches trees of every kind.
int TreeDatabase::RemoveTrees(float x, float z, float radius, int prototype)
{
    const float radiusSq = radius * radius;
    std::vector<TreeInstance> kept;
    kept.reserve(m_TreeInstances.size());
    for (const TreeInstance& tree : m_TreeInstances)
    {
        const float dx = tree.position.x - x;
        const float dz = tree.position.z - z;
        // A tree exactly on the radius is removed, since only a larger distance keeps it.
        if ((prototype != -1 && prototype != tree.index) || dx * dx + dz * dz > radiusSq)
            kept.push_back(tree);
    }
    const int removed = static_cast<int>(m_TreeInstances.size() - kept.size());
    // When nothing matched, the list stays as it was and the listener is not bothered.
    if (removed == 0)
        return 0;
    m_TreeInstances.swap(kept);
    ValidateTrees();
    NotifyUsers(kTerrainChangedTrees);
    return removed;
}

void TreeDatabase::SetTreeInstance(int index, const TreeInstance& tree)
{
    // An index out of range is ignored without a message and without notifying the listener.
    if (index < 0 || index >= static_cast<int>(m_TreeInstances.size()))
        return;
    m_TreeInstances[static_cast<size_t>(index)] = tree;
    NotifyUsers(kTerrainChangedTrees);
}

void TreeDatabase::RemoveTreePrototype(int) { ErrorString("only implemented in editor"); }

// Leaves the records themselves in place with null material slots; RefreshPrototypes clears them
// next.
void TreeDatabase::DestroyPrototypeMaterials()
{
    for (Prototype& record : m_Prototypes)
        record.DestroyMaterials();
}

void TreeDatabase::NotifyUsers(int flags)
{
    // Without a listener the change is simply not announced.
    if (m_Listener != nullptr)
        m_Listener->UpdateUsers(static_cast<TerrainChangedFlags>(flags));
}
