// Tile blobs: the header's words at their offsets, the size rule, both byte-order conversions
// and the refusal of wrong, damaged and hostile blobs by the navigation mesh, each with its status.
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include "External/NavigationKit/NavMesh.h"
#include "External/NavigationKit/Tests/NavTileFixture.h"

using namespace NavTest;

namespace
{
// Gives the tests an expected value made apart from the code under test: 0x444E4156 becomes
// 0x56414E44.
uint32_t Swapped(uint32_t value) { return __builtin_bswap32(value); }

float WordAsFloat(uint32_t word)
{
    // The bit pattern is copied, because a cast would convert the word's integer value to a float
    // instead.
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}
} // namespace

TEST(NavMeshTileFormat, HeaderWordsSitAtTheirOffsets)
{
    // A negative x and a different y make exchanged coordinates or a lost sign show up in the
    // words and in the bounds.
    TileSpec spec;
    spec.x = -3;
    spec.y = 7;
    spec.squares = 2;
    const std::vector<unsigned char> blob = GridTileBlob(spec);
    struct Word
    {
        size_t offset;
        uint32_t value;
    };
    // Two squares per side give 3 x 3 = 9 vertices, 4 polygons with one detail mesh each, 2 x 4 =
    // 8 detail triangles, and 1 root plus 4 leaves = 5 nodes. The detail vertex count is 0 because
    // the squares use their own corners.
    const Word words[] = {
        {0, 0x444E4156u}, {4, 16}, {8, uint32_t(-3)}, {12, 7}, {20, 4}, {24, 9}, // polygons, vertices
        {28, 4},          {32, 0},                                               // detail meshes, detail vertices
        {36, 8},          {40, 5},                                               // detail triangles, nodes
    };
    for (const Word& word : words)
        EXPECT_EQ(ReadWordAt(blob, word.offset), word.value) << "offset " << word.offset;
    // The magic's low byte, 0x56, is first in memory, so these two byte checks hold on a
    // little-endian host.
    EXPECT_EQ(blob[0], 'V');
    EXPECT_EQ(blob[3], 'D');
    // The bounds follow from the 10 unit tile size: minimum x is -3 * 10 = -30, and maximum z is 7
    // * 10 + 10 = 80.
    EXPECT_EQ(WordAsFloat(ReadWordAt(blob, 44)), -30.0f); // bounds minimum x
    EXPECT_EQ(WordAsFloat(ReadWordAt(blob, 64)), 80.0f);  // bounds maximum z
    EXPECT_EQ(WordAsFloat(ReadWordAt(blob, 68)), 10.0f);  // quantisation factor
}

TEST(NavMeshTileFormat, SizeRuleCountsEveryArray)
{
    struct Case
    {
        int32_t verts, polys, detailMeshes, detailVerts, detailTris, nodes;
        int64_t size;
    };
    // The first row is the bare header of 72 bytes, and the six rows after it add one element of a
    // single array, so a wrong element size points at its array. The mixed row is 72 + 9 * 12 + 4
    // * 32 + 4 * 12 + 0 + 8 * 8 + 5 * 16 = 500. A negative count gives -1 instead of a size. The
    // last row far exceeds 32 bits, so the sum has to be made in 64 bits.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, 72},
        {1, 0, 0, 0, 0, 0, 84},
        {0, 1, 0, 0, 0, 0, 104},
        {0, 0, 1, 0, 0, 0, 84},
        {0, 0, 0, 1, 0, 0, 84},
        {0, 0, 0, 0, 1, 0, 80},
        {0, 0, 0, 0, 0, 1, 88},
        {9, 4, 4, 0, 8, 5, 500},
        {0, 0, 0, 0, 0, -1, -1},
        {INT32_MAX, INT32_MAX, 0, 0, 0, 0, 72 + 12 * int64_t(INT32_MAX) + 32 * int64_t(INT32_MAX)},
    };
    for (const Case& c : cases)
    {
        // Magic and version stay zero here: the size comes from the counts alone, and checking the
        // header's identity is a separate step.
        NavMeshTileHeader header{};
        header.vertCount = c.verts;
        header.polyCount = c.polys;
        header.detailMeshCount = c.detailMeshes;
        header.detailVertCount = c.detailVerts;
        header.detailTriCount = c.detailTris;
        header.bvNodeCount = c.nodes;
        EXPECT_EQ(TileBlobSize(header), c.size);
    }
}

