// Cubemaps (faces, upload, seam smoothing), volume textures and sparse textures.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/SparseTexture.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureFormat.h"

using namespace TextureTests;

namespace
{
// Six single-channel faces of size x size texels, face f holding the value f everywhere.
struct CubeFaces
{
    // pointers is filled only after the face's vector has its final size, since a later growth
    // could move the texels and leave the pointer stale.
    explicit CubeFaces(int faceSize) : size(faceSize)
    {
        for (int f = 0; f < 6; ++f)
        {
            values[f].assign(size_t(size * size), float(f));
            pointers[f] = values[f].data();
        }
    }
    // Rows are stored one after another, so on a face of size 4 the texel (3, 2) is element 2 * 4
    // + 3 = 11.
    float At(int face, int x, int y) const { return values[face][size_t(y * size + x)]; }

    int size;
    std::vector<float> values[6];
    // These point into this object's own values, so a CubeFaces must not be copied: the copy's
    // pointers would still lead to the original's texels.
    float* pointers[6];
};

// Runs the texture's own Transfer against an in-memory writer, and kSwap picks the byte order.
// FinishWriting comes before the return so that the array has its final size when a test measures
// it.
template<bool kSwap, class T> dynamic_array<uint8_t> WriteVolumeObject(T& texture)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    texture.Transfer(transfer);
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

// Counterpart of WriteVolumeObject, to be called with the same kSwap as the bytes were written
// with. EndReading must report every byte as consumed, so a field that is written but not read
// shows up here even when the texture itself looks right.
template<bool kSwap, class T> void ReadVolumeObject(T& texture, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    texture.Transfer(transfer);
    EXPECT_EQ(bytes.size(), reader.EndReading());
}

using CubemapTexture = TextureTest;
using VolumeTexture = TextureTest;
using SparseTextureTiles = TextureTest;
} // namespace

// A face of one texel has no edge apart from its corners, so all six values mix: (0 + 1 + 2 + 3 +
// 4 + 5) / 6 = 2.5. The width of 4 exceeds the face size and must not lead outside the single
// texel.
TEST(CubemapEdges, ASingleTexelLevelTakesTheAverageOfTheSixFaces)
{
    CubeFaces faces(1);
    FixupCubemapEdges(faces.pointers, 1, 1, 4);
    for (int f = 0; f < 6; ++f)
        EXPECT_FLOAT_EQ(2.5f, faces.At(f, 0, 0)) << f;
}

// Every texel of a 2 x 2 face is a corner, so each belongs to three faces and none is left for the
// two-face edge blend. For +X's texel (0, 0) that gives (0 + 2 + 4) / 3 = 2.
TEST(CubemapEdges, OnTwoByTwoFacesOnlyTheCornersAreAveraged)
{
    CubeFaces faces(2);
    FixupCubemapEdges(faces.pointers, 2, 1, 4);
    // Each face corner with the faces meeting at its cube corner.
    struct Case
    {
        int face, x, y;
        float expected;
    };
    const Case cases[] = {
        {0, 0, 0, (0 + 2 + 4) / 3.0f}, // corner 7: +X, +Y, +Z
        {1, 0, 0, (1 + 2 + 5) / 3.0f}, // corner 2: -X, +Y, -Z
        {3, 1, 1, (0 + 3 + 5) / 3.0f}, // corner 4: +X, -Y, -Z
        {5, 1, 1, (1 + 3 + 5) / 3.0f}, // corner 0: -X, -Y, -Z
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, faces.At(c.face, c.x, c.y), 1e-6f) << c.face << " " << c.x << "," << c.y;
}

// The faces are constant, so the expected values follow from the face numbers. With width 2, +X
// and +Z meet at (0 + 4) / 2 = 2; one texel inwards +X goes from 0 to 0 + (2 - 0) * 0.5 = 1 and +Z
// from 4 to 4 + (2 - 4) * 0.5 = 3.
TEST(CubemapEdges, EdgeTexelsMeetHalfWayAndTheSmoothingFadesInwards)
{
    struct Case
    {
        int width;
        int size;
        // The texels lie away from the corners, where three faces would mix. Row 3 of 8 is also
        // beyond the two rows that a width of 2 reaches from the top and bottom edges.
        int face, x, y;
        float expected;
    };
    const Case cases[] = {
        // Width 1: the pair along +X's left edge (neighbour +Z's right edge) meets at 2, nothing inside moves.
        {1, 4, 0, 0, 1, 2.0f},
        {1, 4, 4, 3, 1, 2.0f},
        {1, 4, 0, 1, 1, 0.0f},
        // Width 2 on 8 texels: one step inwards moves by half the difference (weight 0.5).
        {2, 8, 0, 1, 3, 1.0f},
        {2, 8, 4, 6, 3, 3.0f},
        {2, 8, 0, 2, 3, 0.0f},
        // -X's top row meets +Y's left column.
        {1, 4, 1, 1, 0, (1 + 2) / 2.0f},
        {1, 4, 2, 0, 2, (1 + 2) / 2.0f},
    };
    for (const Case& c : cases)
    {
        // FixupCubemapEdges changes the texels in place, so each case starts from new faces.
        CubeFaces faces(c.size);
        FixupCubemapEdges(faces.pointers, c.size, 1, c.width);
        EXPECT_NEAR(c.expected, faces.At(c.face, c.x, c.y), 1e-6f)
            << "width " << c.width << " face " << c.face << " " << c.x << "," << c.y;
    }
}

