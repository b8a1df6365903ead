// Atlas packing: sizing, placement, growth and shrinking, the atlas format, and the pixels that
// reach it by block copy or by blit.
#include <gtest/gtest.h>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Tests/TextureTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureAtlas.h"
#include "Runtime/Textures/TextureFormat.h"

using namespace TextureTests;

namespace
{
using TextureAtlasPacking = TextureTest;

// Textures made for one test, each filled with its own byte value.
struct AtlasInputs
{
    // Fills the whole of the texture's shared data with one byte value and returns a bare pointer.
    // The texture belongs to this struct, so the pointer is good only while the AtlasInputs lives,
    // which must therefore outlast each packing that lists it.
    Texture2D* Add(int width, int height, int format, int flags = 0, uint8_t fill = 0)
    {
        textures.push_back(std::make_unique<ScopedTexture<Texture2D>>());
        Texture2D& texture = **textures.back();
        EXPECT_TRUE(texture.InitTexture(width, height, format, flags));
        SharedTextureData* data = texture.AcquireSharedTextureData();
        memset(data->GetData(), fill, data->GetDataSize());
        data->DropReference();
        return &texture;
    }
    // Holding each wrapper through a unique_ptr keeps it in place when the vector grows, so adding
    // a texture never moves or copies the earlier ones.
    std::vector<std::unique_ptr<ScopedTexture<Texture2D>>> textures;
};

struct PixelRect
{
    int x, y, width, height;
};

PixelRect ToPixels(const Rectf& rect, const Texture2D& atlas)
{
    const float w = float(atlas.GetDataWidth());
    const float h = float(atlas.GetDataHeight());
    return {int(rect.x * w + 0.5f), int(rect.y * h + 0.5f), int(rect.width * w + 0.5f), int(rect.height * h + 0.5f)};
}
} // namespace

TEST_F(TextureAtlasPacking, RepeatedEntriesShareARectangleAndNullsGetNone)
{
    AtlasInputs inputs;
    Texture2D* a = inputs.Add(32, 32, kTexFormatRGBA32);
    Texture2D* b = inputs.Add(16, 16, kTexFormatRGBA32);
    ScopedTexture<Texture2D> atlas;
    // The same pointer stands at both ends with a null between, so the results must keep the
    // positions of the list even where an entry is repeated or has nothing to pack.
    Texture2D* list[] = {a, nullptr, b, a};
    Rectf rects[4];
    ASSERT_TRUE(PackTextureAtlasSimple(atlas.Get(), 1024, 4, list, rects, 0, false, false));
    EXPECT_EQ(0.0f, rects[1].width);
    EXPECT_EQ(0.0f, rects[1].x);
    EXPECT_EQ(rects[0].x, rects[3].x);
    EXPECT_EQ(rects[0].width, rects[3].width);
    // Different sums prove different origins. The reverse does not hold, since (0.5, 0) and (0,
    // 0.5) have equal sums, so this check suits only a layout where one of the two textures sits
    // at the origin.
    EXPECT_NE(rects[0].x + rects[0].y, rects[2].x + rects[2].y);
}

