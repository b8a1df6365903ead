/*
 * Packs several textures into one and reports where each landed. PackTextureAtlasSimple reduces
 * the caller's list to distinct textures and hands them to PackTexturesIntoAtlas, which picks
 * block copying or blitting, finds an atlas size by repeated trial insertion into a tree of
 * AtlasNode rectangles, and only then creates and fills the atlas. The tree must live until the
 * fill is done, since the PackedTexture entries point at nodes inside it. Scaling, or a source
 * outside DXT1 and DXT5, turns the whole atlas to blitting. ApplyPackedTexture comes last, because
 * it uploads what the fill wrote.
 */
#include "Runtime/Textures/TextureAtlas.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
// How the atlas is filled, not a texture format. PackTexturesIntoAtlas starts at kAtlasDXT1Blocks
// and moves to DXT5 blocks or to blitting as the inputs demand; nothing moves it back from
// kAtlasBlit.
enum AtlasCompression
{
    kAtlasBlit = 0,
    kAtlasDXT1Blocks = 1,
    kAtlasDXT5Blocks = 2
};

// Ends the search for inputs that never fit, such as many textures with a side of 4 texels or
// less, which the shrinking step leaves as they are.
const int kMaxShrinkRounds = 100;

// Rounds up: 5 gives 8, 8 stays 8, and zero or a negative value gives 1, so the result can be used
// as a divisor.
int NextPowerOfTwo(int value)
{
    int result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

bool IsCompressedAtlasFormat(int format)
{
    return (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) || (format >= 30 && format <= 36) ||
           (format >= 41 && format <= 59);
}

uint8_t* LevelData(const SharedTextureData& data, int image, int level)
{
    // The cast lets one helper serve both reading a source and writing the atlas; writes belong
    // only in atlas data that has been unshared first.
    return const_cast<uint8_t*>(data.GetImageData(image)) +
           CalculateMipMapOffset(data.GetWidth(), data.GetHeight(), data.GetFormat(), level);
}

int MipCountOf(const Texture2D& texture) { return texture.CountDataMipmaps(); }

// Working state of one input. The width and height are the size it takes in the atlas, which can
// be smaller than its data; the node is borrowed from the current tree and is set anew in each
// placing round.
struct PackedTexture
{
    Texture2D* texture;
    int width;
    int height;
    AtlasNode* node;
};

// Copies each texture's blocks level by level into the atlas at its node (DXT1 into a DXT5 atlas
// gains opaque alpha blocks).
void CopyBlocksIntoAtlas(Texture2D& atlas, const std::vector<PackedTexture>& packed, int mode)
{
    const SharedTextureData& atlasData = *atlas.GetSharedTextureData();
    const int blockBytes = mode == kAtlasDXT1Blocks ? 8 : 16;
    const int atlasMips = MipCountOf(atlas);
    for (const PackedTexture& p : packed)
    {
        const SharedTextureData* data = p.texture->GetSharedTextureData();
        // Such a texture is logged and skipped: its rectangle stays cleared, and the others are
        // still copied.
        if (data == nullptr)
        {
            ErrorStringObject(Format("Could not read texture data for texture '%s'. Make sure that Read/Write access "
                                     "is enabled in the texture importer advanced settings\n",
                                     p.texture->GetName()),
                              atlas.GetInstanceID());
            continue;
        }
        int x = int(p.node->x);
        int y = int(p.node->y);
        int nodeWidth = int(p.node->width);
        int nodeHeight = int(p.node->height);
        int textureWidth = data->GetWidth();
        int textureHeight = data->GetHeight();
        int atlasWidth = atlasData.GetWidth();
        int atlasHeight = atlasData.GetHeight();
        const int levels = std::min(MipCountOf(*p.texture), atlasMips);
        for (int level = 0; level < levels; ++level)
        {
            const int atlasBlocksPerRow = (atlasWidth + 3) / 4;
            // Turns the texel corner into a block index, row by row. In a 64 texel wide DXT1 atlas
            // a row has 16 blocks, so corner (8, 4) is block 1 * 16 + 2 = 18, at byte 144 of the
            // level.
            uint8_t* destination = LevelData(atlasData, 0, level) +
                                   (size_t(y / 4) * size_t(atlasBlocksPerRow) + size_t(x / 4)) * size_t(blockBytes);
            const uint8_t* source = LevelData(*data, 0, level);
            if (data->GetFormat() == kTexFormatDXT1 && mode == kAtlasDXT5Blocks)
                ExpandDXT1BlocksToDXT5(source, textureWidth, textureHeight, destination, atlasWidth);
            else
                CopyCompressedImageBlocks(data->GetFormat(), source, textureWidth, textureHeight, destination,
                                          atlasWidth, atlasHeight, false);
            x /= 2;
            y /= 2;
            nodeWidth /= 2;
            nodeHeight /= 2;
            // Sizes stop at 4 because a smaller level still occupies one whole block.
            textureWidth = std::max(textureWidth / 2, 4);
            textureHeight = std::max(textureHeight / 2, 4);
            atlasWidth = std::max(atlasWidth / 2, 4);
            atlasHeight = std::max(atlasHeight / 2, 4);
            // A block can only be placed on a multiple of 4, and a node narrower than a block
            // would spill into its neighbour. An 8 x 8 node at x = 8 gets levels 0 and 1 (x = 4, 4
            // texels wide) and stops before level 2, where x would be 2.
            if (x % 4 != 0 || y % 4 != 0 || nodeWidth < 4 || nodeHeight < 4)
                break;
        }
    }
}

// Blits each texture level by level into its rectangle of the atlas.
void BlitIntoAtlas(Texture2D& atlas, const std::vector<PackedTexture>& packed, int padding)
{
    const int atlasMips = MipCountOf(atlas);
    for (const PackedTexture& p : packed)
    {
        int x = int(p.node->x);
        int y = int(p.node->y);
        // The node can be larger than the texture and includes the padding, so the padding is
        // taken off and the planned size is the upper limit. At least one texel remains.
        int width = std::min(p.width, std::max(int(p.node->width) - padding, 1));
        int height = std::min(p.height, std::max(int(p.node->height) - padding, 1));
        int levelWidth = p.texture->GetDataWidth();
        int levelHeight = p.texture->GetDataHeight();
        const int levels = std::min(MipCountOf(*p.texture), atlasMips);
        for (int level = 0; level < levels; ++level)
        {
            ImageReference atlasLevel;
            if (!atlas.GetWriteImageReference(&atlasLevel, 0, level))
                break;
            ImageReference destination = atlasLevel.GetSubImage(x, y, width, height);
            ImageReference source;
            Image extracted;
            // A level that cannot be referenced in place goes through a temporary RGBA32 image. If
            // that fails too, the source is left empty and this level is skipped.
            if (!p.texture->GetImageReferenceInternal(&source, 0, level))
            {
                extracted.Reformat(levelWidth, levelHeight, kTexFormatRGBA32);
                if (!extracted.HasPixels() || !p.texture->ExtractImage(extracted, 0))
                    source = ImageReference();
                else
                    source = extracted;
            }
            if (source.HasPixels())
            {
                // Sizes differ when the texture was shrunk to fit; only then is filtering needed.
                const bool sameSize =
                    source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight();
                destination.BlitImage(source, sameSize ? kImageBlitCopy : kImageBlitBilinear);
            }
            x /= 2;
            y /= 2;
            width /= 2;
            height /= 2;
            levelWidth = std::max(levelWidth / 2, 1);
            levelHeight = std::max(levelHeight / 2, 1);
        }
    }
}

int ChooseAtlasFormat(int mode, bool allFourFourFourFour)
{
    if (mode == kAtlasDXT1Blocks)
        return kTexFormatDXT1;
    if (mode == kAtlasDXT5Blocks)
        return kTexFormatDXT5;
    // The 16-bit formats are used only if each source was already 4444 and the device supports one
    // of them, ARGB4444 being preferred; otherwise the atlas takes ARGB32.
    if (allFourFourFourFour)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (caps.supportsTextureFormat[kTexFormatARGB4444])
            return kTexFormatARGB4444;
        if (caps.supportsTextureFormat[kTexFormatRGBA4444])
            return kTexFormatRGBA4444;
    }
    return kTexFormatARGB32;
}
} // namespace

