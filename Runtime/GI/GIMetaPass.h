#pragma once
// The surface inputs of realtime GI rendered through the materials' meta pass: each renderer of a
// GI system is drawn with its material's "META" light-mode pass into an off-screen target, its
// realtime lightmap coordinates as screen positions, so the target holds the system's albedo (or
// emission) in the system's texel layout. The target is read back (four bytes a pixel, byte 3 the
// coverage), uncovered pixels are filled from their covered neighbours (dilation) and the image
// is halved (downsampling), so a target twice the system's size gives one value a texel.
//
// Rows of the images run from v = 0 (the first row) upwards, as the target is read back; texel
// (x, y) of a system is row y. Main thread only.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Math/Vector4.h"

class ImageReference;
namespace Kavri
{
class Material;
}

// One renderer of a GI system: a mesh renderer or a terrain, where its realtime lightmap
// coordinates land in the system image (scale x, y, offset x, y), and for a terrain chunk system
// the chunk's part of the terrain ((1, 1, 0, 0) otherwise).
// The class ID of the terrain component, which realtime GI reaches only through the terrain
// manager's interface.
constexpr int kGITerrainClassID = 218;

struct GIMetaRendererEntry
{
    int instanceID = 0;
    Vector4f lightmapST{1, 1, 0, 0};
    Vector4f terrainChunkST{1, 1, 0, 0};
};

// Bits of the meta flags.
enum GIMetaFlags
{
    kGIMetaAlbedo = 1,           // the albedo is wanted
    kGIMetaRealtimeEmissive = 2, // emission: draw materials whose GI flags have bit value 1
    kGIMetaBakedEmissive = 4,    // emission: draw materials whose GI flags have bit value 2
    kGIMetaBakedLightmapUV = 8,  // place by the baked lightmap coordinates, not the realtime ones
};

// A material's GI flag that keeps it out of every emission pass.
constexpr uint32_t kGIMaterialEmissiveIsBlack = 4;

// What the meta pass is rendering.
enum GIMetaMode
{
    kGIMetaModeAlbedo = 0,
    kGIMetaModeEmission = 1,
};

// The global shader values the meta pass reads (set before drawing).
struct GIMetaGlobals
{
    Vector4f vertexControl;   // "kavri_MetaVertexControl": (1, 0, 0, 0) baked UVs, else (0, 1, 0, 0)
    Vector4f fragmentControl; // "kavri_MetaFragmentControl": x albedo, y emission
    float oneOverOutputBoost = 1.0f;
    float maxOutputValue = 0.97f;
    float useLinearSpace = 0.0f;
};
GIMetaGlobals ComputeGIMetaGlobals(int metaFlags, int mode, float albedoBoost, bool linearColorSpace);

// Whether the emission pass draws a material of these GI flags under the meta flags.
bool GIMetaEmissionDrawsMaterial(uint32_t materialFlags, int metaFlags);

// Renders the renderers' albedo at width x height and, with post-processing, dilates and
// downsamples it into `output` (width / 2^downsamplePasses x height / 2^downsamplePasses pixels of
// four bytes, R, G, B, coverage); without it the image is copied as is. False, with an error,
// without a graphics device to render with (none, or the null device), and when rendering fails.
// texelIDs: one ID a pixel of the full image, or null (see DilateAndDownsampleImage).
bool RenderGIAlbedo(int width, int height, const std::vector<GIMetaRendererEntry>& renderers, uint8_t* output,
                    int downsamplePasses, int dilationPasses, int metaFlags, bool postProcess, const int* texelIDs);
// The same for the emission, drawing only the materials the emission filter lets through.
bool RenderGIEmission(int width, int height, const std::vector<GIMetaRendererEntry>& renderers, uint8_t* output,
                      int downsamplePasses, int dilationPasses, int metaFlags, bool postProcess, const int* texelIDs);

// The material's meta pass in its shader's active sub-shader (the last pass of light mode "META"),
// or -1 when there is no shader or no such pass.
int FindMetaPass(Kavri::Material* material);

// Draws the renderers into a temporary target of the image's size and reads it back into the
// image (ARGB32, converted to RGBA). False when no target can be had or the read fails.
bool RenderMetaPassToImage(int mode, const std::vector<GIMetaRendererEntry>& renderers, int metaFlags,
                           ImageReference& image);
// Sets the global values and draws every renderer's materials with their meta pass (the default
// diffuse material's where a material has none) under the current target and matrices. A
// terrain (kGITerrainClassID) draws submesh 0 of the terrain manager's GI mesh with its GI
// material, whose texture property the manager names takes the entry's terrain chunk
// scale-offset while it draws (ITerrainManager.h); objects of other classes draw nothing.
void DrawMetaPass(int metaFlags, const std::vector<GIMetaRendererEntry>& renderers, int mode);

// Rotates each 4-byte pixel in place from A, R, G, B to R, G, B, A.
void ConvertARGBToRGBA(uint8_t* pixels, int width, int height);

// `dilationPasses` dilations of the width x height image (each uncovered pixel takes the
// coverage-weighted mean of its covered neighbours, the 3 x 3 block inside the image; with
// texelIDs only neighbours of the pixel's own ID count), then `downsamplePasses` halvings (each
// pixel the integer mean of its 2 x 2 block), into `output`. Sizes stay even while halving.
void DilateAndDownsampleImage(const uint8_t* image, int width, int height, int downsamplePasses, int dilationPasses,
                              uint8_t* output, const int* texelIDs);