TEST_F(TextureAtlasPacking, SizesPlacementsAndFormatsFollowTheInputs)
{
    struct Input
    {
        int width, height, format, flags;
    };
    struct Case
    {
        const char* what;
        std::vector<Input> inputs;
        // Bounds each input as well as the atlas. A side above it is halved on its own: 300 x 200
        // with a maximum of 256 becomes 150 x 200, which no longer keeps the source's proportions
        // and needs a 256 x 256 atlas.
        int maximum;
        // A compressed or 16-bit format survives only when the inputs agree well enough. DXT1 with
        // DXT5 gives DXT5, which can hold both, and the two four-channel 16-bit layouts give
        // ARGB4444. Rescaling an input, or mixing textures with and without mip maps, falls back
        // to ARGB32.
        int atlasWidth, atlasHeight, atlasFormat;
        std::vector<PixelRect> rects; // in input order
    };
    const int mip = kTextureInitMipMap;
    // In the block aligned case the 6 x 6 texture goes in before the 4 x 4 one listed ahead of it,
    // and it is reported as 6 x 6 although its blocks cover 8 x 8. In the last case four 64 x 64
    // textures must fit in 64 x 64: each round multiplies the sides by three quarters, 64 to 48 to
    // 36 to 27, and stops at 27 because two of 36 need 72 while two of 27 need 54.
    const Case cases[] = {
        {"four quarters",
         {{64, 64, kTexFormatRGBA32, 0},
          {64, 64, kTexFormatRGBA32, 0},
          {64, 64, kTexFormatRGBA32, 0},
          {64, 64, kTexFormatRGBA32, 0}},
         1024,
         128,
         128,
         kTexFormatARGB32,
         {{0, 0, 64, 64}, {64, 0, 64, 64}, {0, 64, 64, 64}, {64, 64, 64, 64}}},
        {"halved to the maximum, blitted",
         {{300, 200, kTexFormatDXT1, 0}},
         256,
         256,
         256,
         kTexFormatARGB32,
         {{0, 0, 150, 200}}},
        {"all DXT1: block aligned",
         {{8, 8, kTexFormatDXT1, 0}, {4, 4, kTexFormatDXT1, 0}, {6, 6, kTexFormatDXT1, 0}},
         1024,
         16,
         16,
         kTexFormatDXT1,
         {{0, 0, 8, 8}, {0, 8, 4, 4}, {8, 0, 6, 6}}},
        {"one DXT5 among DXT1",
         {{8, 8, kTexFormatDXT1, 0}, {8, 8, kTexFormatDXT5, 0}},
         1024,
         16,
         8,
         kTexFormatDXT5,
         {{0, 0, 8, 8}, {8, 0, 8, 8}}},
        {"mips and no mips",
         {{8, 8, kTexFormatDXT1, mip}, {8, 8, kTexFormatDXT1, 0}},
         1024,
         16,
         8,
         kTexFormatARGB32,
         {{0, 0, 8, 8}, {8, 0, 8, 8}}},
        {"all 16-bit four-channel",
         {{8, 8, kTexFormatARGB4444, 0}, {8, 8, kTexFormatRGBA4444, 0}},
         1024,
         16,
         8,
         kTexFormatARGB4444,
         {{0, 0, 8, 8}, {8, 0, 8, 8}}},
        {"shrunk to three quarters until they fit",
         {{64, 64, kTexFormatRGBA32, 0},
          {64, 64, kTexFormatRGBA32, 0},
          {64, 64, kTexFormatRGBA32, 0},
          {64, 64, kTexFormatRGBA32, 0}},
         64,
         64,
         64,
         kTexFormatARGB32,
         {{0, 0, 27, 27}, {27, 0, 27, 27}, {0, 27, 27, 27}, {27, 27, 27, 27}}},
    };
    for (const Case& c : cases)
    {
        // Inputs and atlas are made anew for each case, so no size or format carries over from the
        // one before.
        AtlasInputs inputs;
        std::vector<Texture2D*> list;
        for (const Input& input : c.inputs)
            list.push_back(inputs.Add(input.width, input.height, input.format, input.flags));
        ScopedTexture<Texture2D> atlas;
        std::vector<Rectf> rects(list.size());
        ASSERT_TRUE(PackTextureAtlasSimple(atlas.Get(), c.maximum, int(list.size()), list.data(), rects.data(), 0,
                                           false, false))
            << c.what;
        EXPECT_EQ(c.atlasWidth, atlas->GetDataWidth()) << c.what;
        EXPECT_EQ(c.atlasHeight, atlas->GetDataHeight()) << c.what;
        EXPECT_EQ(c.atlasFormat, atlas->GetTextureFormat()) << c.what;
        for (size_t i = 0; i < rects.size(); ++i)
        {
            const PixelRect r = ToPixels(rects[i], *atlas);
            EXPECT_EQ(c.rects[i].x, r.x) << c.what << " " << i;
            EXPECT_EQ(c.rects[i].y, r.y) << c.what << " " << i;
            EXPECT_EQ(c.rects[i].width, r.width) << c.what << " " << i;
            EXPECT_EQ(c.rects[i].height, r.height) << c.what << " " << i;
        }
    }
}

