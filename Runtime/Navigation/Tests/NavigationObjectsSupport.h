#pragma once
// The object model brought up once with the navigation classes (the stand-ins fill the rest), so
// that the navigation manager exists, and NavMeshData assets made from hand-made tiles.
#include <vector>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Navigation/NavigationClasses.h"
#include "External/NavigationKit/Tests/NavTileFixture.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"

namespace NavTest
{
inline void EnsureNavigationClassesRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterNavigationClasses();
    FillEmptyClassRowsWithStandIns();
    RegisterAllCoreClasses();
    Object::InitializeAllClasses();
    Kavri::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Kavri::GameObject::InitializeMessageHandlers();
}

inline NavMeshParams DataParams() { return GridParams(); }

// A NavMeshData produced for a test, holding the given tiles, destroyed with the holder.
class ScopedNavMeshData
{
public:
    explicit ScopedNavMeshData(const std::vector<TileSpec>& tiles, const NavMeshParams& params = DataParams())
    {
        EnsureNavigationClassesRegistered();
        m_Data = static_cast<NavMeshData*>(Object::Produce(ClassID(NavMeshData)));
        m_Data->SetParams(params);
        for (const TileSpec& spec : tiles)
            m_Data->GetTiles().push_back(NavMeshTileData{GridTileBlob(spec)});
    }
    ~ScopedNavMeshData() { DestroySingleObject(m_Data); }
    ScopedNavMeshData(const ScopedNavMeshData&) = delete;
    ScopedNavMeshData& operator=(const ScopedNavMeshData&) = delete;

    NavMeshData* operator->() const { return m_Data; }
    NavMeshData& operator*() const { return *m_Data; }
    NavMeshData* get() const { return m_Data; }

private:
    NavMeshData* m_Data;
};
} // namespace NavTest
