// The mesh's influence buffers for skinning on the GPU: their bytes for four, two and one bone,
// kept per kind, deleted when the skin changes or the mesh leaves the device, and made again
// after a reload.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/MemoryBuffers.h"
#include "Runtime/GfxDevice/recording/RecordingGfxDevice.h"
#include "Runtime/Meshes/Tests/MeshesTestSupport.h"

using MeshesTests::FillQuad;
using MeshesTests::ScopedMesh;

namespace
{
// Knows which vertex buffers are alive, so that a buffer the mesh still hands out after deleting
// it shows, and which it deleted, in order: a deleted buffer's address may come back at once for
// the next buffer made, so deletion is told by the deletions, never by an address being absent.
class LiveBufferDevice : public RecordingGfxDevice
{
public:
    VertexBuffer* CreateVertexBuffer() override
    {
        // The base class makes the buffer and this override only records it, so the mesh gets the
        // very pointer that is later looked up in the two containers.
        VertexBuffer* buffer = RecordingGfxDevice::CreateVertexBuffer();
        live.insert(buffer);
        return buffer;
    }
    void DeleteVertexBuffer(VertexBuffer* buffer) override
    {
        // The address is noted before the base class deletes the buffer. From then on it is a
        // value to compare, and must not be followed.
        live.erase(buffer);
        deleted.push_back(buffer);
        RecordingGfxDevice::DeleteVertexBuffer(buffer);
    }
    // A set, because an address that comes back for a new buffer simply goes in again: membership
    // tells whether the buffer now at that address is alive.
    std::set<VertexBuffer*> live;
    // Keeps its order and its repeats. One address can stand here several times, so a search has
    // to start after the deletions already known.
    std::vector<VertexBuffer*> deleted;
};

// The fixture puts a skinned quad on a recording device. TearDown unloads the mesh while that
// device is still set, because the mesh itself is destroyed later, with the fixture's members,
// when no device is set any more.
class MeshSkinBuffers : public testing::Test
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        FillQuad(*mesh);
        // Vertex v: bones v and v + 1 at 0.75 and 0.25, bone 3 a little; none normalised for two.
        for (int v = 0; v < 4; ++v)
        {
            // The first two weights sum to 0.8, so the two-bone buffer has to divide by that: 0.6
            // / 0.8 = 0.75 and 0.2 / 0.8 = 0.25.
            weights[v].weight[0] = 0.6f;
            weights[v].weight[1] = 0.2f;
            weights[v].weight[2] = 0.2f;
            weights[v].boneIndex[0] = v;
            weights[v].boneIndex[1] = (v + 1) % 4;
            // For vertices 2 and 3 this repeats a bone of an earlier slot: vertex 3 has bones 3, 0
            // and 3. The two-bone buffer is still expected to hold 0.75 and 0.25 there, so slots
            // are taken by position and repeated bones are not merged.
            weights[v].boneIndex[2] = 3;
        }
        ASSERT_TRUE(mesh->SetBoneWeights(weights, 4));
    }
    void TearDown() override
    {
        mesh->UnloadFromGfxDevice();
        SetGfxDevice(nullptr);
    }

    // The cast is unchecked: it holds only as long as the recording device makes its vertex
    // buffers as MemoryVertexBuffer.
    static const uint8_t* Bytes(VertexBuffer* buffer) { return static_cast<MemoryVertexBuffer*>(buffer)->GetData(); }

    // Declared before the mesh, so it is destroyed after it.
    LiveBufferDevice device;
    ScopedMesh mesh;
    BoneInfluence weights[4];
};
} // namespace

TEST_F(MeshSkinBuffers, HoldTheInfluencesOfEachBoneCountOnce)
{
    VertexBuffer* four = mesh->QueryGpuSkinSourceBuffer(4);
    VertexBuffer* two = mesh->QueryGpuSkinSourceBuffer(2);
    VertexBuffer* one = mesh->QueryGpuSkinSourceBuffer(1);
    ASSERT_NE(nullptr, four);
    ASSERT_NE(nullptr, two);
    ASSERT_NE(nullptr, one);
    EXPECT_TRUE(four != two && two != one && four != one) << "one buffer per kind";
    EXPECT_EQ(four, mesh->QueryGpuSkinSourceBuffer(4)) << "kept, not made again";
    EXPECT_EQ(kGfxBufferModeStatic, four->GetMode());

    // A four-bone record is four float weights and then four 32-bit bone indices, 32 bytes, so the
    // quad's four vertices take 128. These are the mesh's own influences unchanged, hence the
    // plain byte comparison.
    ASSERT_EQ(4u * 32, four->GetCapacity());
    EXPECT_EQ(0, std::memcmp(Bytes(four), weights, sizeof(weights)));
    // Two weights and two indices make 16 bytes per vertex; the one-bone record is a bare index of
    // 4 bytes, with no weight.
    ASSERT_EQ(4u * 16, two->GetCapacity());
    ASSERT_EQ(4u * 4, one->GetCapacity());
    for (int v = 0; v < 4; ++v)
    {
        SCOPED_TRACE(v);
        float pairWeights[2];
        int32_t pairBones[2];
        std::memcpy(pairWeights, Bytes(two) + v * 16, 8);
        std::memcpy(pairBones, Bytes(two) + v * 16 + 8, 8);
        EXPECT_FLOAT_EQ(0.75f, pairWeights[0]) << "the two weights renormalised";
        EXPECT_FLOAT_EQ(0.25f, pairWeights[1]);
        EXPECT_EQ(v, pairBones[0]);
        EXPECT_EQ((v + 1) % 4, pairBones[1]);
        int32_t single;
        std::memcpy(&single, Bytes(one) + v * 4, 4);
        // The single bone is the one in the first slot, which here also has the largest weight,
        // 0.6.
        EXPECT_EQ(v, single);
    }
}

