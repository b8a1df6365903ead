/*
 * Moves baked navigation data to and from storage: tiles, bake parameters, heightmaps, height
 * meshes and off-mesh links. Most records go field by field, but a tile is one block of bytes
 * whose inner values the transfer cannot see, so NavMeshTileData converts its byte order itself.
 * On cleanup, UnloadNavMeshDataEverywhere runs before the base class cleans up.
 */
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Navigation/NavMeshDataUnloading.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

namespace
{
// The bake parameters under their stored type name.
struct StoredNavMeshParams
{
    // A reference, so reading fills the owner's parameters directly and nothing has to be copied
    // back; the wrapper must not outlive them.
    NavMeshParams& params;

    static const char* GetTypeString() { return "NavMeshParams"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(params.tileSize, "tileSize");
        transfer.Transfer(params.walkableHeight, "walkableHeight");
        transfer.Transfer(params.walkableRadius, "walkableRadius");
        transfer.Transfer(params.walkableClimb, "walkableClimb");
        transfer.Transfer(params.cellSize, "cellSize");
    }
};

// Brings a blob read from data of the other byte order into this one: header first, since the
// data swap reads the counts from a native header.
void ConvertReadTile(std::vector<uint8_t>& blob)
{
    // A tile without bytes has no header to convert and is no error.
    if (blob.empty())
        return;
    // On failure the data swap is skipped, since it would take its counts from a header that is
    // not in native order.
    if (!SwapTileHeaderByteOrder(blob.data(), blob.size()))
    {
        ErrorString("NavMeshData: a navigation tile's header could not be converted to this byte order");
        return;
    }
    if (!SwapTileDataByteOrder(blob.data(), blob.size()))
        ErrorString("NavMeshData: a navigation tile's data could not be converted to this byte order");
}
} // namespace

template<class TransferFunction> void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    // Swapping a copy keeps the tile in memory in native order, so it stays usable after writing.
    // An empty blob takes the plain path below.
    if (transfer.IsWriting() && transfer.ConvertEndianess() && !m_MeshData.empty())
    {
        // Data of the other byte order holds its blobs in that order too: data, then header.
        std::vector<uint8_t> foreign = m_MeshData;
        // The reverse of the order in ConvertReadTile: the header must still be native while the
        // data swap reads its counts. With the header swapped first, a 32-bit count of 16
        // (0x00000010) would be read as 0x10000000, or 268435456.
        SwapTileDataByteOrder(foreign.data(), foreign.size());
        SwapTileHeaderByteOrder(foreign.data(), foreign.size());
        transfer.Transfer(foreign, "m_MeshData");
    }
    else
        transfer.Transfer(m_MeshData, "m_MeshData");
    // A blob can have any length, so the padding brings the stream back to an aligned position. It
    // belongs to the stored layout and has to happen when reading as well as when writing.
    transfer.Align();
    // Conversion waits until the whole blob has been read, because the header and the data behind
    // it are swapped in place.
    if (transfer.IsReading() && transfer.ConvertEndianess())
        ConvertReadTile(m_MeshData);
}
INSTANTIATE_TEMPLATE_TRANSFER(NavMeshTileData)

template<class TransferFunction> void HeightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position");
    transfer.Transfer(terrainData, "terrainData");
}
INSTANTIATE_TEMPLATE_TRANSFER(HeightmapData)

template<class TransferFunction> void HeightMeshBVNode::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min");
    transfer.Transfer(max, "max");
    transfer.Transfer(i, "i");
    transfer.Transfer(n, "n");
}
INSTANTIATE_TEMPLATE_TRANSFER(HeightMeshBVNode)

template<class TransferFunction> void HeightMeshData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_Indices, "m_Indices");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_Nodes, "m_Nodes");
}
INSTANTIATE_TEMPLATE_TRANSFER(HeightMeshData)

template<class TransferFunction> void AutoOffMeshLinkData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_End, "m_End");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_LinkType, "m_LinkType");
    transfer.Transfer(m_Area, "m_Area");
    transfer.Transfer(m_LinkDirection, "m_LinkDirection");
    // Pads the end of each record, so the next link in the array starts aligned.
    transfer.Align();
}
INSTANTIATE_TEMPLATE_TRANSFER(AutoOffMeshLinkData)

NavMeshData::NavMeshData(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

void NavMeshData::MainThreadCleanup()
{
    // Has to come before the base cleanup, while this object and its tiles are still whole for the
    // unloading code to work with.
    UnloadNavMeshDataEverywhere(*this);
    Super::MainThreadCleanup();
}

template<class TransferFunction> void NavMeshData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    // Wraps the member only for this call; the field keeps the name m_NavMeshParams in storage,
    // and values read through the wrapper land in the member itself.
    StoredNavMeshParams params{m_NavMeshParams};
    transfer.Transfer(params, "m_NavMeshParams");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
}

IMPLEMENT_REGISTER_CLASS(NavMeshData)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshData)
