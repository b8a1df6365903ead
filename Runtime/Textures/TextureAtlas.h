#pragma once
// Packing textures into one atlas texture: the atlas is sized from the total area, the textures
// are placed largest first by a binary tree of rectangles, the atlas grows one side at a time and
// finally the textures shrink when they do not fit. DXT1 and DXT5 textures that need no scaling
// are copied block by block; everything else is blitted level by level.
#include <memory>
#include "Runtime/Foundation/Math/Rect.h"

class Texture2D;

// A node of the packing tree: a leaf is free until a texture takes it; a split node owns its two
// children.
struct AtlasNode
{
    AtlasNode(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}
    // The leaf that takes a width x height rectangle (with padding; corners on multiples of 4 when
    // aligning), splitting free leaves as needed; null when none can. A negative or NaN padding
    // counts as none; a negative or NaN size fits nowhere.
    AtlasNode* Insert(float w, float h, float padding, bool alignToFour);

    std::unique_ptr<AtlasNode> left;
    std::unique_ptr<AtlasNode> right;
    float x, y, width, height;
    bool taken = false;
};

// Packs the textures (nulls and repeats allowed: a null gets the empty rectangle, a repeat the
// rectangle of its first occurrence) into the atlas, re-initialising it, and writes where each
// landed in normalised coordinates. With apply, the mip chain is rebuilt (uncompressed atlases)
// and the atlas uploaded; with makeNoLongerReadable, its memory copy goes after the upload.
bool PackTextureAtlasSimple(Texture2D* atlas, int atlasMaximumSize, int textureCount, Texture2D* const* textures,
                            Rectf* outRects, int padding, bool apply, bool makeNoLongerReadable);
// The packing itself, on textures without repeats or nulls.
bool PackTexturesIntoAtlas(Texture2D& atlas, int atlasMaximumSize, int textureCount, Texture2D* const* textures,
                           Rectf* outRects, int padding, bool extraMipMap);
// The apply step of PackTextureAtlasSimple on its own.
void ApplyPackedTexture(Texture2D& atlas, bool makeNoLongerReadable);
