// 2D textures: their pixel storage, device sizes, uploads (scaling and padding, the master texture
// limit, the maximum size), readability, and their stored form in every transfer kind.
#include <limits>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryRead.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/Textures/BlockCompression.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "External/ASTC/ASTCCodec.h"

using namespace TextureTests;

namespace
{
// Objects are written through their Transfer body (the byte-swapped writer is no virtual
// transfer kind of objects).
template<bool kSwap, class T> dynamic_array<uint8_t> WriteTextureObject(T& texture)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    texture.Transfer(transfer);
    // The writer is cached, so it has to be finished before the bytes are handed back.
    transfer.GetCachedWriter().FinishWriting();
    return bytes;
}

template<bool kSwap> void ReadTextureObject(Object& texture, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader cacher(bytes);
    StreamedBinaryRead<kSwap> transfer;
    CachedReader& reader = transfer.Init(kNoTransferInstructionFlags, kMemTempAlloc);
    reader.BeginReading(&cacher, 0, bytes.size());
    // Reading goes through the virtual call for both byte orders, so this helper takes any Object,
    // while the writer above needs the concrete type.
    texture.VirtualRedirectTransfer(transfer);
    // The reader must stop exactly at the end. A field read too wide, too narrow or not at all
    // shows here even if the values happen to look right.
    EXPECT_EQ(bytes.size(), reader.EndReading());
}

// Reads by the layout described in the stored tree and not by the object's own field order, so the
// tree and the bytes must come from the same form of the texture.
void ReadTextureObjectThroughTree(Object& texture, const TypeTree& stored, const dynamic_array<uint8_t>& bytes)
{
    ArrayCacheReader reader(bytes);
    SafeBinaryRead transfer;
    transfer.Init(stored.Root(), 0, bytes.size(), kNoTransferInstructionFlags, texture.GetMemoryLabel())
        .BeginReading(&reader, 0, bytes.size());
    texture.VirtualRedirectTransfer(transfer);
    // Only an upper bound is asked for, since this reader finds its way by the tree and need not
    // end on the last byte.
    EXPECT_LE(transfer.GetCachedReader().EndReading(), bytes.size());
}

uint32_t ReadLittleEndian32(const dynamic_array<uint8_t>& bytes, size_t at)
{
    // Putting the value together by shifts gives the same result on any host: the bytes 20 00 00
    // 00 (hex) read as 32. The caller must make sure that at + 3 is still inside the array.
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// A 4 x 2 RGBA32 texture whose bytes count up from 1, named, with non-default settings.
void FillCountingTexture(Texture2D& texture, int format = kTexFormatRGBA32, int width = 4, int height = 2)
{
    // A failed ASSERT leaves only this helper, not the test that called it, so the calling test
    // goes on with a texture that is not filled.
    ASSERT_TRUE(texture.InitTexture(width, height, format, 0));
    texture.SetName("tiles");
    // These settings differ from those of a new texture, so a field lost on the way through a
    // transfer shows up as a difference.
    texture.GetSettings().m_FilterMode = 2;
    texture.GetSettings().m_Aniso = 4;
    texture.GetSettings().m_MipBias = -0.5f;
    texture.GetSettings().m_WrapMode = 1;
    texture.SetUsageModeNoDirtyNoApply(3);
    texture.SetStoredColorSpaceNoDirtyNoApply(1);
    uint8_t* bytes = const_cast<uint8_t*>(texture.GetSharedTextureData()->GetData());
    // Counting from 1 gives neighbouring bytes different values, so swapped or shifted bytes are
    // visible. The largest use here, 4 x 2 float pixels of 16 bytes, has 128 bytes, so the count
    // does not wrap around.
    for (size_t i = 0; i < texture.GetSharedTextureData()->GetDataSize(); ++i)
        bytes[i] = uint8_t(i + 1);
}

// The expected texture must have pixel data, as it is dereferenced without a check. Only the
// actual one is tested for null.
void ExpectSameTexture(const Texture2D& expected, const Texture2D& actual)
{
    EXPECT_STREQ(expected.GetName(), actual.GetName());
    EXPECT_EQ(expected.GetDataWidth(), actual.GetDataWidth());
    EXPECT_EQ(expected.GetDataHeight(), actual.GetDataHeight());
    EXPECT_EQ(expected.GetTextureFormat(), actual.GetTextureFormat());
    EXPECT_EQ(expected.HasMipMap(), actual.HasMipMap());
    EXPECT_EQ(expected.GetImageCount(), actual.GetImageCount());
    EXPECT_EQ(expected.GetDimension(), actual.GetDimension());
    EXPECT_EQ(expected.GetFilterMode(), actual.GetFilterMode());
    EXPECT_EQ(expected.GetAnisoLevel(), actual.GetAnisoLevel());
    // Exact comparison works for the bias used here because -0.5 has an exact binary form.
    EXPECT_EQ(expected.GetMipMapBias(), actual.GetMipMapBias());
    EXPECT_EQ(expected.GetWrapMode(), actual.GetWrapMode());
    EXPECT_EQ(expected.GetUsageMode(), actual.GetUsageMode());
    EXPECT_EQ(expected.GetStoredColorSpace(), actual.GetStoredColorSpace());
    ASSERT_NE(nullptr, actual.GetSharedTextureData());
    const SharedTextureData& a = *expected.GetSharedTextureData();
    const SharedTextureData& b = *actual.GetSharedTextureData();
    // The sizes must agree before memcmp runs, or it would read past the end of the shorter block.
    ASSERT_EQ(a.GetDataSize(), b.GetDataSize());
    EXPECT_EQ(0, memcmp(a.GetData(), b.GetData(), a.GetDataSize()));
}

using Texture2DData = TextureTest;
using Texture2DUpload = TextureTest;
using Texture2DStoredForm = TextureTest;
} // namespace