TEST(CubemapEdges, EdgesWhoseNumbersAddUpToThreeMeetInOppositeDirections)
{
    // +X's top row (edge 2) meets +Y's right column (edge 1) walked backwards.
    CubeFaces faces(4);
    // Constant faces would average to the same value in either direction, so +X's top row gets the
    // ramp 0, 10, 20, 30. Texel x then meets row 3 - x of +Y's right column: x = 1 meets row 2 at
    // 6 and x = 2 meets row 1 at 11. The corners x = 0 and x = 3 are left out, as a third face
    // joins in there.
    for (int x = 0; x < 4; ++x)
        faces.values[0][size_t(x)] = float(10 * x);
    FixupCubemapEdges(faces.pointers, 4, 1, 1);
    EXPECT_FLOAT_EQ((10 + 2) / 2.0f, faces.At(2, 3, 2));
    EXPECT_FLOAT_EQ((20 + 2) / 2.0f, faces.At(2, 3, 1));
    EXPECT_FLOAT_EQ((10 + 2) / 2.0f, faces.At(0, 1, 0));
}

TEST_F(CubemapTexture, FacesMustBeSquarePowersOfTwoAndThereAreAlwaysSix)
{
    struct Case
    {
        int width, height;
        const char* message;
    };
    // 64 x 32 has two powers of two but is not square, and 48 x 48 is square but no power of two,
    // so each case breaks a single rule.
    const Case cases[] = {{64, 32, "Cubemap faces must be square"}, {48, 48, "Texture has non-power of two size"}};
    ScopedTexture<Cubemap> cubemap;
    for (const Case& c : cases)
    {
        // Without this, a message left by the case before could satisfy the check.
        log.Clear();
        EXPECT_FALSE(cubemap->InitTexture(c.width, c.height, kTexFormatRGBA32, 0, 6));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
    // An image count of 1 is asked for on purpose: the cubemap has to replace it with six.
    ASSERT_TRUE(cubemap->InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMap, 1));
    EXPECT_EQ(6, cubemap->GetImageCount());
    EXPECT_EQ(kTexDimCube, cubemap->GetDimension());
    EXPECT_EQ(6u, cubemap->GetSourceTextures().size());
}

TEST_F(CubemapTexture, UploadsAllFacesInOneCallClampedAtTheEdges)
{
    ScopedTexture<Cubemap> cubemap;
    ASSERT_TRUE(cubemap->InitTexture(4, 4, kTexFormatRGBA32, kTextureInitMipMap));
    // Starting from wrap mode 0 makes the 1 found below, in the settings and in the parameters
    // sent to the device, the work of UploadTexture.
    cubemap->GetSettings().m_WrapMode = 0;
    cubemap->UploadTexture(false);
    ASSERT_EQ(1u, device.uploads.size());
    const TextureRecordingDevice::Upload& upload = device.uploads[0];
    EXPECT_EQ(kTexDimCube, upload.dimension);
    EXPECT_EQ(CalculateImageMipMapSize(4, 4, kTexFormatRGBA32), upload.faceSize);
    EXPECT_EQ(size_t(upload.faceSize) * 6, upload.bytes.size());
    // A 4 x 4 face has the levels 4, 2 and 1.
    EXPECT_EQ(3, upload.mipCount);
    EXPECT_EQ(3u, upload.flags);
    EXPECT_EQ(1, cubemap->GetWrapMode());
    ASSERT_FALSE(device.params.empty());
    EXPECT_EQ(1, device.params.back().wrap);
    EXPECT_EQ(cubemap.Get(), Texture::FindTextureByID(cubemap->GetTextureID()));
}