// The cases run one after another on the same mesh, each starting from the buffer that the case
// before left behind.
TEST_F(MeshSkinBuffers, GoWhenTheSkinChangesOrTheMeshLeavesTheDevice)
{
    const struct
    {
        const char* what;
        void (*change)(Mesh&, BoneInfluence*);
    } cases[] = {
        {"new bone weights", [](Mesh& m, BoneInfluence* w) { m.SetBoneWeights(w, 4); }},
        {"the skin cache cleared", [](Mesh& m, BoneInfluence*) { m.ClearSkinCache(); }},
        {"unloaded from the device", [](Mesh& m, BoneInfluence*) { m.UnloadFromGfxDevice(); }},
        {"reloaded after a device reset",
         [](Mesh& m, BoneInfluence*) {
             m.UnloadFromGfxDevice();
             m.ReloadToGfxDevice();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        VertexBuffer* before = mesh->QueryGpuSkinSourceBuffer(4);
        ASSERT_NE(nullptr, before);
        // Only deletions from here on count for this case, since an earlier case may have deleted
        // a buffer at the same address.
        const size_t deletedBefore = device.deleted.size();
        // This alters the test's array, not the mesh. The first case hands the array over, so the
        // mesh's vertex 0 goes from bone 0 to bone 2; the later cases leave the mesh's influences
        // as they are and expect bone 2 again.
        weights[0].boneIndex[0] = 2;
        c.change(*mesh, weights);
        EXPECT_NE(device.deleted.end(), std::find(device.deleted.begin() + deletedBefore, device.deleted.end(), before))
            << "deleted through the device";
        VertexBuffer* after = mesh->QueryGpuSkinSourceBuffer(4);
        ASSERT_NE(nullptr, after) << "made again on the next query";
        // The new buffer may have the old one's address, so the test asks whether it is alive
        // instead of whether it differs from the old one.
        EXPECT_EQ(1u, device.live.count(after));
        int32_t firstBone;
        // The first bone index follows the four weights, at byte 16.
        std::memcpy(&firstBone, Bytes(after) + 16, 4);
        EXPECT_EQ(mesh->GetBoneWeights()[0].boneIndex[0], firstBone) << "with the mesh's current influences";
    }
}

TEST_F(MeshSkinBuffers, AreNotMadeWithoutBonesADrawableMeshOrADevice)
{
    EXPECT_EQ(nullptr, mesh->QueryGpuSkinSourceBuffer(3)) << "no influences of three bones";

    ScopedMesh noIndices;
    const std::vector<Vector3f> positions(4);
    // Vertices and bone weights but no indices: the influences alone are not enough to get a
    // buffer.
    noIndices->SetVertices(positions.data(), positions.size());
    noIndices->SetBoneWeights(weights, 4);
    EXPECT_EQ(nullptr, noIndices->QueryGpuSkinSourceBuffer(4)) << "nothing the device could draw";

    mesh->SetBoneWeights(nullptr, 0);
    EXPECT_EQ(nullptr, mesh->QueryGpuSkinSourceBuffer(4)) << "no bone weights";

    // The weights go back first, so that the next null can only come from the missing device.
    mesh->SetBoneWeights(weights, 4);
    SetGfxDevice(nullptr);
    EXPECT_EQ(nullptr, mesh->QueryGpuSkinSourceBuffer(4)) << "no device";
    SetGfxDevice(&device);
    // Puts the mesh's own buffers on the device while creation still works, so that the failure
    // below is that of the influence buffer.
    ASSERT_NE(nullptr, mesh->GetMeshBuffers(mesh->GetAvailableChannels()).indexBuffer) << "the mesh is on the device";
    device.failBufferCreation = true;
    EXPECT_EQ(nullptr, mesh->QueryGpuSkinSourceBuffer(4)) << "a device that makes no buffer";
    // A failed creation must not be remembered: the next query has to try again.
    device.failBufferCreation = false;
    EXPECT_NE(nullptr, mesh->QueryGpuSkinSourceBuffer(4)) << "asked again once it can";
}
