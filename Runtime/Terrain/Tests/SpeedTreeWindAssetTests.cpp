// The tree wind asset: its parameter block's defaults and hash (checked against zlib's CRC-32 of
// the block written out by hand from its stored layout), what changes the hash and what does
// not, and the stored form in both byte orders.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include <zlib.h>
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Tests/TerrainTestSupport.h"

using namespace TerrainTests;

namespace
{
// The default block as its stream holds it: little-endian floats at their offsets, the options
// all 0.
std::vector<uint8_t> DefaultWindBlock()
{
    // Starting from zeros, only a default other than 0 needs a put. The last 44 bytes, 1332 to
    // 1375, are never written and so must default to 0.
    std::vector<uint8_t> bytes(1376, 0);
    // memcpy keeps the host's byte order, so the block matches the little-endian stream only on a
    // little-endian host.
    const auto put = [&bytes](size_t offset, float value) { std::memcpy(&bytes[offset], &value, 4); };
    put(0, 5.0f);
    put(4, 2.5f);
    put(12, 1.0f);
    put(416, 50.0f);
    put(420, 2.0f);
    // Each level is 120 zero bytes and three floats, 132 in all: 504 + 132 = 636, and 636 + 132 =
    // 768 is where the first leaf group starts.
    for (size_t level : {504u, 636u})
    {
        put(level + 120, 0.3f);
        put(level + 124, 0.75f);
        put(level + 128, 0.3f);
    }
    // Each group is 200 zero bytes and six floats, 224 in all: 768 + 224 = 992. The second ends at
    // 1216, and the 40 bytes up to 1256 stay zero.
    for (size_t group : {768u, 992u})
    {
        const float tail[] = {20.0f, 1.0f, 1.0f, 0.3f, 0.005f, 1.0f};
        for (size_t i = 0; i < 6; ++i)
            put(group + 200 + 4 * i, tail[i]);
    }
    const float rest[] = {10.0f, 1.0f, 0.005f, 9.0f, 32.0f, 0.4f, 0.05f, 0.5f, 0.5f, -0.5f,
                          0.5f,  0.5f, 0.0f,   0.5f, 1.0f,  1.0f, 4.0f,  1.0f, 1.0f};
    for (size_t i = 0; i < sizeof(rest) / sizeof(rest[0]); ++i)
        put(1256 + 4 * i, rest[i]);
    return bytes;
}

uint32_t ZlibCRC(const std::vector<uint8_t>& bytes) { return uint32_t(crc32(0, bytes.data(), uInt(bytes.size()))); }
} // namespace

TEST(SpeedTreeWindAsset, ADefaultBlockHashesAsZlibDoesItsStreamBytes)
{
    EnsureTerrainClassesRegistered();
    Scoped<SpeedTreeWindAsset> asset;
    const std::vector<uint8_t> expected = DefaultWindBlock();
    // Comparing raw memory needs a struct without padding whose fields stand in stream order;
    // moving a field fails here.
    EXPECT_EQ(0, std::memcmp(expected.data(), &asset->GetParams(), expected.size())) << "memory is the stream layout";
    EXPECT_EQ(ZlibCRC(expected), asset->GetParamsHash());
    // The stream writes exactly those bytes after the name.
    const dynamic_array<uint8_t> written = TransferTest::WriteValue<false>(*asset);
    // A shorter stream must stop the test, because the pointer arithmetic below would start before
    // the buffer.
    ASSERT_GE(written.size(), expected.size());
    // Comparing the tail skips the name whatever its stored length, and requires the block to be
    // written last.
    EXPECT_EQ(0, std::memcmp(written.data() + written.size() - expected.size(), expected.data(), expected.size()));
}

TEST(SpeedTreeWindAsset, TheHashFollowsValuesNotNames)
{
    EnsureTerrainClassesRegistered();
    Scoped<SpeedTreeWindAsset> first, second;
    first->SetName("Oak");
    second->SetName("Birch");
    const uint32_t defaults = first->GetParamsHash();
    EXPECT_EQ(defaults, second->GetParamsHash());

    struct Change
    {
        const char* what;
        void (*apply)(SpeedTreeWindParams&);
    };
    // -0.0 equals 0.0 as a float but differs in its sign bit, so that case passes only if the hash
    // is taken over bytes rather than compared values.
    const Change changes[] = {
        {"an option byte", [](SpeedTreeWindParams& p) { p.m_Options[kWindOptionBranchDirectional2] = true; }},
        {"0.0 to -0.0", [](SpeedTreeWindParams& p) { p.m_sParams.m_fAnchorOffset = -0.0f; }},
        {"the anchor", [](SpeedTreeWindParams& p) { p.BranchWindAnchor2 = 1.0f; }},
        {"the branch length", [](SpeedTreeWindParams& p) { p.m_fMaxBranchLevel1Length = 2.0f; }},
        {"a leaf group's tail", [](SpeedTreeWindParams& p) { p.m_sParams.m_LeafGroup2.m_fLeewardScalar = 0.5f; }},
    };
    for (const Change& change : changes)
    {
        // Fresh defaults for each case keep the changes from adding up.
        SpeedTreeWindParams params;
        change.apply(params);
        second->SetParams(params);
        std::vector<uint8_t> bytes(1376);
        std::memcpy(bytes.data(), &params, bytes.size());
        EXPECT_NE(defaults, second->GetParamsHash()) << change.what;
        // The same asset is reused, so this also fails if SetParams leaves the previous case's
        // hash in place.
        EXPECT_EQ(ZlibCRC(bytes), second->GetParamsHash()) << change.what;
    }
}

TEST(SpeedTreeWindAsset, TheStoredFormRoundTripsInBothByteOrdersAndTheHashFollows)
{
    EnsureTerrainClassesRegistered();
    Scoped<SpeedTreeWindAsset> stored;
    SpeedTreeWindParams params;
    params.m_sParams.m_afOscillation[kWindOscillatorLeaf2Twitch][9] = 3.5f;
    params.m_sParams.m_BranchLevel1.m_afWhip[4] = -1.25f;
    params.m_sParams.m_fGustFallScalar = 7.0f;
    params.m_Options[kWindOptionCount - 1] = true;
    stored->SetParams(params);
    const uint32_t hash = stored->GetParamsHash();
    for (bool swapped : {false, true})
    {
        Scoped<SpeedTreeWindAsset> read;
        // Asking for the hash before the read gives the asset a value that the read must replace.
        const uint32_t defaults = read->GetParamsHash();
        if (swapped)
            TransferTest::ReadValue<true>(TransferTest::WriteValue<true>(*stored), *read);
        else
            TransferTest::ReadValue<false>(TransferTest::WriteValue<false>(*stored), *read);
        EXPECT_EQ(0, std::memcmp(&params, &read->GetParams(), sizeof(params))) << swapped;
        EXPECT_EQ(hash, read->GetParamsHash()) << "the read made the cached hash of the defaults stale";
        EXPECT_NE(defaults, hash);
    }
}