TEST_F(CubemapTexture, SmoothEdgesBlendsTheSeamsOfEveryLevelAndNothingWithoutMipsOrWidth)
{
    // Alpha8 has one byte per texel, so a row is as many bytes as the view is wide. Face f gets f
    // * 40, at most 200, which fits a byte. An ASSERT in here leaves only the lambda, not the
    // test.
    const auto fillFaces = [](Cubemap& cubemap) {
        for (int f = 0; f < 6; ++f)
        {
            for (int level = 0; level < cubemap.CountMipmaps(); ++level)
            {
                ImageReference view;
                ASSERT_TRUE(cubemap.GetWriteImageReference(&view, f, level));
                for (int y = 0; y < view.GetHeight(); ++y)
                    memset(view.GetRowPtr(y), f * 40, size_t(view.GetWidth()));
            }
        }
    };
    struct Case
    {
        int flags;
        int width;
        uint8_t edgeTexel; // face 0, level 0, (0, 1): 0 before, the pair's average after
    };
    // Faces 0 and 4 share the edge that is read, hence (0 + 160) / 2 = 80. The other two cases
    // each take away one condition, the width or the mipmaps, and must leave the 0 in place.
    const Case cases[] = {{kTextureInitMipMap, 1, 80}, {kTextureInitMipMap, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases)
    {
        ScopedTexture<Cubemap> cubemap;
        ASSERT_TRUE(cubemap->InitTexture(4, 4, kTexFormatAlpha8, c.flags));
        fillFaces(*cubemap);
        cubemap->SmoothEdges(c.width);
        ImageReference face0;
        ASSERT_TRUE(cubemap->GetImageReferenceInternal(&face0, 0, 0));
        // Row 1 is used because row 0 ends in a corner, where three faces are averaged instead of
        // two.
        EXPECT_EQ(c.edgeTexel, face0.GetRowPtr(1)[0]) << "flags " << c.flags << " width " << c.width;
        EXPECT_EQ(0, face0.GetRowPtr(1)[1]) << "no inner texel moves at width 1";
    }
}

TEST_F(CubemapTexture, RebuildingMipmapsNeedsSixUncompressedFaces)
{
    ScopedTexture<Cubemap> compressed;
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatDXT1, kTextureInitMipMap));
    compressed->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported"));
    ScopedTexture<Cubemap> oneFace;
    // The qualified call bypasses the cubemap's own InitTexture, which would raise the count to
    // six, and so yields a cubemap with a single face.
    ASSERT_TRUE(oneFace->Texture2D::InitTexture(8, 8, kTexFormatRGBA32, kTextureInitMipMap, 1));
    oneFace->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Cubemap must have 6 faces"));
}

TEST_F(VolumeTexture, InitTextureChecksSizesAndFormatsAndSumsTheLevels)
{
    struct Case
    {
        int width, height, depth, format;
        const char* message;
    };
    // 1024, 2048 and 1 are all powers of two, so only the range check can refuse that case. A
    // depth of 0 is expected to be reported as a non-power of two, not as out of range.
    const Case cases[] = {
        {4, 4, 4, kTexFormatDXT1, "Invalid texture format for Texture3D"},
        {4, 4, 4, kTexFormatRGBA4444, "Invalid texture format for Texture3D"},
        {1024, 2048, 1, kTexFormatAlpha8, "Texture3D has out of range width / height / depth"},
        {3, 4, 4, kTexFormatAlpha8, "Texture3D has non-power of two size"},
        {4, 4, 0, kTexFormatAlpha8, "Texture3D has non-power of two size"},
    };
    ScopedTexture<Texture3D> volume;
    for (const Case& c : cases)
    {
        log.Clear();
        EXPECT_FALSE(volume->InitTexture(c.width, c.height, c.depth, c.format, false));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
    }
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatRGBA32, true));
    // The levels are 4 x 4 x 4, 2 x 2 x 2 and 1 x 1 x 1 at four bytes a pixel; depth is halved
    // along with width and height.
    EXPECT_EQ(256u + 32u + 4u, volume->GetDataSize());
    EXPECT_EQ(3, volume->CountMipmaps());
    // This reads past GetDataSize on purpose: the allocation holds one more four-byte pixel than
    // the size reports, and index size + 3 is that pixel's last byte.
    EXPECT_EQ(0xCD, volume->GetData()[volume->GetDataSize() + 3]) << "the padding pixel is filled too";
}