// Fixes the fill value that other tests rely on when they tell untouched bytes from written ones.
TEST_F(Texture2DData, ANewTextureReads205InEveryByteAndHasItsDeviceAndTexelSizes)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
    const SharedTextureData& data = *texture->GetSharedTextureData();
    ASSERT_EQ(64u, data.GetDataSize());
    // The 4 x 4 x 4 = 64 bytes counted by GetDataSize are followed by at least 4 more, so bytes 64
    // to 67 must exist and hold the same fill.
    for (size_t i = 0; i < data.GetDataSize() + 4; ++i) // the padding too
        ASSERT_EQ(0xCD, data.GetData()[i]) << i;
    EXPECT_EQ(kTexDim2D, texture->GetDimension());
    EXPECT_EQ(1, texture->GetImageCount());
    EXPECT_FLOAT_EQ(0.25f, texture->GetTexelSizeX());
}

// A refused call must leave the earlier storage in place, so the 2 x 2 Alpha8 texture made first
// is checked again after each attempt.
TEST_F(Texture2DData, InitTextureRefusesBadSizesAndFormatsAndKeepsThePreviousData)
{
    struct Case
    {
        int width, height, format;
        const char* message; // null: refused without a message
    };
    // The largest side allowed is 16384, which makes 16385 the first one refused. Width and height
    // are tried separately, as either alone must be enough to refuse the call.
    const Case cases[] = {
        {16385, 4, kTexFormatRGBA32, "Texture has out of range width / height"},
        {-1, 4, kTexFormatRGBA32, "Texture has out of range width / height"},
        {4, 16385, kTexFormatRGBA32, "Texture has out of range width / height"},
        {4, 4, 0, "TextureFormat is invalid!"},
        {4, 4, 23, "TextureFormat is invalid!"},
        {4, 4, 60, "TextureFormat is invalid!"},
    };
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatAlpha8, 0));
    for (const Case& c : cases)
    {
        log.Clear();
        EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, 0)) << c.width << "x" << c.height;
        EXPECT_TRUE(log.Contains(c.message)) << log.Text();
        EXPECT_EQ(2, texture->GetDataWidth());
        EXPECT_EQ(kTexFormatAlpha8, texture->GetTextureFormat());
    }
    // Sizes whose bytes overflow the 32-bit counts are refused silently: one image of 16384 x 16384
    // float pixels, or 8192 x 8192 of them times 8 images.
    log.Clear();
    // Each side is within the limit, but 2^28 pixels of 16 bytes make 2^32 bytes, one more than 32
    // bits can count. In the next call one image is 2^30 bytes and fits, and only the factor of 8
    // images takes it over.
    EXPECT_FALSE(texture->InitTexture(16384, 16384, kTexFormatARGBFloat, 0, 1));
    EXPECT_FALSE(texture->InitTexture(8192, 8192, kTexFormatARGBFloat, 0, 8));
    EXPECT_EQ("", log.Text());
    EXPECT_EQ(2, texture->GetDataWidth());
}

