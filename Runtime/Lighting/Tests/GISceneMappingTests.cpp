// The realtime-GI scene mapping's lookups: systems and atlases by hash, the renderer lookup (the
// lowest record of an instance ID, by signed ID, rebuilt when the mapping is read), terrain chunk
// lists and a chunk's place in its terrain, and a renderer's realtime scale/offset.
#include <gtest/gtest.h>
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"

namespace
{
// The second half is a fixed nonzero value, so a hash that matches in its first half alone can be
// told apart from a real one.
Hash128 SystemHash(uint64_t n) { return Hash128(n, 0x5157); }

GIRendererInformation Record(int instanceID, int system, uint64_t instanceHash)
{
    GIRendererInformation record;
    record.renderer = PPtr<Object>(instanceID);
    record.systemId = system;
    record.instanceHash = Hash128(instanceHash, 0);
    return record;
}

// Systems 0 (a mesh, renderers 0 and 1 of atlas 0) and 1 to 6 (a terrain, instance 900, split into
// 3 x 2 chunk systems, each its renderer record 2 + j in atlas 1); system 7 names a missing atlas.
GISceneMapping Scene()
{
    GISceneMapping mapping;
    mapping.m_Renderers = {Record(-5, 0, 11), Record(40, 0, 12)};
    // Six records share instance 900 and differ in system (1 to 6) and instance hash (100 to 105),
    // which shows which record a lookup picked.
    for (int j = 0; j < 6; ++j)
        mapping.m_Renderers.push_back(Record(900, 1 + j, 100 + uint64_t(j)));
    mapping.m_Renderers.push_back(Record(40, 7, 99)); // a second record of instance 40
    GISystemInformation mesh;
    // A system owns a run of records given by start and length: here records 0 and 1.
    mesh.rendererIndex = 0;
    mesh.rendererSize = 2;
    mesh.inputSystemHash = SystemHash(0);
    mesh.radiositySystemHash = Hash128(0xAA, 0);
    mapping.m_Systems.push_back(mesh);
    for (int j = 0; j < 6; ++j)
    {
        GISystemInformation chunk;
        chunk.rendererIndex = uint32_t(2 + j);
        chunk.rendererSize = 1;
        chunk.atlasIndex = 1;
        chunk.inputSystemHash = SystemHash(1 + uint64_t(j));
        mapping.m_Systems.push_back(chunk);
    }
    GISystemInformation orphan;
    // Record 8 is the second record of instance 40, pushed last above.
    orphan.rendererIndex = 8;
    orphan.rendererSize = 1;
    orphan.atlasIndex = 5;
    orphan.inputSystemHash = SystemHash(7);
    mapping.m_Systems.push_back(orphan);
    mapping.m_SystemAtlases.resize(2);
    mapping.m_SystemAtlases[1].atlasSize = 64;
    // First system 1, three chunks across and two rows: systems 1 to 6.
    mapping.m_TerrainChunks = {{1, 3, 2}};
    // Has to follow the last change to m_Renderers, because the lookup is built from those
    // records.
    mapping.RebuildRendererLookup();
    return mapping;
}
} // namespace

TEST(GISceneMapping, SystemsAndAtlasesAreFoundByHash)
{
    const GISceneMapping mapping = Scene();
    EXPECT_EQ(&mapping.m_Systems[3], mapping.FindSystem(SystemHash(3)));
    EXPECT_EQ(-1, mapping.FindSystemIndex(Hash128(3, 0))) << "all 128 bits count";
    EXPECT_EQ(nullptr, mapping.FindSystem(SystemHash(8)));
    EXPECT_TRUE(mapping.HasRadiositySystem(Hash128(0xAA, 0)));
    EXPECT_FALSE(mapping.HasRadiositySystem(Hash128(0xAB, 0)));
    // System 2 is a chunk with atlas index 1, and that atlas was given size 64.
    EXPECT_EQ(64, mapping.FindAtlas(SystemHash(2))->atlasSize);
    EXPECT_EQ(nullptr, mapping.FindAtlas(SystemHash(7))) << "an atlas index past the atlases";
    EXPECT_EQ(nullptr, mapping.GetAtlas(nullptr));
    // System 2 is chunk j = 1, so its renderer index is 2 + 1 = 3.
    EXPECT_EQ(&mapping.m_Renderers[3], mapping.GetSystemRenderer(2));
    EXPECT_EQ(2, mapping.GetSystemRendererCount(0));
    // The systems are 0 to 7, so 8 is the first index past the end; -1 below tests the other side.
    EXPECT_EQ(nullptr, mapping.GetSystemRenderer(8));
    EXPECT_EQ(0, mapping.GetSystemRendererCount(-1));
    // Starts with a stale entry: a final size of 8, not 9, shows that the call replaces the
    // contents instead of appending.
    std::vector<Hash128> hashes = {Hash128(1, 1)};
    mapping.GetAllInputSystemHashes(hashes);
    ASSERT_EQ(8u, hashes.size());
    EXPECT_EQ(SystemHash(7), hashes[7]);
}

