/*
 * Turns the object counts of one detail patch into vertex and index lists for one render mode. A
 * single walk over the patch's layers and samples decides how many objects draw. Counting runs it
 * with an empty visitor, and building runs it twice: once for totals to reserve memory, then again
 * to emit the objects. Both passes need the same density and unchanged database contents to agree.
 * Building draws from the database's own random generator, so it changes shared state even though
 * the patch data stays as it was. Bounds are taken afterwards from the finished geometry,
 * including the largest billboard sizes recorded while building.
 */
#include "Runtime/Terrain/DetailPatchGeometry.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/PerlinNoise.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Random.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/Heightmap.h"

namespace
{
// Rows by sx mod 8, columns by sz mod 8: a Bayer-like order, so thinning is spread evenly.
constexpr uint8_t kDetailDither[8][8] = {{1, 49, 13, 61, 4, 52, 16, 64}, {33, 17, 45, 29, 36, 20, 48, 32},
                                         {9, 57, 5, 53, 12, 60, 8, 56},  {41, 25, 37, 21, 44, 28, 40, 24},
                                         {3, 51, 15, 63, 2, 50, 14, 62}, {35, 19, 47, 31, 34, 18, 46, 30},
                                         {11, 59, 7, 55, 10, 58, 6, 54}, {43, 27, 39, 23, 42, 26, 38, 22}};

// Refuses a prototype whose mesh was cleared after a failed preparation. Non-empty vertices also
// keep the walk's division by V valid, and equal array sizes let the builder index uvs and colours
// by vertex.
bool DrawsInMode(const DetailPrototype& prototype, int renderMode)
{
    return prototype.renderMode == renderMode && !prototype.vertices.empty() && !prototype.triangles.empty() &&
           prototype.uvs.size() == prototype.vertices.size() && prototype.colors.size() == prototype.vertices.size();
}

// Walks every object of the patch in that mode, in build order, calling
// visit(prototype, entry, sx, sz, objects) once per sample that draws; the vertex budget is
// applied here, once, for both the counting and the building pass.
template<class Visit>
DetailPatchTotals WalkDetailPatch(const DetailDatabase& database, int px, int py, int renderMode, float density,
                                  Visit&& visit)
{
    DetailPatchTotals totals;
    const int S = database.GetPatchSamples(), P = database.GetPatchCount();
    if (px < 0 || py < 0 || px >= P || py >= P)
        return totals;
    const DetailPatch& patch = database.GetPatches()[static_cast<size_t>(py) * P + px];
    const size_t block = static_cast<size_t>(S) * S;
    const std::vector<DetailPrototype>& prototypes = database.GetDetailPrototypes();
    for (size_t entry = 0; entry < patch.layerIndices.size(); ++entry)
    {
        const size_t layer = patch.layerIndices[entry];
        // A layer without a prototype, or an entry whose block is cut short, is skipped instead of
        // being read past its end.
        if (layer >= prototypes.size() || patch.numberOfObjects.size() < (entry + 1) * block ||
            !DrawsInMode(prototypes[layer], renderMode))
            continue;
        const DetailPrototype& prototype = prototypes[layer];
        const int V = static_cast<int>(prototype.vertices.size());
        const int I = static_cast<int>(prototype.triangles.size());
        const uint8_t* counts = patch.numberOfObjects.data() + entry * block;
        for (int sz = 0; sz < S; ++sz)
            for (int sx = 0; sx < S; ++sx)
            {
                const int count = counts[sz * S + sx];
                if (count == 0)
                    continue;
                // Whole objects that still fit the budget: with 49990 vertices used and 4 per
                // quad, room is 10 / 4 = 2. Earlier entries and samples take the budget first, and
                // a mesh larger than the whole budget gets no objects. The count is cut before the
                // density is applied.
                const int room = (kMaximumDetailPatchVertices - totals.vertices) / V;
                const int objects = DetailObjectsOfSample(std::min(count, room), density, sx, sz);
                if (objects <= 0)
                    continue;
                visit(prototype, static_cast<int>(entry), sx, sz, objects);
                totals.vertices += objects * V;
                totals.indices += objects * I;
            }
    }
    return totals;
}

// Written so that a colour or noise that is not a number gives 0 rather than an undefined cast.
uint8_t ColorByte(float value)
{
    if (!(value > 0))
        return 0;
    // Adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5 + 0.5 = 128.
    return static_cast<uint8_t>(std::min(value, 1.0f) * 255.0f + 0.5f);
}
} // namespace

