/*
 * Ties the parts of a terrain asset together: loading, checking, saving and cleanup pass through
 * here to the heightmap, splat, tree and detail parts in a fixed order. The parts report changes
 * back through UpdateUsers, which sends them on to the game objects in the sorted user list.
 */
#include "Runtime/Terrain/TerrainData.h"
#include <algorithm>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"

// m_Heightmap is declared after the databases, so it is constructed after them: their constructors
// may keep its address but must not read it.
TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_SplatDatabase(this, &m_Heightmap), m_TreeDatabase(this, &m_Heightmap, this),
      m_DetailDatabase(&m_TreeDatabase, this), m_Heightmap(this), m_Users(kMemTerrain)
{
}

void TerrainData::AddUser(int id)
{
    // The insertion point keeps the list sorted for the binary searches: with {10, 30}, adding 20
    // inserts before 30, and adding 30 again changes nothing.
    const auto at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (at == m_Users.end() || *at != id)
        m_Users.insert(at, 1, id);
}

void TerrainData::RemoveUser(int id)
{
    const auto at = std::lower_bound(m_Users.begin(), m_Users.end(), id);
    if (at != m_Users.end() && *at == id)
        m_Users.erase(at);
}

bool TerrainData::HasUser(int id) const { return std::binary_search(m_Users.begin(), m_Users.end(), id); }

void TerrainData::UpdateUsers(TerrainChangedFlags flags)
{
    // A user's reaction may add or remove users: walk a copy.
    const dynamic_array<int32_t> users(m_Users, kMemTempAlloc);
    for (int32_t id : users)
    {
        // Zero and IDs that no longer resolve are skipped but stay in the list; only RemoveUser
        // takes them out.
        Kavri::GameObject* user = id != 0 ? PPtr<Kavri::GameObject>(id) : nullptr;
        if (user == nullptr)
            continue;
        MessageData data;
        data.SetInt(flags);
        user->SendMessageAny(kTerrainChanged, data);
    }
}

void TerrainData::CheckLoadedData()
{
    m_Heightmap.CheckLoadedData(*this);
    m_SplatDatabase.CheckLoadedData(*this);
    m_DetailDatabase.CheckLoadedData(*this);
    m_TreeDatabase.CheckLoadedData();
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_DetailDatabase.RemoveInvalidLayers(*this);
    m_TreeDatabase.ValidateTrees();
}

void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The checks run before the steps below, which already work on the loaded parts.
    if ((mode & kDidLoadFromDisk) != 0)
        CheckLoadedData();
    m_SplatDatabase.AwakeFromLoad();
    m_DetailDatabase.SetPrototypesDirty();
    m_TreeDatabase.RefreshPrototypes(); // tells the users to flush all
    m_Heightmap.NotifyPhysicsUsers();
}

void TerrainData::AwakeFromLoadThreaded()
{
    Super::AwakeFromLoadThreaded();
    m_SplatDatabase.AwakeFromLoadThreaded();
    m_DetailDatabase.AwakeFromLoadThreaded();
}

void TerrainData::MainThreadCleanup()
{
    // Users hear of the destruction first, while the parts they may still read are intact.
    UpdateUsers(kTerrainChangedDestroyed);
    m_TreeDatabase.DestroyPrototypeMaterials();
    m_SplatDatabase.Cleanup();
    m_DetailDatabase.Cleanup();
    Super::MainThreadCleanup();
}

template<class TransferFunction> void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The strings are the keys of the saved data, so renaming one loses that part of existing
    // assets. The user list is not saved; AddUser has to fill it again.
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kMetaInnerField);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kMetaInnerField);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kMetaInnerField);
}

IMPLEMENT_REGISTER_CLASS(TerrainData)
IMPLEMENT_OBJECT_SERIALIZE(TerrainData)
