#pragma once
// NavMeshData (class 238): the baked navigation data of one scene: one tile blob per tile, the
// bake parameters, height data for agents and the off-mesh links found while baking. The
// navigation manager loads it without copying the tile bytes, so a loaded asset unloads itself
// from the manager when it goes (MainThreadCleanup) before its bytes are freed.
//
// Invariants:
// - Tile blobs read from data of the other byte order are converted in place as they are read
//   (header, then data); a blob that cannot be converted is kept as read (the manager refuses it
//   when it loads) and the reader logs why.
// - An empty blob is allowed and is skipped when loading.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "External/NavigationKit/NavMesh.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/PPtr.h"

struct NavMeshTileData
{
    std::vector<uint8_t> m_MeshData;

    static const char* GetTypeString() { return "NavMeshTileData"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct HeightmapData
{
    Vector3f position;
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct HeightMeshBVNode
{
    Vector3f min, max;
    int32_t i = 0, n = 0;

    static const char* GetTypeString() { return "HeightMeshBVNode"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct HeightMeshData
{
    std::vector<Vector3f> m_Vertices;
    std::vector<int32_t> m_Indices;
    std::vector<HeightMeshBVNode> m_Nodes;
    AABB m_Bounds;

    static const char* GetTypeString() { return "HeightMeshData"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct AutoOffMeshLinkData
{
    Vector3f m_Start, m_End;
    float m_Radius = 0.0f;
    uint16_t m_LinkType = 0;
    uint8_t m_Area = 0;
    uint8_t m_LinkDirection = 0;

    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class NavMeshData : public NamedObject
{
    REGISTER_CLASS(NavMeshData, NamedObject)
    DECLARE_OBJECT_SERIALIZE(NavMeshData)

public:
    NavMeshData(MemLabelId label, ObjectCreationMode mode);

    // Unloads every surface loaded from this asset, so none outlives its bytes.
    void MainThreadCleanup() override;

    const NavMeshParams& GetParams() const { return m_NavMeshParams; }
    void SetParams(const NavMeshParams& params) { m_NavMeshParams = params; }
    std::vector<NavMeshTileData>& GetTiles() { return m_NavMeshTiles; }
    const std::vector<NavMeshTileData>& GetTiles() const { return m_NavMeshTiles; }
    const std::vector<HeightmapData>& GetHeightmaps() const { return m_Heightmaps; }
    const std::vector<HeightMeshData>& GetHeightMeshes() const { return m_HeightMeshes; }
    std::vector<AutoOffMeshLinkData>& GetOffMeshLinks() { return m_OffMeshLinks; }
    const std::vector<AutoOffMeshLinkData>& GetOffMeshLinks() const { return m_OffMeshLinks; }

private:
    NavMeshParams m_NavMeshParams;
    std::vector<NavMeshTileData> m_NavMeshTiles;
    std::vector<HeightmapData> m_Heightmaps;
    std::vector<HeightMeshData> m_HeightMeshes;
    std::vector<AutoOffMeshLinkData> m_OffMeshLinks;
};