TEST(NavMeshTileFormat, HeaderSwapConvertsEitherOrderAndRefusesAnythingElse)
{
    TileSpec spec;
    spec.squares = 2;
    const std::vector<unsigned char> native = GridTileBlob(spec);

    std::vector<unsigned char> blob = native;
    // The swap works in place, so the untouched native copy is what the result is compared with.
    ASSERT_TRUE(SwapTileHeaderByteOrder(blob.data(), blob.size()));
    // 18 words of 4 bytes are the whole 72 byte header, so a header field left out of the
    // conversion would be noticed.
    for (size_t word = 0; word < 18; ++word)
        EXPECT_EQ(ReadWordAt(blob, 4 * word), Swapped(ReadWordAt(native, 4 * word))) << "word " << word;
    EXPECT_EQ(ReadWordAt(blob, 0), 0x56414E44u);
    EXPECT_EQ(ReadWordAt(blob, 4), 0x10000000u);
    // The same function converts back. It has to recognise the foreign magic and version for this,
    // since nothing tells it the direction.
    ASSERT_TRUE(SwapTileHeaderByteOrder(blob.data(), blob.size()));
    EXPECT_EQ(blob, native);

    struct Refused
    {
        const char* name;
        uint32_t magic, version;
    };
    // Magic and version must both be native or both be foreign. The first two rows mix the orders,
    // which would leave the direction of the conversion undecided.
    const Refused refused[] = {
        {"foreign magic, native version", 0x56414E44u, 16},
        {"native magic, foreign version", kNavMeshMagic, 0x10000000u},
        {"native magic, version 15", kNavMeshMagic, 15},
        {"no magic", 0x12345678u, 16},
    };
    for (const Refused& r : refused)
    {
        std::vector<unsigned char> bad = native;
        WriteWordAt(bad, 0, r.magic);
        WriteWordAt(bad, 4, r.version);
        // A refused header must stay as it was, so the bytes are saved after the damage and
        // compared after the call.
        const std::vector<unsigned char> before = bad;
        EXPECT_FALSE(SwapTileHeaderByteOrder(bad.data(), bad.size())) << r.name;
        EXPECT_EQ(bad, before) << r.name;
    }
    // 71 bytes is one short of the header, the longest input that must still be refused for its
    // length.
    std::vector<unsigned char> shortBlob(native.begin(), native.begin() + 71);
    EXPECT_FALSE(SwapTileHeaderByteOrder(shortBlob.data(), shortBlob.size()));
}

TEST(NavMeshTileFormat, DataSwapConvertsEveryArrayAndRoundTrips)
{
    TileSpec spec;
    spec.squares = 2;
    TileParts parts = MakeGridTile(spec);
    // Grid tiles have no detail vertices of their own. Without this one the array would be empty
    // and its conversion would go untested.
    parts.detailVerts.push_back(Vector3f(1.0f, 2.0f, 3.0f));
    parts.detailMeshes[0].vertCount = 1;
    // The two bytes differ, so a swap of this field would be seen by the loop over bytes 28 to 31
    // below, which expects them unchanged.
    parts.polys[0].unused = 0xBEEF;
    const std::vector<unsigned char> native = PackTile(parts);

    // To the foreign order: data first, then the header.
    std::vector<unsigned char> foreign = native;
    // The data swap reads the array counts from the header, so it has to run while the header is
    // still native. With the two calls exchanged it would refuse the blob.
    ASSERT_TRUE(SwapTileDataByteOrder(foreign.data(), foreign.size()));
    ASSERT_TRUE(SwapTileHeaderByteOrder(foreign.data(), foreign.size()));

    // The offsets follow the packing order: vertices at 72, polygons at 180, detail meshes at 308,
    // detail vertices at 356, detail triangles at 368 and nodes at 432. The 12 bytes between
    // detail vertices and triangles are the one vertex added above.
    const size_t verts = 72, polys = verts + 9 * 12, detailMeshes = polys + 4 * 32;
    const size_t detailVerts = detailMeshes + 4 * 12, detailTris = detailVerts + 12, nodes = detailTris + 8 * 8;
    // Every 32-bit value reverses its four bytes, every 16-bit value its two.
    EXPECT_EQ(ReadWordAt(foreign, verts + 4), Swapped(ReadWordAt(native, verts + 4)));
    EXPECT_EQ(ReadWordAt(foreign, detailVerts + 8), Swapped(ReadWordAt(native, detailVerts + 8)));
    EXPECT_EQ(ReadWordAt(foreign, polys + 24), Swapped(ReadWordAt(native, polys + 24))); // flags
    EXPECT_EQ(foreign[polys + 0], native[polys + 1]);                                    // first corner index
    EXPECT_EQ(foreign[polys + 1], native[polys + 0]);
    EXPECT_EQ(ReadWordAt(foreign, detailMeshes + 4), Swapped(ReadWordAt(native, detailMeshes + 4)));
    EXPECT_EQ(foreign[detailMeshes + 8], native[detailMeshes + 9]);
    EXPECT_EQ(foreign[detailTris + 6], native[detailTris + 7]); // edge flags
    EXPECT_EQ(ReadWordAt(foreign, nodes + 12), Swapped(ReadWordAt(native, nodes + 12)));
    EXPECT_EQ(foreign[nodes + 0], native[nodes + 1]);
    // The last four bytes of a polygon are expected to keep their order in all four polygons,
    // which also catches a wrong stride between them.
    for (int p = 0; p < 4; ++p)
    {
        for (size_t byte = 28; byte < 32; ++byte)
            EXPECT_EQ(foreign[polys + 32 * p + byte], native[polys + 32 * p + byte]) << "polygon " << p;
    }

    // Back to native: header first, then the data.
    ASSERT_TRUE(SwapTileHeaderByteOrder(foreign.data(), foreign.size()));
    // This works only because the line before has made the counts readable again.
    ASSERT_TRUE(SwapTileDataByteOrder(foreign.data(), foreign.size()));
    EXPECT_EQ(foreign, native);
}