// The size on the device can differ from the stored one, and the level count follows the device
// size: 100 texels become 128 with 8 levels on one device and stay 100 with 7 on another.
TEST_F(Texture2DData, DeviceSizesFollowTheDevicesSupportForOddSizesAndBlockRounding)
{
    struct Case
    {
        int npot;
        int width, height, format, flags;
        int glWidth, glHeight;
        int mipCount;
        bool powerOfTwo;
        int wrapAfter; // a restricted device clamps odd sizes without mips
    };
    // With npot 0, odd sizes go up to powers of two. With 2 they stay, except that DXT1 rounds 6
    // up to 8 to fill whole 4 x 4 blocks. With 1 they stay only without mips, where the wrap mode
    // turns to 1, and with mips 100 x 60 becomes 128 x 64.
    const Case cases[] = {
        {0, 100, 100, kTexFormatRGBA32, kTextureInitMipMap, 128, 128, 8, false, 0},
        {2, 100, 100, kTexFormatRGBA32, kTextureInitMipMap, 100, 100, 7, false, 0},
        {2, 6, 6, kTexFormatDXT1, 0, 8, 8, 1, false, 0},
        {1, 100, 60, kTexFormatRGBA32, 0, 100, 60, 1, false, 1},
        {1, 100, 60, kTexFormatRGBA32, kTextureInitMipMap, 128, 64, 8, false, 0},
        {0, 64, 32, kTexFormatRGB24, kTextureInitMipMap, 64, 32, 7, true, 0},
    };
    for (const Case& c : cases)
    {
        // The support level is set before the texture is made, so that InitTexture and the size
        // getters both work from the same device.
        GetGraphicsCaps().npot = c.npot;
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(c.width, c.height, c.format, c.flags));
        EXPECT_EQ(c.glWidth, texture->GetGLWidth()) << c.width << " npot " << c.npot;
        EXPECT_EQ(c.glHeight, texture->GetGLHeight()) << c.height << " npot " << c.npot;
        EXPECT_EQ(c.mipCount, texture->CountMipmaps()) << c.width << " npot " << c.npot;
        EXPECT_EQ(c.powerOfTwo, texture->IsPowerOfTwo());
        EXPECT_EQ(c.wrapAfter, texture->GetWrapMode()) << c.width << " npot " << c.npot;
    }
}

TEST_F(Texture2DData, WritersUnshareDataHeldByAPendingUpload)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0));
    // The texture and this pointer now share one block with two references, which is what makes
    // the next request for write access copy it.
    SharedTextureData* held = texture->AcquireSharedTextureData();
    ImageReference view;
    // Asking for write access is what separates the two. The view points into the texture's new
    // block, so the 7 written below must not reach the held one.
    ASSERT_TRUE(texture->GetWriteImageReference(&view, 0, 0));
    view.GetImageData()[0] = 7;
    EXPECT_EQ(0xCD, held->GetData()[0]) << "the held copy stays as it was";
    EXPECT_EQ(7, texture->GetSharedTextureData()->GetData()[0]);
    // One reference remains because the texture let go of the old block when it took its copy. The
    // release after this gives up the last one.
    EXPECT_EQ(1, held->GetReferenceCount());
    device.ReleaseSharedTextureData(held);
}

// The limit removes levels from the top of the chain, so it can only act on textures that have
// mips, and it stops once the next level would be smaller than 8 texels.
TEST_F(Texture2DUpload, TheMasterTextureLimitSkipsTopLevelsButNeverBelowEightTexels)
{
    struct Case
    {
        int size;
        bool mipMap;
        int limit;
        int uploadedSize;
        int uploadedMips;
    };
    // At limit 2, size 64 drops 64 and 32 and uploads 16, 8, 4, 2, 1. Size 16 would come down to 4
    // but stops at 8, leaving four levels. Size 8 loses nothing, and without mips the full 64 goes
    // up.
    const Case cases[] = {
        {64, true, 2, 16, 5},
        {16, true, 2, 8, 4},
        {64, false, 2, 64, 1},
        {64, true, 0, 64, 7},
        {8, true, 3, 8, 4},
        // A negative limit (a script may set any) skips nothing.
        {64, true, -1, 64, 7},
        {64, true, std::numeric_limits<int>::min(), 64, 7},
    };
    for (const Case& c : cases)
    {
        // The limit belongs to the class and not to one texture, so each case sets it before its
        // upload and the test puts it back to 0 at the end.
        Texture::SetMasterTextureLimit(c.limit, false);
        device.uploads.clear();
        ScopedTexture<Texture2D> texture;
        ASSERT_TRUE(texture->InitTexture(c.size, c.size, kTexFormatRGBA32, c.mipMap ? kTextureInitMipMap : 0));
        texture->UploadTexture(false);
        ASSERT_EQ(1u, device.uploads.size());
        const TextureRecordingDevice::Upload& upload = device.uploads[0];
        EXPECT_EQ(c.uploadedSize, upload.width) << c.size << " limit " << c.limit;
        EXPECT_EQ(c.uploadedMips, upload.mipCount) << c.size << " limit " << c.limit;
        // The bytes must be the chain that starts at the uploaded size: for 16 that is 256 + 64 +
        // 16 + 4 + 1 = 341 texels, or 1364 bytes. Without mips it is the one full image.
        const int expectedBytes = c.mipMap ? CalculateImageMipMapSize(c.uploadedSize, c.uploadedSize, kTexFormatRGBA32)
                                           : CalculateImageSize(c.size, c.size, kTexFormatRGBA32);
        EXPECT_EQ(size_t(expectedBytes), upload.bytes.size()) << c.size << " limit " << c.limit;
    }
    Texture::SetMasterTextureLimit(0, false);
}