// The mask repeats the table every 8 samples: sample (9, 2) reads row 1, column 2, which is 45.
int DetailDitherValue(int sx, int sz) { return kDetailDither[sx & 7][sz & 7]; }

int DetailObjectsOfSample(int count, float density, int sx, int sz)
{
    // A density outside [0, 1] (or not a number, from loaded data) is clamped first.
    density = density > 0 ? std::min(density, 1.0f) : 0.0f;
    // The dither adds a fraction strictly between 0 and 1 before truncation. A count of 3 at
    // density 0.5 gives 1.5 plus that fraction: samples with dither 33 to 64 draw 2 objects and
    // the others 1, averaging 1.5. Density 1 gives exactly the count and density 0 gives none.
    return static_cast<int>(static_cast<float>(count) * density +
                            (static_cast<float>(DetailDitherValue(sx, sz)) - 0.5f) / 64.0f);
}

DetailPatchTotals CountDetailPatch(const DetailDatabase& database, int px, int py, int renderMode, float density)
{
    return WalkDetailPatch(database, px, py, renderMode, density, [](const DetailPrototype&, int, int, int, int) {});
}

bool BuildDetailPatch(DetailDatabase& database, const Heightmap& heightmap, int px, int py, int renderMode,
                      float density, DetailPatchGeometry& geometry)
{
    // Reset before the early return, so a patch with nothing to draw does not keep geometry from a
    // previous build.
    geometry = DetailPatchGeometry();
    const DetailPatchTotals totals = CountDetailPatch(database, px, py, renderMode, density);
    if (totals.vertices == 0 || totals.indices == 0)
        return false;
    geometry.positions.reserve(totals.vertices);
    geometry.normals.reserve(totals.vertices);
    geometry.colors.reserve(totals.vertices);
    geometry.uvs.reserve(totals.vertices);
    geometry.terrainUVs.reserve(totals.vertices);
    if (renderMode == kDetailBillboardGrass)
        geometry.tangents.reserve(totals.vertices);
    geometry.indices.reserve(totals.indices);

    const int S = database.GetPatchSamples(), P = database.GetPatchCount();
    // The side of one sample cell when the whole terrain spans 0 to 1.
    const float f = 1.0f / static_cast<float>(P * S);
    const Vector3f size = heightmap.GetSize();
    Rand& random = database.GetRandom();
    WalkDetailPatch(
        database, px, py, renderMode, density,
        [&](const DetailPrototype& prototype, int entry, int sx, int sz, int objects) {
            // The seed depends only on the patch, the entry and the sample, so the order in which
            // patches are built does not matter. A lower density keeps the first objects of a
            // sample where they were, because each object uses the same number of draws. Removing
            // an earlier layer entry shifts the seeds of the later ones.
            random.SetSeed(static_cast<uint32_t>((P * px + py) * 1013 + (entry * S * S + sz * S + sx)));
            // The cell's low corner: with P = 4 and S = 8, patch 1 and sample 3 give 3/32 + 1/4 =
            // 0.34375.
            const float uc = static_cast<float>(sx) * f + static_cast<float>(px) / static_cast<float>(P);
            const float vc = static_cast<float>(sz) * f + static_cast<float>(py) / static_cast<float>(P);
            const size_t V = prototype.vertices.size();
            for (int object = 0; object < objects; ++object)
            {
                // The order of draws is part of the result: u, then v, then the angle for meshes.
                // Inserting or swapping a draw would move existing objects.
                const float u = random.GetFloat() * f + uc;
                const float v = random.GetFloat() * f + vc;
                const Vector3f base(size.x * u, heightmap.GetInterpolatedHeight(u, v), size.z * v);
                // Maps noise from -0.69 to 0.793 onto 0 to 1. The same t drives colour and size,
                // so the two vary together across the terrain. It is not clamped here; ColorByte
                // limits the colours.
                const float t =
                    (PerlinNoise2D(base.x * prototype.noiseSpread, base.z * prototype.noiseSpread) + 0.69f) / 1.483f;
                const ColorRGBAf& dry = prototype.dryColor;
                const ColorRGBAf& healthy = prototype.healthyColor;
                const uint8_t tint[4] = {
                    ColorByte(dry.r * (1 - t) + healthy.r * t), ColorByte(dry.g * (1 - t) + healthy.g * t),
                    ColorByte(dry.b * (1 - t) + healthy.b * t), ColorByte(dry.a * (1 - t) + healthy.a * t)};
                // The vertex budget of 50000 keeps this, and every index rebased on it, within 16
                // bits.
                const uint16_t first = static_cast<uint16_t>(geometry.positions.size());
                for (size_t i = 0; i < V; ++i)
                {
                    const ColorRGBA32& c = prototype.colors[i];
                    // Multiplying by tint + 1 and shifting by 8 stands in for a division by 255.
                    // Tint 255 leaves the colour unchanged, and 160 with tint 127 gives 160 * 128
                    // / 256 = 80.
                    geometry.colors.push_back(ColorRGBA32(static_cast<uint8_t>((c.r * (tint[0] + 1)) >> 8),
                                                          static_cast<uint8_t>((c.g * (tint[1] + 1)) >> 8),
                                                          static_cast<uint8_t>((c.b * (tint[2] + 1)) >> 8),
                                                          static_cast<uint8_t>((c.a * (tint[3] + 1)) >> 8)));
                    geometry.terrainUVs.push_back(Vector2f(u, v));
                    geometry.uvs.push_back(prototype.uvs[i]);
                }
                for (uint16_t index : prototype.triangles)
                    geometry.indices.push_back(static_cast<uint16_t>(index + first));
                if (renderMode == kDetailBillboardGrass)
                {
                    // Half the interpolated width: for widths 1 to 2 and t = 0.5 this is 0.25 +
                    // 0.5 = 0.75. H is the full height, since the quad stands on its base.
                    const float w = t * (prototype.maxWidth - prototype.minWidth) * 0.5f + prototype.minWidth * 0.5f;
                    const float H = t * (prototype.maxHeight - prototype.minHeight) + prototype.minHeight;
                    const Vector3f normal = heightmap.GetInterpolatedNormal(u, v);
                    // Bottom left, top left, top right, bottom right: the vertex order of
                    // MakeGrassQuad, so each offset meets its own uv and colour.
                    const Vector4f corners[4] = {Vector4f(-w, 0, 0, 0), Vector4f(-w, H, 0, 0), Vector4f(w, H, 0, 0),
                                                 Vector4f(w, 0, 0, 0)};
                    for (size_t i = 0; i < V; ++i)
                    {
                        geometry.positions.push_back(base);
                        geometry.normals.push_back(normal);
                        // Vertices past the fourth get a zero offset, which keeps tangents as long
                        // as positions.
                        geometry.tangents.push_back(i < 4 ? corners[i] : Vector4f(0, 0, 0, 0));
                    }
                    geometry.largestHalfWidth = std::max(geometry.largestHalfWidth, w);
                    geometry.largestHeight = std::max(geometry.largestHeight, H);
                    continue;
                }
                const float angle = random.GetFloat() * 6.283185f;
                // A quaternion holds the sine and cosine of half the angle; only y is set, so the
                // object turns about the vertical axis.
                const Quaternionf rotation(0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f));
                const float W = prototype.maxWidth * t + prototype.minWidth * (1 - t);
                const float H = prototype.maxHeight * t + prototype.minHeight * (1 - t);
                Matrix4x4f placement;
                placement.SetTRS(base, rotation, Vector3f(W, H, W));
                // A grass texture brings no normals: its vertices take the ground's, as
                // waving grass does.
                const bool ownNormals = renderMode == kDetailVertexLit && prototype.normals.size() == V;
                const Vector3f ground = ownNormals ? Vector3f(0, 1, 0) : heightmap.GetInterpolatedNormal(u, v);
                for (size_t i = 0; i < V; ++i)
                {
                    geometry.positions.push_back(placement.MultiplyPoint3(prototype.vertices[i]));
                    // Normals are only rotated, not scaled by W and H.
                    geometry.normals.push_back(ownNormals ? RotateVectorByQuat(rotation, prototype.normals[i])
                                                          : ground);
                }
            }
        });
    return true;
}

AABB DetailPatchBounds(const DetailPatchGeometry& geometry, int renderMode)
{
    // Without this, front() below would be called on an empty vector.
    if (geometry.positions.empty())
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    Vector3f low = geometry.positions.front(), high = low;
    for (const Vector3f& p : geometry.positions)
    {
        low = Vector3f(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = Vector3f(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    Vector3f center = (low + high) * 0.5f, extent = (high - low) * 0.5f;
    if (renderMode == kDetailBillboardGrass)
    {
        // Billboard positions hold only the bases, so the box must grow by the quads' reach:
        // sideways by the larger of half-width and height, and upwards by the height. A base at y
        // = 10 with height 2 gives centre 11 and extent 1, covering 10 to 12.
        const float m = std::max(geometry.largestHalfWidth, geometry.largestHeight);
        center.y += geometry.largestHeight * 0.5f;
        extent += Vector3f(m, geometry.largestHeight * 0.5f, m);
    }
    return AABB(center, extent);
}