TEST_F(VolumeTexture, PixelsOfALevelAreItsSlicesStacked)
{
    ScopedTexture<Texture3D> volume;
    ASSERT_TRUE(volume->InitTexture(4, 4, 4, kTexFormatRGBA32, true));
    std::vector<ColorRGBAf> written(8);
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = ColorRGBAf(float(i) / 8.0f, 0.0f, 1.0f, 1.0f);
    volume->SetPixels(written.data(), int(written.size()), 1);
    // One element more than the level has, preset to -1, shows whether GetPixels writes beyond the
    // eight colours.
    std::vector<ColorRGBAf> read(9, ColorRGBAf(-1, -1, -1, -1));
    ASSERT_TRUE(volume->GetPixels(read.data(), 1));
    // Storing a colour in eight bits rounds it, so the values come back only to within one step of
    // 1 / 255.
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(written[i].r, read[i].r, 1.0f / 255.0f) << i;
    EXPECT_EQ(-1.0f, read[8].r) << "mip 1 holds 2 x 2 x 2 colours";
    EXPECT_EQ(0xCD, volume->GetData()[0]) << "level 0 untouched";

    // A 4 x 4 x 4 volume has the levels 0 to 2, so 3 is the first invalid one.
    EXPECT_FALSE(volume->GetPixels(read.data(), 3));
    EXPECT_TRUE(log.Contains("Invalid mip level"));
    ScopedTexture<Texture3D> empty;
    EXPECT_FALSE(empty->GetPixels(read.data(), 0));
    EXPECT_TRUE(log.Contains("Texture has no data"));
    // With a null destination there is nothing to fill, and the call succeeds even on a volume
    // that was never initialised.
    EXPECT_TRUE(empty->GetPixels(nullptr, 0));
}

TEST_F(VolumeTexture, UploadsNewThenUpdatesAndRoundTripsInBothByteOrders)
{
    ScopedTexture<Texture3D> volume;
    // Three different sizes make a mix-up of the dimensions visible. They give 2 * 4 * 8 = 64
    // bytes, and i * 3 reaches at most 189, so every byte differs from the others.
    ASSERT_TRUE(volume->InitTexture(2, 4, 8, kTexFormatAlpha8, false));
    uint8_t* data = const_cast<uint8_t*>(volume->GetData());
    for (uint32_t i = 0; i < volume->GetDataSize(); ++i)
        data[i] = uint8_t(i * 3);
    // The first Apply creates the texture on the device and the second updates it, which shows in
    // the differing upload flags.
    volume->Apply(false);
    volume->Apply(false);
    ASSERT_EQ(2u, device.uploads.size());
    EXPECT_EQ(2u, device.uploads[0].flags);
    EXPECT_EQ(0u, device.uploads[1].flags);
    EXPECT_EQ(8, device.uploads[0].depth);

    // The byte order is passed as a type because a template argument must be known at compile time
    // and a bool parameter is not.
    const auto roundTrip = [&](auto swap) {
        const dynamic_array<uint8_t> bytes = WriteVolumeObject<decltype(swap)::value>(*volume);
        // Name, 4 ints, the mip flag padded, the data size, 4 settings, the block's size and bytes.
        EXPECT_EQ(4u + 16u + 4u + 4u + 16u + 4u + 64u, bytes.size());
        ScopedTexture<Texture3D> copy;
        ReadVolumeObject<decltype(swap)::value>(*copy, bytes);
        EXPECT_EQ(8, copy->GetDepth());
        ASSERT_EQ(volume->GetDataSize(), copy->GetDataSize());
        EXPECT_EQ(0, memcmp(volume->GetData(), copy->GetData(), volume->GetDataSize()));
    };
    roundTrip(std::false_type());
    roundTrip(std::true_type());

    dynamic_array<uint8_t> bytes = WriteVolumeObject<false>(*volume);
    // The empty name takes only its four-byte length, so the width starts at byte 4, its low byte
    // in little-endian order. A width of 4 calls for 4 * 4 * 8 = 128 bytes while 64 are stored,
    // and the texture then drops its data.
    bytes[4] = 4; // a width the stored levels do not match
    ScopedTexture<Texture3D> copy;
    ReadVolumeObject<false>(*copy, bytes);
    EXPECT_EQ(nullptr, copy->GetData());
    EXPECT_TRUE(log.Contains("The stored texture data does not match its size and format"));
}

TEST_F(SparseTextureTiles, LevelCountsAreClampedToTheFullChain)
{
    struct Case
    {
        int mipCount, expected;
    };
    // A side of 256 halves down to 1 in nine levels, so 20 is cut to 9. A count of 0 becomes 1,
    // while -1 asks for the full chain.
    const Case cases[] = {{20, 9}, {0, 1}, {-1, 9}, {5, 5}};
    for (const Case& c : cases)
    {
        ScopedTexture<SparseTexture> texture;
        ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32, c.mipCount, true));
        EXPECT_EQ(c.expected, texture->CountMipmaps()) << c.mipCount;
        EXPECT_TRUE(texture->IsInitialized());
    }
}