// A device that cannot sample ETC2 or ASTC blocks gets the chain decoded into 32-bit pixels (the
// devices decode only S3TC themselves); one that can gets the blocks. The flat grey (136, 136,
// 136) is, in ETC, a 4-bit base 8 with no modifier needed beyond table 0's +2 or -2 (138 or 134);
// ASTC keeps a flat colour exactly.
TEST_F(Texture2DUpload, ETC2AndASTCBlocksReachADeviceWithoutSupportDecoded)
{
    // The alpha bytes are 136 as well. As the colour is the same everywhere, the front of this 8 x
    // 8 buffer also serves as the source for the smaller levels.
    std::vector<uint8_t> flat(8 * 8 * 4, 136);
    // Compresses one level into memory that must already have room for its blocks. The ASTC
    // encoder can fail and reports that through the result, while the ETC2 call returns nothing to
    // check.
    const auto compress = [&flat](int format, int size, uint8_t* out) {
        if (format == kTexFormatETC2_RGB)
        {
            CompressImageETC2RGB(size, size, flat.data(), out);
            return true;
        }
        const int footprint = ASTCBlockSizeForFormat(format);
        std::vector<uint8_t> blocks;
        std::string error;
        if (!ASTC::Encode(flat.data(), size, size, footprint, footprint, blocks, error))
            return false;
        memcpy(out, blocks.data(), blocks.size());
        return true;
    };
    struct Case
    {
        int format;
        int tolerance;
    };
    for (const Case& c :
         {Case{kTexFormatETC2_RGB, 2}, Case{kTexFormatASTC_RGB_4x4, 0}, Case{kTexFormatASTC_RGBA_6x6, 0}})
    {
        // Holds the four levels 8, 4, 2 and 1 one after another. Each level takes at least one
        // whole block, even the one of a single texel, so the size has to come from the format and
        // not from the texel count.
        std::vector<uint8_t> chain(size_t(CalculateImageMipMapSize(8, 8, c.format)));
        for (int level = 0; level < 4; ++level)
            ASSERT_TRUE(compress(c.format, std::max(8 >> level, 1),
                                 chain.data() + CalculateMipMapOffset(8, 8, c.format, level)));
        for (bool supported : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "format " << c.format << (supported ? " supported" : ""));
            // The same blocks are uploaded twice, first to a device without the format and then to
            // one with it, so the support entry is the only thing that differs.
            GetGraphicsCaps().supportsTextureFormat[c.format] = supported;
            device.uploads.clear();
            ScopedTexture<Texture2D> texture;
            ASSERT_TRUE(texture->InitTexture(8, 8, c.format, kTextureInitMipMap));
            uint8_t* blocks = texture->GetWriteTextureData();
            ASSERT_NE(nullptr, blocks);
            // The storage uses the same level offsets as the chain built above, so one copy fills
            // all four levels.
            memcpy(blocks, chain.data(), chain.size());
            texture->UploadTexture(false);
            ASSERT_EQ(1u, device.uploads.size());
            const TextureRecordingDevice::Upload& upload = device.uploads[0];
            EXPECT_EQ(4, upload.mipCount);
            if (supported)
            {
                EXPECT_EQ(c.format, upload.format);
                continue;
            }
            EXPECT_EQ(kTexFormatRGBA32, upload.format);
            // Decoding goes through the whole chain: 64 + 16 + 4 + 1 = 85 texels at 4 bytes are
            // 340 bytes.
            ASSERT_EQ(size_t(CalculateImageMipMapSize(8, 8, kTexFormatRGBA32)), upload.bytes.size());
            for (int level = 0; level < 4; ++level)
            {
                const int side = std::max(8 >> level, 1);
                const uint8_t* texel = &upload.bytes[size_t(CalculateMipMapOffset(8, 8, kTexFormatRGBA32, level))];
                // The level's last texel: a partial block's covered corner for 6x6 blocks.
                const uint8_t* last = texel + (size_t(side) * side - 1) * 4;
                EXPECT_NEAR(136, texel[0], c.tolerance) << "level " << level;
                EXPECT_NEAR(136, last[1], c.tolerance) << "level " << level;
                // The ETC2 RGB format stores no alpha, so it decodes to opaque. Both ASTC formats
                // give back the 136 that went in, even the one with RGB in its name.
                EXPECT_EQ(c.format == kTexFormatETC2_RGB ? 255 : 136, last[3]) << "level " << level;
            }
        }
    }
}

