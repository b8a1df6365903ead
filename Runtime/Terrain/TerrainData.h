#pragma once
// TerrainData (class 156): the terrain asset. It owns the heightmap, the splat layers, the trees
// and the detail layers, and keeps the instance IDs of the game objects that use it, sorted
// ascending, each once. Every change made through the heightmap, the trees or the details is
// told at once to those users (UpdateUsers): each gets the message "OnTerrainChanged" with the
// TerrainChangedFlags as its int. Loaded data is checked before anything uses it (awakening
// after a load): the parts repair what they can and refuse what they cannot, each with a message
// attached to the asset, so a damaged file gives a flat or bare terrain, never bad indices.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Terrain/SplatDatabase.h"
#include "Runtime/Terrain/TerrainChangedFlags.h"
#include "Runtime/Terrain/TreeDatabase.h"

class TerrainData : public NamedObject, public TerrainChangeListener
{
    REGISTER_CLASS(TerrainData, NamedObject)
    DECLARE_OBJECT_SERIALIZE(TerrainData)

public:
    TerrainData(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // On the loading thread after a read: the splat base maps are built there when they can be.
    void AwakeFromLoadThreaded() override;
    void CheckConsistency() override;
    void MainThreadCleanup() override;

    // Users, by game object instance ID (0 stands for a null game object).
    void AddUser(int gameObjectID);
    void RemoveUser(int gameObjectID);
    bool HasUser(int gameObjectID) const;
    const dynamic_array<int32_t>& GetUsers() const { return m_Users; }
    // Tells every user that resolves to a game object (loading it when needed) of the change.
    void UpdateUsers(TerrainChangedFlags flags) override;

    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }
    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    const SplatDatabase& GetSplatDatabase() const { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    const TreeDatabase& GetTreeDatabase() const { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }
    const DetailDatabase& GetDetailDatabase() const { return m_DetailDatabase; }

private:
    void CheckLoadedData();

    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    dynamic_array<int32_t> m_Users; // game object instance IDs, ascending, unique
};