TEST(NavMeshTileFormat, DataSwapNeedsANativeHeaderAndTheExactLength)
{
    const std::vector<unsigned char> native = GridTileBlob(TileSpec());

    std::vector<unsigned char> foreignHeader = native;
    // With the header already foreign, the data swap must refuse before it changes a byte; the
    // copy taken next proves that.
    ASSERT_TRUE(SwapTileHeaderByteOrder(foreignHeader.data(), foreignHeader.size()));
    const std::vector<unsigned char> before = foreignHeader;
    EXPECT_FALSE(SwapTileDataByteOrder(foreignHeader.data(), foreignHeader.size()));
    EXPECT_EQ(foreignHeader, before);

    // The header is native in both rounds, so the refusal comes from the length alone, one byte
    // short and then one byte long.
    for (int delta : {-1, 1})
    {
        std::vector<unsigned char> blob = native;
        blob.resize(blob.size() + delta);
        EXPECT_FALSE(SwapTileDataByteOrder(blob.data(), blob.size())) << delta;
        EXPECT_EQ(ReadWordAt(blob, 76), Swapped(ReadWordAt(native, 76))) << "the swap still ran, " << delta;
    }

    // Counts far beyond the blob swap only what is there.
    std::vector<unsigned char> hostile = native;
    // Offset 24 holds the vertex count. At 12 bytes each, this count would claim about 25 GB,
    // while the one-square tile has four vertices in 48 bytes.
    WriteWordAt(hostile, 24, 0x7FFFFFFF);
    EXPECT_FALSE(SwapTileDataByteOrder(hostile.data(), hostile.size()));
}