// The same size is tried with and without mips: with a chain the device gets the first level that
// fits, and without one there is no smaller level to use instead.
TEST_F(Texture2DUpload, LevelsAboveTheMaximumSizeAreSkippedAndATooLargeChainBecomesOneGreyPixel)
{
    GetGraphicsCaps().maxTextureSize = 32;
    ScopedTexture<Texture2D> mipped;
    ASSERT_TRUE(mipped->InitTexture(128, 64, kTexFormatAlpha8, kTextureInitMipMap));
    mipped->UploadTexture(false);
    ScopedTexture<Texture2D> plain;
    ASSERT_TRUE(plain->InitTexture(128, 64, kTexFormatAlpha8, 0));
    plain->UploadTexture(false);
    ASSERT_EQ(2u, device.uploads.size());
    EXPECT_EQ(32, device.uploads[0].width);
    EXPECT_EQ(16, device.uploads[0].height);
    // The levels 128 x 64 and 64 x 32 are too wide for a limit of 32. What remains starts at 32 x
    // 16 and goes on through the widths 16, 8, 4, 2 and 1.
    EXPECT_EQ(6, device.uploads[0].mipCount);
    const TextureRecordingDevice::Upload& grey = device.uploads[1];
    EXPECT_EQ(1, grey.width);
    EXPECT_EQ(kTexFormatARGB32, grey.format);
    EXPECT_EQ((std::vector<uint8_t>{0xFF, 0x80, 0x80, 0xFF}), grey.bytes);
    // Both the skipped levels and the one-pixel replacement happen without a message.
    EXPECT_EQ("", log.Text());
}

// With npot 0 the 3 x 3 image cannot go up as it is. It is sent twice at 4 x 4 under two texture
// IDs, once stretched and once at its own scale with the edge filled.
TEST_F(Texture2DUpload, AnOddSizeWithoutDeviceSupportUploadsAScaledCopyAndAPaddedCompanion)
{
    GetGraphicsCaps().npot = 0;
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(3, 3, kTexFormatAlpha8, 0));
    ImageReference view;
    ASSERT_TRUE(texture->GetWriteImageReference(&view, 0, 0));
    const uint8_t pixels[3][3] = {{0, 0, 90}, {0, 0, 90}, {30, 30, 255}};
    // Copying row by row through GetRowPtr leaves the distance between rows to the image.
    for (int y = 0; y < 3; ++y)
        memcpy(view.GetRowPtr(y), pixels[y], 3);
    texture->UploadTexture(false);

    ASSERT_EQ(2u, device.uploads.size());
    const TextureRecordingDevice::Upload& main = device.uploads[0];
    const TextureRecordingDevice::Upload& padded = device.uploads[1];
    EXPECT_EQ(texture->GetTextureID(), main.texture);
    EXPECT_EQ(texture->GetUnscaledTextureID(), padded.texture);
    EXPECT_NE(main.texture, padded.texture);
    EXPECT_EQ(4, main.width);
    EXPECT_EQ(4, padded.width);
    // The companion repeats the last column and row; the scaled copy blends.
    const uint8_t expectedPadded[16] = {0, 0, 90, 90, 0, 0, 90, 90, 30, 30, 255, 255, 30, 30, 255, 255};
    EXPECT_EQ(std::vector<uint8_t>(expectedPadded, expectedPadded + 16), padded.bytes);
    // Scaling keeps the corners, 0 at the first byte and 255 at the last, and only the values
    // between them may be blended.
    EXPECT_EQ(0, main.bytes[0]);
    EXPECT_EQ(255, main.bytes[15]);
    EXPECT_NE(padded.bytes, main.bytes);
    // Both IDs must lead back to the same object, so a lookup works with either one.
    EXPECT_EQ(texture.Get(), Texture::FindTextureByID(main.texture));
    EXPECT_EQ(texture.Get(), Texture::FindTextureByID(padded.texture));
    EXPECT_EQ(2, device.releases) << "both uploads hand their reference back";
}