TEST_F(TextureAtlasPacking, PixelsReachTheirRectanglesByBlitAndByBlockCopy)
{
    AtlasInputs inputs;
    Texture2D* red = inputs.Add(4, 4, kTexFormatAlpha8, 0, 10);
    Texture2D* green = inputs.Add(4, 4, kTexFormatAlpha8, 0, 20);
    ScopedTexture<Texture2D> atlas;
    Texture2D* list[] = {red, green};
    Rectf rects[2];
    ASSERT_TRUE(PackTextureAtlasSimple(atlas.Get(), 1024, 2, list, rects, 0, false, false));
    ImageReference view;
    ASSERT_TRUE(atlas->GetImageReferenceInternal(&view, 0, 0));
    ASSERT_EQ(8, view.GetWidth());
    // Columns 3 and 4 lie on either side of the seam between the two 4-texel textures, so a blit
    // that is one texel off or blends across the edge changes one of these values.
    EXPECT_EQ(10, view.GetRowPtr(3)[3 * 4]) << "the left texture's alpha (ARGB32: alpha first)";
    EXPECT_EQ(20, view.GetRowPtr(3)[4 * 4]) << "the right texture's alpha";

    // DXT1 textures of distinct blocks are copied block by block.
    Texture2D* first = inputs.Add(4, 4, kTexFormatDXT1, 0, 0x11);
    Texture2D* second = inputs.Add(8, 4, kTexFormatDXT1, 0, 0x22);
    Texture2D* blocks[] = {first, second};
    Rectf blockRects[2];
    ScopedTexture<Texture2D> blockAtlas;
    ASSERT_TRUE(PackTextureAtlasSimple(blockAtlas.Get(), 1024, 2, blocks, blockRects, 0, false, false));
    const SharedTextureData& data = *blockAtlas->GetSharedTextureData();
    ASSERT_EQ(kTexFormatDXT1, data.GetFormat());
    const int blocksPerRow = blockAtlas->GetDataWidth() / 4;
    // Finds the first byte of the block at a rectangle's origin. A DXT1 block covers 4 x 4 texels
    // in 8 bytes, so an origin of (8, 0) is block 2 and starts at byte 16. The origin must be a
    // multiple of four, or the division lands on the block that contains it.
    const auto blockAt = [&](const PixelRect& r) { return data.GetData()[(r.y / 4 * blocksPerRow + r.x / 4) * 8]; };
    EXPECT_EQ(0x11, blockAt(ToPixels(blockRects[0], *blockAtlas)));
    EXPECT_EQ(0x22, blockAt(ToPixels(blockRects[1], *blockAtlas)));
    // This fixed position relies on the 8 x 4 texture being placed first, at the origin, although
    // it is listed second.
    EXPECT_EQ(0x22, data.GetData()[(0 * blocksPerRow + 1) * 8]) << "the second block of the wide texture";

    // A texture whose pixels went after its upload answers as ARGB32 and leaves its area clear.
    Texture2D* gone = inputs.Add(4, 4, kTexFormatDXT1, 0, 0x33);
    gone->Apply(false, true);
    Texture2D* withGone[] = {first, gone};
    ScopedTexture<Texture2D> mixedAtlas;
    // An input without pixels does not fail the packing: it still gets a rectangle, and the loss
    // shows in the log and in the atlas format.
    ASSERT_TRUE(PackTextureAtlasSimple(mixedAtlas.Get(), 1024, 2, withGone, blockRects, 0, false, false));
    EXPECT_EQ(kTexFormatARGB32, mixedAtlas->GetTextureFormat());
    EXPECT_TRUE(log.Contains("Texture is not accessible."));
    ASSERT_TRUE(mixedAtlas->GetImageReferenceInternal(&view, 0, 0));
    const PixelRect goneRect = ToPixels(blockRects[1], *mixedAtlas);
    // Byte 0 of an ARGB32 texel is its alpha.
    EXPECT_EQ(0, view.GetRowPtr(goneRect.y)[goneRect.x * 4]) << "its area stays clear";
}

TEST_F(TextureAtlasPacking, ApplyingRebuildsMipsAndUploadsAndMayDropThePixels)
{
    AtlasInputs inputs;
    Texture2D* texture = inputs.Add(8, 8, kTexFormatRGBA32, kTextureInitMipMap, 200);
    ScopedTexture<Texture2D> atlas;
    Rectf rect;
    // The single 8 x 8 input fills the atlas exactly, so no clear texels are averaged into the
    // smaller levels and they keep the value 200.
    ASSERT_TRUE(PackTextureAtlasSimple(atlas.Get(), 1024, 1, &texture, &rect, 0, true, true));
    ASSERT_EQ(1u, device.uploads.size());
    // The four levels are 8, 4, 2 and 1 texels wide. Level 0 takes 8 * 8 * 4 = 256 bytes, so byte
    // 256 is the first of level 1.
    EXPECT_EQ(4, device.uploads[0].mipCount);
    EXPECT_EQ(200, device.uploads[0].bytes[8 * 8 * 4]) << "level 1 rebuilt from level 0";
    EXPECT_FALSE(atlas->IsReadable());
    EXPECT_EQ(nullptr, atlas->GetSharedTextureData());
}