TEST_F(SparseTextureTiles, InitTextureReportsWhatTheDeviceCannotHold)
{
    struct Case
    {
        int width, format;
        bool sparse, formatSupported;
        const char* message;
    };
    const Case cases[] = {
        {256, 23, true, true, "Invalid texture format for SparseTexture"},
        {256, kTexFormatRGBA32, false, true, "Sparse textures are not supported"},
        {0, kTexFormatRGBA32, true, true, "SparseTexture has out of range width / height"},
        {16385, kTexFormatRGBA32, true, true, "SparseTexture has out of range width / height"},
        {256, kTexFormatRGBA32, true, false, "SparseTexture format is not supported on this platform"},
    };
    for (const Case& c : cases)
    {
        // The capabilities are shared by the cases, so both are set again each time and a refusal
        // comes from this case's own values.
        GetGraphicsCaps().sparseTextures = c.sparse ? 1 : 0;
        GetGraphicsCaps().supportsTextureFormat[kTexFormatRGBA32] = c.formatSupported;
        log.Clear();
        ScopedTexture<SparseTexture> texture;
        EXPECT_FALSE(texture->InitTexture(c.width, 256, c.format, 1, true));
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_FALSE(texture->IsInitialized());
    }
}

TEST_F(SparseTextureTiles, TileIndicesAreCheckedAgainstLevelZerosTileCount)
{
    // The tile size belongs to the device and is set before InitTexture; GetTileWidth below
    // confirms that the texture took it over.
    device.tileSize = {128, 64};
    ScopedTexture<SparseTexture> texture;
    ASSERT_TRUE(texture->InitTexture(256, 256, kTexFormatRGBA32, -1, true));
    EXPECT_EQ(128, texture->GetTileWidth());
    struct Case
    {
        int x, y, mip;
        const char* message; // null: uploaded
    };
    // Tiles of 128 x 64 divide 256 x 256 into two columns and four rows, so x runs to 1 and y to 3
    // whatever the level. The nine levels end at 8, which makes 9 the first invalid one.
    const Case cases[] = {
        {1, 0, 3, nullptr}, // level 3 is 32 texels wide, yet level 0 has two tile columns
        {2, 0, 3, "Invalid tile X index for sparse texture tile upload"},
        {-1, 0, 0, "Invalid tile X index for sparse texture tile upload"},
        {0, 4, 0, "Invalid tile Y index for sparse texture tile upload"},
        {0, 0, 9, "Invalid mip level for sparse texture tile upload"},
    };
    // Enough colours for a whole tile, so that the refusals below cannot come from the length
    // check.
    std::vector<ColorRGBA32> colours(128 * 64);
    for (const Case& c : cases)
    {
        log.Clear();
        device.tiles.clear();
        texture->UploadTileColor32(c.x, c.y, c.mip, colours.data(), int(colours.size()));
        if (c.message == nullptr)
            EXPECT_EQ(1u, device.tiles.size()) << log.Text();
        else
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.x << "," << c.y << " mip " << c.mip << ": " << log.Text();
            EXPECT_TRUE(device.tiles.empty());
        }
    }
}

TEST_F(SparseTextureTiles, ColourTilesAreConvertedClearedOrRefusedWhenShort)
{
    device.tileSize = {2, 2};
    ScopedTexture<SparseTexture> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGB24, 1, false));
    const ColorRGBA32 colours[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    // Tile (1, 1) is the last one of a 4 x 4 texture with 2 x 2 tiles. The three calls are a full
    // tile, a cleared one and one that is a colour short; the last never reaches the device, so
    // two tiles are recorded.
    texture->UploadTileColor32(1, 1, 0, colours, 4);
    texture->UploadTileColor32(0, 0, 0, nullptr, 0);
    texture->UploadTileColor32(0, 0, 0, colours, 3);
    EXPECT_TRUE(log.Contains("Not enough data passed for sparse texture tile upload"));
    ASSERT_EQ(2u, device.tiles.size());
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15}), device.tiles[0].bytes);
    // RGB24 drops the alpha, so a row of two texels takes 2 * 3 = 6 bytes.
    EXPECT_EQ(6, device.tiles[0].rowPitch);
    EXPECT_FALSE(device.tiles[1].hasData) << "a null array clears the tile";

    ScopedTexture<SparseTexture> compressed;
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatDXT1, 1, false));
    compressed->UploadTileColor32(0, 0, 0, colours, 4);
    EXPECT_TRUE(log.Contains("Can't upload color data into a compressed sparse texture"));
}