// Four uploads of one texture, each changing one condition, so that every flag bit can be traced
// to its cause.
TEST_F(Texture2DUpload, UploadFlagsSayNewReadableAndTheInitFlagsDeviceBit)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, kTextureInitDeviceUploadFlag));
    texture->UploadTexture(false);
    texture->UploadTexture(false);
    // The argument marks the upload as new although the texture is already on the device, so the
    // bit 2 of the first upload comes back.
    texture->UploadTexture(true);
    texture->SetIsReadable(false);
    texture->UploadTexture(false);
    ASSERT_EQ(4u, device.uploads.size());
    // Bit 1 is in all four. Bit 2 marks a new texture: the first upload and the one asked for with
    // true. Bit 4 comes from the init flag and stays, and bit 16 goes once the texture is
    // unreadable.
    EXPECT_EQ(3u | 4u | 16u, device.uploads[0].flags);
    EXPECT_EQ(1u | 4u | 16u, device.uploads[1].flags);
    EXPECT_EQ(3u | 4u | 16u, device.uploads[2].flags);
    EXPECT_EQ(1u | 4u, device.uploads[3].flags);
    EXPECT_EQ(nullptr, texture->GetSharedTextureData()) << "an unreadable texture drops its pixels";
    log.Clear();
    // The upload before this one dropped the pixels, so there is nothing left to send and the call
    // reports it.
    texture->UploadTexture(false);
    EXPECT_TRUE(log.Contains("No texture data available to upload"));
}

// Once the pixels are dropped the device holds the only copy, so an ordinary unload must not
// delete it.
TEST_F(Texture2DUpload, ApplyMakingTheTextureUnreadableLeavesItOnTheDeviceForGood)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, kTextureInitMipMap));
    texture->Apply(true, true);
    EXPECT_EQ(nullptr, texture->GetSharedTextureData());
    EXPECT_TRUE(texture->IsUnreloadable());
    // False asks for an ordinary unload. Nothing is deleted, because the texture could not be
    // uploaded again afterwards.
    texture->UnloadFromGfxDevice(false);
    EXPECT_TRUE(device.deleted.empty());
    EXPECT_TRUE(texture->IsUploaded());
    // The texture is still on the device, so this adds nothing, and the one upload counted is the
    // one made by Apply.
    texture->UploadToGfxDevice();
    EXPECT_EQ(1u, device.uploads.size());
    // True forces the deletion even though the contents are lost with it.
    texture->UnloadFromGfxDevice(true);
    EXPECT_EQ(1u, device.deleted.size());
}

TEST_F(Texture2DUpload, RebuildingMipmapsAveragesLevelsAndRefusesCompressedFormats)
{
    ScopedTexture<Texture2D> texture;
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatAlpha8, kTextureInitMipMap));
    ImageReference top;
    ASSERT_TRUE(texture->GetWriteImageReference(&top, 0, 0));
    const uint8_t pixels[4] = {0, 100, 200, 100};
    memcpy(top.GetRowPtr(0), pixels, 2);
    memcpy(top.GetRowPtr(1), pixels + 2, 2);
    texture->Apply(true, false);
    ASSERT_EQ(1u, device.uploads.size());
    // Level 0 takes bytes 0 to 3, so byte 4 is the single texel of level 1: (0 + 100 + 200 + 100)
    // / 4 = 100.
    EXPECT_EQ(100, device.uploads[0].bytes[4]) << "level 1 is the average";

    ScopedTexture<Texture2D> compressed;
    ASSERT_TRUE(compressed->InitTexture(8, 8, kTexFormatDXT1, kTextureInitMipMap));
    // Averaging needs single texels, which a block format does not offer, so the call logs a
    // message.
    compressed->RebuildMipMap();
    EXPECT_TRUE(log.Contains("Rebuilding mipmaps of compressed textures is not supported"));
}