// Instance 40 has records 1 and 8. Record 1 must win, giving hash 12 and system 0; picking record
// 8 would give hash 99 and system 7.
TEST(GISceneMapping, RenderersAreFoundByInstanceIDTheLowestRecordWinning)
{
    const GISceneMapping mapping = Scene();
    const struct
    {
        int instanceID;
        uint64_t instanceHash; // 0: no record
        Hash128 inputSystem;
    } cases[] = {
        {-5, 11, SystemHash(0)}, // negative IDs sort first
        {40, 12, SystemHash(0)}, // the first of its two records
        {900, 100, SystemHash(1)}, {41, 0, Hash128()}, {-6, 0, Hash128()},
    };
    for (const auto& c : cases)
    {
        const GIRendererInformation* record = mapping.FindRenderer(c.instanceID);
        EXPECT_EQ(c.instanceHash != 0, record != nullptr) << c.instanceID;
        // For a missing instance the expected value is the all-zero hash, so the same check covers
        // found and missing IDs.
        EXPECT_EQ(Hash128(c.instanceHash, 0), mapping.GetInstanceHash(c.instanceID)) << c.instanceID;
        EXPECT_EQ(c.inputSystem, mapping.GetInputSystemHash(c.instanceID)) << c.instanceID;
    }
    EXPECT_FALSE(mapping.GetInstanceHash(41).IsValid());
    // The terrain has six records; the answer is the hash of its first, 100.
    EXPECT_EQ(Hash128(100, 0), mapping.GetInstanceHashIncludingTerrain(900));

    // Read back through each transfer, the lookup is rebuilt from the read records.
    LightingTests::ScopedObject<LightProbes> first, second;
    for (LightingTests::TransferRoute route :
         {LightingTests::kStreamedNative, LightingTests::kStreamedSwapped, LightingTests::kThroughTypeTree})
    {
        LightingTests::ScopedObject<LightmapSettings> source, copy;
        // RebuildRendererLookup is not called here, so the lookups on the copy depend on the
        // reading side building its own. The two records of `second` surround the one of `first`,
        // and hash 1, not 3, must be found.
        source->GetSceneMapping().m_Renderers = {Record(second->GetInstanceID(), 0, 1),
                                                 Record(first->GetInstanceID(), 0, 2),
                                                 Record(second->GetInstanceID(), 0, 3)};
        LightingTests::CopyThrough(route, *source, *copy);
        const GIRendererInformation* found = copy->GetSceneMapping().FindRenderer(second->GetInstanceID());
        // Stops the test here on null, since the next line dereferences the record.
        ASSERT_NE(nullptr, found) << route;
        EXPECT_EQ(Hash128(1, 0), found->instanceHash) << route;
        EXPECT_EQ(Hash128(2, 0), copy->GetSceneMapping().GetInstanceHash(first->GetInstanceID())) << route;
    }
}

TEST(GISceneMapping, ATerrainsChunksAreItsSystemsRowByRow)
{
    const GISceneMapping mapping = Scene();
    int first = -1, x = 0, y = 0;
    ASSERT_TRUE(mapping.FindTerrainChunks(900, first, x, y));
    EXPECT_EQ(1, first);
    EXPECT_EQ(3, x);
    EXPECT_EQ(2, y);
    // Instance 40 has records, but its first one belongs to the mesh system, which is in no chunk
    // list.
    EXPECT_FALSE(mapping.FindTerrainChunks(40, first, x, y));
    EXPECT_TRUE(mapping.GetTerrainChunkCounts(SystemHash(1), x, y));
    EXPECT_FALSE(mapping.GetTerrainChunkCounts(SystemHash(2), x, y)) << "only a list's first system";
    const struct
    {
        uint64_t system;
        // Scale in x and y, offset in z and w. With 3 x 2 chunks the scale is (1/3, 1/2). System 5
        // is chunk 5 - 1 = 4: column 4 % 3 = 1 and row 4 / 3 = 1, so its offset is (1/3, 1/2).
        // System 3 is chunk 2: column 2, row 0.
        Vector4f st;
    } chunks[] = {{1, Vector4f(1 / 3.0f, 0.5f, 0, 0)},
                  {3, Vector4f(1 / 3.0f, 0.5f, 2 / 3.0f, 0)},
                  {5, Vector4f(1 / 3.0f, 0.5f, 1 / 3.0f, 0.5f)}};
    for (const auto& c : chunks)
    {
        Vector4f st;
        ASSERT_TRUE(mapping.GetTerrainChunkST(900, SystemHash(c.system), st)) << c.system;
        EXPECT_FLOAT_EQ(c.st.x, st.x);
        EXPECT_FLOAT_EQ(c.st.y, st.y);
        EXPECT_FLOAT_EQ(c.st.z, st.z) << c.system;
        EXPECT_FLOAT_EQ(c.st.w, st.w) << c.system;
    }
    Vector4f st;
    EXPECT_FALSE(mapping.GetTerrainChunkST(900, SystemHash(0), st)) << "not one of its chunks";
    // System 1 is a real chunk, so it is the instance that makes this lookup fail.
    EXPECT_FALSE(mapping.GetTerrainChunkST(40, SystemHash(1), st)) << "not a terrain";

    GISceneMapping overrun = Scene();
    // 100000 x 100000 is 10^10, more than 32 bits can hold, so the count can't be trusted as a
    // loop bound. SystemHash(9) belongs to none of the eight systems, so no match can end the
    // search early.
    overrun.m_TerrainChunks = {{5, 100000, 100000}, {1, 0, 4}};
    EXPECT_FALSE(overrun.GetTerrainChunkST(900, SystemHash(9), st))
        << "a list of more chunks than systems stops at the last system; one of 0 chunks is skipped";
}

TEST(GISceneMapping, AStaticallyBatchedRenderersOwnScaleOffsetIsDividedOut)
{
    GIRendererInformation record;
    record.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.1f, 0.2f);
    // With a null renderer there is no scale/offset to divide out, and the record's own value
    // comes back unchanged.
    EXPECT_EQ(record.dynamicLightmapSTInSystem, GetRealtimeLightmapST(nullptr, record));
}
