#pragma once
// The element records a terrain asset stores in its lists: splat layers, detail layers, detail
// patches, tree prototypes and tree instances. Each is the stored record plus, where said, a
// run-time member that is never stored. Positions within a terrain are normalized: x and z from
// 0 to 1 across it, y the height over the terrain height.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/Textures/Texture2D.h"

// One splat layer: the texture tiled over the terrain where the alphamap gives it weight.
struct SplatPrototype // 56 bytes stored
{
    DECLARE_SERIALIZE(SplatPrototype)

    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    Vector2f tileSize = Vector2f(15, 15);
    Vector2f tileOffset = Vector2f(0, 0);
    Vector4f specularMetallic = Vector4f(0, 0, 0, 0);
};

// One detail layer: grass drawn from a texture or copies of a prototype mesh.
struct DetailPrototype // 92 bytes stored, version 2
{
    DECLARE_SERIALIZE(DetailPrototype)

    PPtr<Kavri::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1;
    float maxWidth = 2;
    float minHeight = 1;
    float maxHeight = 2;
    float noiseSpread = 10;
    float bendFactor = 1;
    ColorRGBAf healthyColor = ColorRGBAf(67 / 255.0f, 249 / 255.0f, 42 / 255.0f, 1);
    ColorRGBAf dryColor = ColorRGBAf(205 / 255.0f, 188 / 255.0f, 26 / 255.0f, 1);
    float lightmapFactor = 1;
    int renderMode = 2;
    int usePrototypeMesh = 0;

    // Run time only, made by DetailDatabase::RefreshPrototypes: the mesh one object is drawn
    // from, its uvs placed in the detail atlas; all empty when the layer cannot be drawn.
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint16_t> triangles;
};

// The detail counts of one square patch of the detail grid.
struct DetailPatch
{
    DECLARE_SERIALIZE_NO_PPTR(DetailPatch)

    AABB bounds;
    bool dirty = false;                     // run time only: the patch's mesh must be rebuilt
    dynamic_array<uint8_t> layerIndices;    // the detail layer of each block of counts
    dynamic_array<uint8_t> numberOfObjects; // per entry of layerIndices, samples x samples counts
};

// A tree kind: the prefab planted for each instance.
struct TreePrototype // 16 bytes stored
{
    DECLARE_SERIALIZE(TreePrototype)

    PPtr<Kavri::GameObject> prefab;
    float bendFactor = 1;
};

// One planted tree. Scripts copy the whole record as one block, so the field order and the
// final run-time float stay as they are.
struct TreeInstance // 36 bytes stored
{
    DECLARE_SERIALIZE_NO_PPTR(TreeInstance)

    Vector3f position = Vector3f(0, 0, 0);
    float widthScale = 1;
    float heightScale = 1;
    float rotation = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 lightmapColor = ColorRGBA32(255, 255, 255, 255);
    int index = 0;              // into the tree prototypes
    float cameraDistanceSq = 0; // run time only, for the tree renderer's sorting
};