// Offsets are checked as well as the round trip, because a reader and writer that agreed on a
// wrong layout would still give back an equal texture.
TEST_F(Texture2DStoredForm, TheStreamedFormLaysOutEveryFieldAndRoundTripsInBothByteOrders)
{
    ScopedTexture<Texture2D> source;
    FillCountingTexture(*source);
    const dynamic_array<uint8_t> bytes = WriteTextureObject<false>(*source);
    // Name (4 + 5 + 3), 4 ints, 3 bools and padding, 4 ints of settings among 6 ints, the block.
    ASSERT_EQ(12u + 16u + 4u + 8u + 16u + 8u + 4u + 32u, bytes.size());
    struct Field
    {
        size_t at;
        uint32_t value;
    };
    // After the 12 bytes of the name come width, height, image size and format, then the bools at
    // 28 with their padding. Image count and dimension follow at 32, then the settings from 40,
    // with the float bias at 48 left out here. Usage is at 56, colour space at 60, and the pixel
    // byte count at 64.
    const Field fields[] = {{12, 4}, {16, 2},         {20, 32}, {24, kTexFormatRGBA32},
                            {32, 1}, {36, kTexDim2D}, {40, 2},  {44, 4},
                            {52, 1}, {56, 3},         {60, 1},  {64, 32}};
    for (const Field& f : fields)
        EXPECT_EQ(f.value, ReadLittleEndian32(bytes, f.at)) << f.at;
    EXPECT_EQ(0u, bytes[28]) << "no mip chain";
    EXPECT_EQ(1u, bytes[29]) << "readable";
    EXPECT_EQ(1, bytes[68]) << "the pixels follow";

    ScopedTexture<Texture2D> copy;
    ReadTextureObject<false>(*copy, bytes);
    ExpectSameTexture(*source, *copy);

    const dynamic_array<uint8_t> swapped = WriteTextureObject<true>(*source);
    ASSERT_EQ(bytes.size(), swapped.size());
    // The width takes bytes 12 to 15, and in big-endian order its low byte, 4, comes last.
    EXPECT_EQ(4, swapped[15]) << "the width, big-endian";
    ScopedTexture<Texture2D> swappedCopy;
    ReadTextureObject<true>(*swappedCopy, swapped);
    // The pixels can be compared directly because RGBA32 is stored as bytes and is not swapped on
    // reading.
    ExpectSameTexture(*source, *swappedCopy);
}

// For formats stored in words the result is meant to differ from the source: the writer leaves the
// pixel bytes as they are and the reader turns round each word.
TEST_F(Texture2DStoredForm, TheByteSwappedReaderSwapsOnlyThePixelsStoredAsWords)
{
    struct Case
    {
        int format;
        int wordBytes; // 0: taken as stored
    };
    // RGBAHalf is listed with 0 although its channels are two bytes wide, which pins down that the
    // reader leaves this format alone.
    const Case cases[] = {{kTexFormatRGB565, 2},    {kTexFormatARGB4444, 2}, {kTexFormatRGBA4444, 2},
                          {kTexFormatARGBFloat, 4}, {kTexFormatRGBAHalf, 0}, {kTexFormatRGBA32, 0}};
    for (const Case& c : cases)
    {
        ScopedTexture<Texture2D> source;
        FillCountingTexture(*source, c.format);
        const dynamic_array<uint8_t> bytes = WriteTextureObject<false>(*source);
        // A big-endian file holds the same pixel bytes: the writer never swaps them.
        const dynamic_array<uint8_t> swapped = WriteTextureObject<true>(*source);
        ScopedTexture<Texture2D> copy;
        ReadTextureObject<true>(*copy, swapped);
        const uint8_t* read = copy->GetSharedTextureData()->GetData();
        const uint8_t* original = source->GetSharedTextureData()->GetData();
        const size_t size = source->GetSharedTextureData()->GetDataSize();
        for (size_t i = 0; i < size; ++i)
        {
            // Finds the byte that ends up at i when each word is reversed. For words of 4 and i =
            // 5, the word starts at 4 and the mirrored place in it is 3 - 1 = 2, so the byte comes
            // from 6. For words of 2 it comes from 4.
            const size_t from =
                c.wordBytes == 0 ? i : (i / c.wordBytes) * c.wordBytes + (c.wordBytes - 1 - i % c.wordBytes);
            ASSERT_EQ(original[from], read[i]) << "format " << c.format << " byte " << i;
        }
    }
}