TEST(AtlasNodeInsert, LeavesSplitAlongTheirLongerFreeSideAndAlignToFour)
{
    struct Case
    {
        float nodeWidth, nodeHeight, w, h, padding;
        bool align;
        float rightX, rightY; // where the free remainder starts
    };
    // In the first row 54 texels stay free across and none down, so the remainder starts to the
    // right at x = 10, or at 12 when aligned. In the third, 18 - 16 - 2 leaves nothing across, so
    // it starts below at y = 10 + 2. In the last, padding is added before rounding: 10 + 1 = 11
    // goes up to 12, while rounding first would give 13.
    const Case cases[] = {
        {64, 16, 10, 16, 0, false, 10, 0},
        {64, 16, 10, 16, 0, true, 12, 0},
        {18, 64, 16, 10, 2, false, 0, 12},
        {17, 64, 16, 10, 1, true, 0, 12},
    };
    for (const Case& c : cases)
    {
        AtlasNode root(0, 0, c.nodeWidth, c.nodeHeight);
        AtlasNode* taken = root.Insert(c.w, c.h, c.padding, c.align);
        ASSERT_NE(nullptr, taken);
        ASSERT_NE(nullptr, root.right);
        EXPECT_EQ(c.rightX, root.right->x);
        EXPECT_EQ(c.rightY, root.right->y);
    }
    AtlasNode tooSmall(0, 0, 8, 8);
    // A refused insertion leaves the node free, which is why the same node can take the next
    // rectangle.
    EXPECT_EQ(nullptr, tooSmall.Insert(8.6f, 4, 0, false));
    EXPECT_NE(nullptr, tooSmall.Insert(8.4f, 4, 0, false)) << "half a texel of slack";
}

TEST_F(TextureAtlasPacking, PaddingBelowZeroPacksAsNone)
{
    // A negative padding used to split the packing tree without end (a stack overflow).
    AtlasInputs inputs;
    Texture2D* list[] = {inputs.Add(32, 32, kTexFormatRGBA32), inputs.Add(16, 16, kTexFormatRGBA32)};
    // The smallest int is written as a subtraction because 2147483648 does not fit in an int, so
    // negating that literal would give a wider type.
    for (int padding : {-1, -7, -2147483647 - 1})
    {
        ScopedTexture<Texture2D> atlas;
        Rectf rects[2];
        ASSERT_TRUE(PackTextureAtlasSimple(atlas.Get(), 1024, 2, list, rects, padding, false, false)) << padding;
        // Full-size rectangles show that the negative padding was neither taken off the textures
        // nor made them shrink.
        EXPECT_EQ(32, ToPixels(rects[0], *atlas).width) << padding;
        EXPECT_EQ(16, ToPixels(rects[1], *atlas).width) << padding;
    }
}

TEST(AtlasNodeInsert, NegativeOrNaNArgumentsNeverSplitWithoutEnd)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float w, h, padding;
        bool fits;
    };
    // Padding that is negative or NaN counts as zero, so an 8 x 8 rectangle fits in the 64 x 64
    // node, while infinite padding cannot fit. A NaN, negative or infinite side is refused
    // outright. NaN needs its own rows because every ordered comparison with it is false, so a
    // plain test for below zero lets it through.
    const Case cases[] = {
        {8, 8, -1, true},   {8, 8, nan, true},  {8, 8, -inf, true}, {8, 8, inf, false},
        {nan, 8, 0, false}, {8, nan, 0, false}, {-1, 8, 0, false},  {inf, 8, 0, false},
    };
    for (const Case& c : cases)
    {
        AtlasNode root(0, 0, 64, 64);
        EXPECT_EQ(c.fits, root.Insert(c.w, c.h, c.padding, false) != nullptr) << c.w << " " << c.h << " " << c.padding;
    }
}