AtlasNode* AtlasNode::Insert(float w, float h, float padding, bool alignToFour)
{
    // A negative padding would make every split leave a left child narrower than the texture it
    // was made for, and the insertion would split forever: no padding is the nearest sane value.
    // Negative or NaN sizes fit nowhere.
    if (!(padding >= 0.0f))
        padding = 0.0f;
    if (!(w >= 0.0f && h >= 0.0f))
        return nullptr;
    // Children are created in pairs, so testing the left one is enough. The left subtree is tried
    // first, and the right only when nothing there fits.
    if (left != nullptr)
    {
        if (AtlasNode* node = left->Insert(w, h, padding, alignToFour))
            return node;
        return right->Insert(w, h, padding, alignToFour);
    }
    // The half texel of slack keeps float rounding from refusing an exact fit.
    if (taken || w > width - padding + 0.5f || h > height - padding + 0.5f)
        return nullptr;
    const float dw = width - w;
    const float dh = height - h;
    // A leaf is taken whole when what is left over is no more than twice the padding on both axes,
    // or, when aligning, less than one block. With padding 2, a 60 x 60 texture takes a 64 x 64
    // leaf.
    if ((dw <= 2.0f * padding && dh <= 2.0f * padding) || (alignToFour && dw < 4.0f && dh < 4.0f))
    {
        taken = true;
        return this;
    }
    // The cut goes across the axis with more left over, which keeps the larger free piece in one
    // part. A 32 x 64 texture without padding in a 128 x 128 leaf first cuts off a 32 x 128
    // column, then a 32 x 64 cell inside it.
    if (dw > dh)
    {
        // When aligning, the right child starts at the next multiple of 4 while the left keeps its
        // exact width: 30 texels plus padding 1 make a left child 31 wide and a right one starting
        // at 32.
        int m = int(w + padding);
        if (alignToFour)
            m = (m + 3) & ~3;
        left = std::make_unique<AtlasNode>(x, y, w + padding, height);
        right = std::make_unique<AtlasNode>(x + float(m), y, width - float(m), height);
    }
    else
    {
        int m = int(h + padding);
        if (alignToFour)
            m = (m + 3) & ~3;
        left = std::make_unique<AtlasNode>(x, y, width, h + padding);
        right = std::make_unique<AtlasNode>(x, y + float(m), width, height - float(m));
    }
    // The left child was cut to size on one axis, so at most one more cut on the other axis is
    // needed before a leaf is taken.
    return left->Insert(w, h, padding, alignToFour);
}