// The tree is checked field by field first and is then used to read the bytes, so it has to
// describe exactly what the writer puts out.
TEST_F(Texture2DStoredForm, TheTypeTreeCarriesTheMetaFlagsAndReadsTheTextureBack)
{
    ScopedTexture<Texture2D> source;
    FillCountingTexture(*source);
    TypeTree tree;
    BuildTypeTree(*source, tree);
    EXPECT_STREQ("Texture2D", tree.Root().Type());
    struct Expected
    {
        const char* path;
        const char* type;
        uint32_t metaFlags;
    };
    // A path with a dot reaches into a nested structure, so m_MipBias is looked up below the
    // settings.
    const Expected expected[] = {
        {"m_Width", "int", 16},
        {"m_Height", "int", 16},
        {"m_CompleteImageSize", "int", 16},
        {"m_TextureFormat", "int", 1},
        {"m_MipMap", "bool", 16},
        {"m_IsReadable", "bool", 0},
        {"m_ReadAllowed", "bool", 16},
        {"m_ImageCount", "int", 16},
        {"m_TextureDimension", "int", 1},
        {"m_TextureSettings", "GLTextureSettings", 0},
        {"m_TextureSettings.m_MipBias", "float", 0},
        {"m_LightmapFormat", "int", 0},
        {"m_ColorSpace", "int", 0},
    };
    for (const Expected& e : expected)
    {
        const TypeTreeIterator node = FindTypeTreeNodeByPath(tree.Root(), e.path);
        ASSERT_FALSE(node.IsNull()) << e.path;
        EXPECT_STREQ(e.type, node.Type()) << e.path;
        // The two alignment bits are masked out, so the table needs to name only the remaining
        // flags of a field.
        EXPECT_EQ(e.metaFlags, node->m_MetaFlag & ~uint32_t(kMetaAlignAfter | kMetaDescendantAligns)) << e.path;
    }
    const dynamic_array<uint8_t> bytes = WriteTextureObject<false>(*source);
    ScopedTexture<Texture2D> copy;
    ReadTextureObjectThroughTree(*copy, tree, bytes);
    ExpectSameTexture(*source, *copy);
}

TEST_F(Texture2DStoredForm, RemappingLeavesThePixelsAloneAndStoredSizesThatDisagreeLoadNoPixels)
{
    ScopedTexture<Texture2D> source;
    FillCountingTexture(*source);
    // This transfer visits object references and carries no pixel data, so running it over a
    // texture must leave the block as it was, beginning with the 1 in its first byte.
    RemapPPtrTransfer remap(kNoTransferInstructionFlags, true);
    source->VirtualRedirectTransfer(remap);
    EXPECT_EQ(1, source->GetSharedTextureData()->GetData()[0]);

    struct Case
    {
        size_t at;
        uint8_t value;
        const char* what;
    };
    // Each entry overwrites one byte of an otherwise good file. At 20 the image size goes from 32
    // to 200. At 13, the second byte of the width, 4 becomes 0x4004 = 16388. At 32 the count
    // becomes 2, which would need 64 bytes of pixels where 32 are stored.
    const Case cases[] = {
        {20, 200, "a complete image size other than the block's"},
        {13, 0x40, "a width the stored pixels do not cover"},
        {24, 23, "an unassigned format"},
        {32, 2, "an image count the block does not hold"},
        {15, 0x80, "a negative height"},
    };
    for (const Case& c : cases)
    {
        // The bytes are written anew for each case, so only one field is wrong at a time.
        dynamic_array<uint8_t> bytes = WriteTextureObject<false>(*source);
        bytes[c.at] = c.value;
        log.Clear();
        ScopedTexture<Texture2D> copy;
        // The helper also checks that every byte was consumed, so a refused block must still be
        // read to its end, or the fields of whatever follows would be out of step.
        ReadTextureObject<false>(*copy, bytes);
        EXPECT_EQ(nullptr, copy->GetSharedTextureData()) << c.what;
        // Refusal takes the size away along with the pixels, so the texture does not claim a width
        // it has no data for.
        EXPECT_EQ(0, copy->GetDataWidth()) << c.what;
        EXPECT_TRUE(log.Contains("The stored texture data does not match its size and format")) << c.what;
        // Waking a texture that loaded no pixels has to pass without an upload.
        copy->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_TRUE(device.uploads.empty()) << c.what;
    }
}