TEST(NavMeshTileFormat, AddTileRefusesWrongAndDamagedBlobsWithTheirStatus)
{
    // Damage happens at one of two stages. Structural errors are made in the parts, so that the
    // blob is packed with matching counts and passes the size rule. Wrong header words and lengths
    // are made in the finished blob, because packing would overwrite a count set earlier.
    struct Case
    {
        const char* name;
        std::function<void(TileParts&)> damageParts;
        std::function<void(std::vector<unsigned char>&)> damageBlob;
        NavMeshStatus status;
    };
    const float nan = std::nanf("");
    // The bad values mostly sit just past a limit. With 9 vertices, index 9 is the first bad one.
    // Neighbours are stored plus one, so 5 is the first bad one for 4 polygons, while node leaves
    // count from zero and fail at 4. Detail triangles 7 and 8 are asked for where 8 exist. An
    // escape of -6 leaps past 5 nodes, where -5 would end the walk. INT32_MIN has no positive
    // counterpart, so negating it would overflow.
    const Case cases[] = {
        {"wrong magic", nullptr, [](auto& b) { WriteWordAt(b, 0, 0x12345678u); }, 0x80000001u},
        {"foreign-order magic", nullptr, [](auto& b) { WriteWordAt(b, 0, 0x56414E44u); }, 0x80000001u},
        {"version 15", nullptr, [](auto& b) { WriteWordAt(b, 4, 15); }, 0x80000002u},
        {"one byte longer", nullptr, [](auto& b) { b.push_back(0); }, 0x80000000u},
        {"one byte shorter", nullptr, [](auto& b) { b.pop_back(); }, 0x80000000u},
        {"count past the blob", nullptr, [](auto& b) { WriteWordAt(b, 40, 1000); }, 0x80000000u},
        {"negative count", nullptr, [](auto& b) { WriteWordAt(b, 32, uint32_t(-12)); }, 0x80000000u},
        {"shorter than a header", nullptr, [](auto& b) { b.resize(40); }, kStatusFailure | kStatusInvalidParam},
        {"corner index past the vertices", [](auto& p) { p.polys[1].verts[2] = 9; }, nullptr, kStatusFailure},
        {"internal neighbour past the polygons", [](auto& p) { p.polys[0].neighbours[2] = 5; }, nullptr,
         kStatusFailure},
        {"border side 8", [](auto& p) { p.polys[0].neighbours[0] = kBorderEdgeBit | 8; }, nullptr, kStatusFailure},
        {"two corners", [](auto& p) { p.polys[0].vertCount = 2; }, nullptr, kStatusFailure},
        {"seven corners", [](auto& p) { p.polys[0].vertCount = 7; }, nullptr, kStatusFailure},
        {"area 32", [](auto& p) { p.polys[3].area = 32; }, nullptr, kStatusFailure},
        {"detail vertices past the array", [](auto& p) { p.detailMeshes[2].vertCount = 1; }, nullptr, kStatusFailure},
        {"detail triangles past the array", [](auto& p) { p.detailMeshes[3].triBase = 7; }, nullptr, kStatusFailure},
        {"detail triangle corner past the polygon", [](auto& p) { p.detailTris[0].verts[1] = 4; }, nullptr,
         kStatusFailure},
        {"one detail mesh short", [](auto& p) { p.detailMeshes.pop_back(); }, nullptr, kStatusFailure},
        {"node leaf past the polygons", [](auto& p) { p.nodes[4].index = 4; }, nullptr, kStatusFailure},
        {"node escape past the nodes", [](auto& p) { p.nodes[0].index = -6; }, nullptr, kStatusFailure},
        {"node escape of INT_MIN", [](auto& p) { p.nodes[2].index = INT32_MIN; }, nullptr, kStatusFailure},
        {"bounds not finite", [nan](auto& p) { p.header.boundsMax[1] = nan; }, nullptr, kStatusFailure},
        {"quantisation not finite", [](auto& p) { p.header.bvQuantFactor = INFINITY; }, nullptr, kStatusFailure},
    };
    TileSpec spec;
    spec.squares = 2;
    for (const Case& c : cases)
    {
        TileParts parts = MakeGridTile(spec);
        // An empty std::function throws when called, so each stage is tested before use.
        if (c.damageParts)
            c.damageParts(parts);
        std::vector<unsigned char> blob = PackTile(parts);
        if (c.damageBlob)
            c.damageBlob(blob);
        // A fresh mesh for each case keeps one refusal from influencing the next.
        NavMesh navMesh;
        navMesh.Init(GridParams());
        PolyRef ref = 0;
        EXPECT_EQ(navMesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &ref), c.status) << c.name;
        EXPECT_EQ(ref, 0u) << c.name;
        EXPECT_EQ(navMesh.LiveTileCount(), 0) << c.name;
        // The intact tile has the same coordinates as the refused one, so its success shows that
        // the refusal left neither the cell nor a tile slot occupied.
        std::vector<unsigned char> good = GridTileBlob(spec);
        EXPECT_EQ(navMesh.AddTile(good.data(), int32_t(good.size()), 0, 1, nullptr), kStatusSuccess) << c.name;
    }
}

TEST(NavMeshTileFormat, AddTileRefusesANullOrMisalignedBlob)
{
    std::vector<unsigned char> storage = GridTileBlob(TileSpec());
    // One extra byte in front moves the tile to an odd address while its content stays valid, so
    // alignment is the one reason left to refuse it.
    storage.insert(storage.begin(), 0);
    NavMesh navMesh;
    navMesh.Init(GridParams());
    // The length is a plausible one, so the null pointer alone has to cause the refusal.
    EXPECT_EQ(navMesh.AddTile(nullptr, 200, 0, 1, nullptr), kStatusFailure | kStatusInvalidParam);
    EXPECT_EQ(navMesh.AddTile(storage.data() + 1, int32_t(storage.size() - 1), 0, 1, nullptr),
              kStatusFailure | kStatusInvalidParam);
}

TEST(NavMeshTileFormat, ABlobWithoutNodesIsValidAndKeepsNoTree)
{
    TileSpec spec;
    spec.withNodes = false;
    std::vector<unsigned char> blob = GridTileBlob(spec);
    NavMesh navMesh;
    navMesh.Init(GridParams());
    PolyRef ref = 0;
    ASSERT_EQ(navMesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &ref), kStatusSuccess);
    // A tile without nodes has a null tree pointer, so code that walks the tree must test for it
    // first.
    EXPECT_EQ(navMesh.TileByRef(ref)->bvNodes, nullptr);
}