bool PackTexturesIntoAtlas(Texture2D& atlas, int atlasMaximumSize, int textureCount, Texture2D* const* textures,
                           Rectf* outRects, int padding, bool /*extraMipMap*/)
{
    const int maxSize = std::max(atlasMaximumSize, 8);
    padding = std::max(padding, 0); // as the insertion reads it; the blit must agree
    std::vector<PackedTexture> packed(static_cast<size_t>(textureCount));
    bool scaled = false;
    int mode = kAtlasDXT1Blocks;
    bool allFourFourFourFour = true;
    bool anyMipMap = false;
    bool anyWithoutMipMap = false;
    for (int i = 0; i < textureCount; ++i)
    {
        Texture2D& texture = *textures[i];
        PackedTexture& p = packed[size_t(i)];
        p.texture = &texture;
        p.width = texture.GetDataWidth();
        p.height = texture.GetDataHeight();
        p.node = nullptr;
        // Each side is halved on its own, so the proportions may change: with a limit of 1024,
        // 3000 x 500 becomes 750 x 500.
        while (p.width > maxSize && p.width > 4)
            p.width /= 2, scaled = true;
        while (p.height > maxSize && p.height > 4)
            p.height /= 2, scaled = true;
        const int format = texture.GetTextureFormat();
        if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
            mode = kAtlasBlit;
        else if (format == kTexFormatDXT5 && mode == kAtlasDXT1Blocks)
            mode = kAtlasDXT5Blocks;
        allFourFourFourFour &= format == kTexFormatARGB4444 || format == kTexFormatRGBA4444;
        (texture.HasMipMap() ? anyMipMap : anyWithoutMipMap) = true;
    }
    // Blocks can only be copied at their original size, and a mixture of textures with and without
    // mip maps is blitted as well.
    if (scaled || (anyMipMap && anyWithoutMipMap))
        mode = kAtlasBlit;

    std::vector<int> order(static_cast<size_t>(textureCount));
    for (int i = 0; i < textureCount; ++i)
        order[size_t(i)] = i;
    // Sorting indices leaves the packed entries, and so outRects, in the caller's order. Equal
    // areas keep their input order, which makes the layout repeatable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return int64_t(packed[size_t(a)].width) * packed[size_t(a)].height >
               int64_t(packed[size_t(b)].width) * packed[size_t(b)].height;
    });

    int64_t area = 0;
    for (const PackedTexture& p : packed)
        area += int64_t(p.width) * p.height;
    // The first guess is close to a square of the total area. Two 64 x 64 textures cover 8192
    // texels, whose root rounds to 91, so the width is 128 and the height 8192 / 128 = 64.
    int width = std::min(NextPowerOfTwo(int(std::lround(std::sqrt(double(area))))), maxSize);
    int height = std::min(NextPowerOfTwo(int(area / width)), maxSize);

    std::unique_ptr<AtlasNode> root;
    int shrinkRounds = 0;
    // Each round starts over at a new size. Below the maximum one side doubles at a time, the
    // height first when both are equal: 128 x 64, 128 x 128, 128 x 256, 256 x 256.
    for (;;)
    {
        // Replacing the root frees the previous tree and leaves the old node pointers dangling.
        // They are read only after a round in which all textures were placed, and so were set
        // again.
        root = std::make_unique<AtlasNode>(0.0f, 0.0f, float(width), float(height));
        bool allPlaced = true;
        for (int index : order)
        {
            PackedTexture& p = packed[size_t(index)];
            p.node = root->Insert(float(p.width), float(p.height), float(padding), mode != kAtlasBlit);
            if (p.node == nullptr)
            {
                allPlaced = false;
                break;
            }
        }
        if (allPlaced)
            break;
        // A doubled side stops at the maximum even when that is no power of two, so that the
        // textures shrink once both sides have reached it.
        if (width >= maxSize && height >= maxSize)
        {
            if (++shrinkRounds > kMaxShrinkRounds)
                return false;
            for (PackedTexture& p : packed)
            {
                // Both sides shrink together to keep the proportions, 100 x 40 becoming 75 x 30.
                // Because of this, blocks can no longer be copied, and the next round inserts
                // without alignment.
                if (p.width > 4 && p.height > 4)
                {
                    p.width = p.width * 3 / 4;
                    p.height = p.height * 3 / 4;
                }
            }
            mode = kAtlasBlit;
        }
        else if (width >= maxSize)
            height = std::min(height * 2, maxSize);
        else if (height >= maxSize)
            width = std::min(width * 2, maxSize);
        else if (height <= width)
            height = std::min(height * 2, maxSize);
        else
            width = std::min(width * 2, maxSize);
    }

    // The rectangles use the planned size, not the node's, so padding stays outside them. A 64
    // texel wide texture at x = 64 in a 256 wide atlas gets x 0.25 and width 0.5 - 0.25 = 0.25.
    for (int i = 0; i < textureCount; ++i)
    {
        const PackedTexture& p = packed[size_t(i)];
        const float x = p.node->x;
        const float y = p.node->y;
        const float w = float(p.width);
        const float h = float(p.height);
        const float atlasWidth = float(width);
        const float atlasHeight = float(height);
        outRects[i] = Rectf(x / atlasWidth, y / atlasHeight, (w + x) / atlasWidth - x / atlasWidth,
                            (h + y) / atlasHeight - y / atlasHeight);
    }

    // The format can be chosen only now, since a shrinking round may have changed the mode.
    const int format = ChooseAtlasFormat(mode, allFourFourFourFour);
    if (!atlas.InitTexture(width, height, format, anyMipMap ? kTextureInitMipMap : 0, 1))
    {
        ErrorStringObject("Unable to init atlas texture", atlas.GetInstanceID());
        return false;
    }
    // Unsharing comes before the data pointer is fetched, so that the clear and the copies write
    // to the atlas's own memory.
    atlas.UnshareTextureData();
    const SharedTextureData& atlasData = *atlas.GetSharedTextureData();
    // Padding and unused space are not written by the fill, so they would otherwise hold leftover
    // bytes.
    memset(const_cast<uint8_t*>(atlasData.GetData()), 0, atlasData.GetDataSize());

    if (mode != kAtlasBlit)
        CopyBlocksIntoAtlas(atlas, packed, mode);
    else
        BlitIntoAtlas(atlas, packed, padding);
    return true;
}

