#pragma once
// Heightmap: the height part of a terrain asset. A grid of m_Width x m_Height signed 16-bit
// samples (sample (x, z) at x * m_Height + z, x along world +x, z along +z), each 0 .. 32766
// meaning the normalized height s / 32766, and the scale that turns them into world units:
// scale.x and scale.z are one sample step, scale.y the full height range. For the patch quadtree
// the terrain renderer draws (HeightmapLayout.h) it keeps, per patch, the largest world height
// error of drawing the patch at its level (+infinity: not computed yet, after a delayed edit)
// and its lowest and highest normalized height.
//
// Invariants once loaded data was checked (CheckLoadedData) or a resolution was set: the grid is
// square with 16 x 2^m_Levels + 1 samples per side, the sample array holds exactly that many
// samples within 0 .. 32766, and the per-patch tables hold one error and two heights per patch.
// Every edit tells the owning asset, which tells its users (TerrainChangedFlags.h).
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

class Object;
class TerrainChangeListener;
struct PatchVertex;

// Who builds physics from the heights (the terrain collider, in the terrain-physics library,
// which this library never links): told after every change of the heights, the resolution, the
// size or the thickness, and when the asset awakes. A user removes itself before it goes away.
class HeightmapPhysicsUser
{
public:
    virtual void HeightmapChanged() = 0;

protected:
    ~HeightmapPhysicsUser() = default;
};

class Heightmap
{
public:
    DECLARE_SERIALIZE_NO_PPTR(Heightmap)

    explicit Heightmap(TerrainChangeListener* owner);

    // Checks data read from a file before anything uses it: a grid that is not square, not of a
    // size the quadtree can cover, or whose sample count disagrees with its size is refused (an
    // error, then a flat grid of the smallest size); samples out of range, a scale or thickness
    // that is not a usable number, and per-patch tables of the wrong length are repaired, each
    // with a warning naming the asset.
    void CheckLoadedData(const Object& owner);

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    float GetThickness() const { return m_Thickness; }
    const Vector3f& GetScale() const { return m_Scale; }
    const dynamic_array<int16_t>& GetSamples() const { return m_Heights; }

    // World height of sample (x, z), each coordinate clamped into the grid first.
    float GetHeight(int x, int z) const;
    // World height at normalized (u, v), interpolated over the triangle of the cell that holds
    // it (cells split along the diagonal from (x, z) to (x + 1, z + 1)); outside [0, 1] the
    // samples clamp to the border, and a coordinate that is not a number reads the border at 0.
    float GetInterpolatedHeight(float u, float v) const;
    // The same for a point that must lie on the terrain: false, and height untouched, when u or
    // v is outside [0, 1] or not a number.
    bool SampleHeight(float u, float v, float& height) const;
    // Unit surface normal at normalized (u, v), blended from the four surrounding sample normals;
    // (0, 0, 0) when the blend cancels out.
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // Degrees between that normal and +y.
    float GetSteepness(float u, float v) const;
    // Unit normal of sample (x, z) from the Sobel kernel over the clamped neighbours.
    Vector3f GetSampleNormal(int x, int z) const;
    // True when the rectangle of samples starting at (x0, z0), w wide along x and h along z, lies
    // inside the grid with non-negative sizes.
    bool ContainsRectangle(int x0, int z0, int w, int h) const;
    // Normalized heights of a rectangle inside the grid: element j * w + i is sample
    // (x0 + i, z0 + j). False, and nothing written, for a rectangle outside the grid.
    bool GetHeights(int x0, int z0, int w, int h, float* out) const;
    // World size: ((width - 1) * scale.x, scale.y, (height - 1) * scale.z).
    Vector3f GetSize() const;

    // Level-of-detail data, in the terrain's own space.
    AABB GetPatchBounds(int px, int pz, int level) const;
    AABB GetBounds() const { return GetPatchBounds(0, 0, m_Levels); }
    float GetPrecomputedError(int px, int pz, int level) const;
    float GetPatchMinimumHeight(int patchIndex) const { return m_MinMaxPatchHeights[2 * patchIndex]; }
    float GetPatchMaximumHeight(int patchIndex) const { return m_MinMaxPatchHeights[2 * patchIndex + 1]; }

    // Writes a rectangle inside the grid (values laid out as GetHeights returns them), updates
    // the patch data over it (errors left +infinity with delayLOD) and tells the users.
    // False, and nothing changed, for a rectangle outside the grid.
    bool SetHeights(int x0, int z0, int w, int h, const float* values, bool delayLOD);
    // A new flat grid of the size GridSizeForResolution gives.
    void SetResolution(int requestedResolution);
    // Sets the scale from a world size and recomputes every patch's data.
    void SetSize(const Vector3f& size);
    void SetThickness(float thickness);

    // Recomputes (or, with delay, marks +infinity) the errors of every patch of every level that
    // touches the rectangle, and their lowest and highest heights.
    void UpdatePatchErrors(int x0, int z0, int w, int h, bool delay);
    // Computes every error left +infinity by a delayed edit; lists the patches it computed.
    void RecomputeInvalidPrecomputedError(std::vector<int>& recomputed);

    // World heights of the 17 x 17 vertices of a patch: element r * 17 + c is sample
    // (16 * px * s + r * s, 16 * pz * s + c * s) with s = 2^level.
    void GetPatchHeights(int px, int pz, int level, float* heights) const;
    // Largest distance between a patch drawn at its level and the full-resolution samples.
    float ComputeMaximumHeightError(int px, int pz, int level) const;
    // The heightmaps of the neighbouring terrains (null: none on that side), whose samples the
    // normals along this heightmap's borders read, so that they match across the seam.
    struct Neighbors
    {
        const Heightmap* left = nullptr;   // -x
        const Heightmap* top = nullptr;    // +z
        const Heightmap* right = nullptr;  // +x
        const Heightmap* bottom = nullptr; // -z
    };
    // The 17 x 17 vertices of a patch, vertex 17 * i + j at sample (16 * px + i, 16 * pz + j)
    // times 2^level (i along x, j along z); normals past the border read the neighbours.
    void FillPatchVertices(int px, int pz, int level, const Neighbors& neighbors, PatchVertex* vertices) const;

    // Physics users, each listed once (the latest at the front).
    void AddPhysicsUser(HeightmapPhysicsUser& user);
    void RemovePhysicsUser(HeightmapPhysicsUser& user);
    bool HasPhysicsUser(const HeightmapPhysicsUser& user) const;
    // Tells every physics user that the heights changed.
    void NotifyPhysicsUsers() const;

private:
    int ClampedSampleIndex(int x, int z) const;
    // World height of sample (x, z), which may lie one step past a border: there it is read from
    // the neighbour on that side (coordinates moved into its grid), else clamped.
    float GetHeightAcross(int x, int z, const Neighbors& neighbors) const;
    Vector3f GetVertexNormal(int x, int z, const Neighbors& neighbors) const;
    float SampleToWorld(int16_t sample) const;
    void MakeFlatGrid(int levels);
    void RecomputeMinMaxHeights(int px, int pz, int level);
    void RecomputeAllPatchData();
    bool PatchTablesMatchGrid() const;
    void NotifyUsers(int flags) const;

    TerrainChangeListener* m_Owner; // not owned: the asset that tells its users; may be null
    dynamic_array<int16_t> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    int m_Width;
    int m_Height;
    int m_Levels;
    float m_Thickness;
    Vector3f m_Scale;
    std::vector<HeightmapPhysicsUser*> m_PhysicsUsers; // run time only, not owned
};