void ApplyPackedTexture(Texture2D& atlas, bool makeNoLongerReadable)
{
    // Compressed atlases keep the mip levels that the block copy wrote.
    if (!IsCompressedAtlasFormat(atlas.GetTextureFormat()))
        atlas.RebuildMipMap();
    // The flags are set before AwakeFromLoad, which does the upload and then acts on them.
    if (makeNoLongerReadable)
    {
        atlas.SetIsReadable(false);
        atlas.SetIsUnreloadable(false);
    }
    atlas.AwakeFromLoad(kDefaultAwakeFromLoad);
}

bool PackTextureAtlasSimple(Texture2D* atlas, int atlasMaximumSize, int textureCount, Texture2D* const* textures,
                            Rectf* outRects, int padding, bool apply, bool makeNoLongerReadable)
{
    atlasMaximumSize = std::min(atlasMaximumSize, GetGraphicsCaps().maxTextureSize);
    std::vector<Texture2D*> distinct;
    // Maps each entry to its place among the distinct textures, -1 for null. The list A, null, B,
    // A gives 0, -1, 1, 0.
    std::vector<int> slotOfEntry(size_t(std::max(textureCount, 0)), -1);
    for (int i = 0; i < textureCount; ++i)
    {
        if (textures[i] == nullptr)
            continue;
        const auto found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // For a new texture the distance equals the current count, which is the index push_back is
        // about to give it. It must be taken before push_back, which may invalidate the iterator.
        slotOfEntry[size_t(i)] = int(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    std::vector<Rectf> slotRects(distinct.size());
    // With nothing but nulls the atlas is not repacked, yet the call succeeds. On failure outRects
    // is left untouched, because the results went to slotRects.
    if (!distinct.empty() && !PackTexturesIntoAtlas(*atlas, atlasMaximumSize, int(distinct.size()), distinct.data(),
                                                    slotRects.data(), padding, false))
        return false;
    for (int i = 0; i < textureCount; ++i)
        outRects[i] = slotOfEntry[size_t(i)] < 0 ? Rectf(0, 0, 0, 0) : slotRects[size_t(slotOfEntry[size_t(i)])];
    if (apply)
        ApplyPackedTexture(*atlas, makeNoLongerReadable);
    return true;
}
