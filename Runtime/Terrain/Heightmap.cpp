/*
 * Stores a terrain's heights as 16-bit samples, converts them to world or normalized heights, and
 * keeps the per-patch tables in step with them. Edits follow a fixed order: change the samples or
 * the scale, bring the patch tables up to date, then call NotifyUsers, so that listeners read
 * consistent data. NotifyUsers tells the owning asset first and the physics users after it. Loaded
 * data takes another path: Transfer reads the fields as they are, and CheckLoadedData must run
 * before other methods rely on them.
 */
#include "Runtime/Terrain/Heightmap.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Terrain/HeightmapLayout.h"
#include "Runtime/Terrain/TerrainChangedFlags.h"

using namespace TerrainPatches;

namespace
{
// The largest sample step and height range a loaded scale may give.
constexpr float kLargestScale = 1.0e6f;
// Above zero, so that the accepted range excludes a scale that would flatten the grid or turn it
// over.
constexpr float kSmallestScale = 1.0e-6f;

// Clearing first makes every element new, since resize gives the zero only to elements it adds.
// Shrinking releases the memory of a larger former grid.
template<class T> void RefillWithZeros(dynamic_array<T>& array, size_t count)
{
    array.clear();
    array.shrink_to_fit();
    array.resize(count, T(0));
}
} // namespace

// The owner is stored but not notified here. The grid is filled at once, so the sample reads have
// data from the start.
Heightmap::Heightmap(TerrainChangeListener* owner)
    : m_Owner(owner), m_Heights(kMemTerrain), m_PrecomputedError(kMemTerrain), m_MinMaxPatchHeights(kMemTerrain),
      m_Width(0), m_Height(0), m_Levels(0), m_Thickness(1), m_Scale(1, 1, 1)
{
    MakeFlatGrid(GridSizeForResolution(0).levels);
}

// Zeros are already correct table values for a flat grid, which is drawn without error at any
// level, so no patch update is needed. Scale and thickness are left as they were.
void Heightmap::MakeFlatGrid(int levels)
{
    m_Levels = levels;
    m_Width = m_Height = SamplesForLevels(levels);
    const size_t patches = static_cast<size_t>(PatchCount(levels));
    RefillWithZeros(m_Heights, static_cast<size_t>(m_Width) * m_Height);
    RefillWithZeros(m_PrecomputedError, patches);
    RefillWithZeros(m_MinMaxPatchHeights, 2 * patches);
}

// Samples are stored column by column along x, so the stride is m_Height. On a 33 x 33 grid, (40,
// -2) clamps to (32, 0), which is index 32 * 33 = 1056.
int Heightmap::ClampedSampleIndex(int x, int z) const
{
    x = std::clamp(x, 0, m_Width - 1);
    z = std::clamp(z, 0, m_Height - 1);
    return x * m_Height + z;
}

// With a height range of 600, sample 16383 is half of 32766 and gives 300.
float Heightmap::SampleToWorld(int16_t sample) const { return sample * (m_Scale.y / kHeightSampleMaximum); }

float Heightmap::GetHeight(int x, int z) const { return SampleToWorld(m_Heights[ClampedSampleIndex(x, z)]); }

// At u or v = 1 the cell starts on the last sample and its far neighbour clamps back to the
// border; the fraction there is 0, so the result is still exact.
float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    const float fx = static_cast<float>(m_Width - 1) * TerrainPatches::ClampToUnit(u);
    const float fz = static_cast<float>(m_Height - 1) * TerrainPatches::ClampToUnit(v);
    const int ix = static_cast<int>(fx);
    const int iz = static_cast<int>(fz);
    const float tx = fx - ix;
    const float tz = fz - iz;
    const float h00 = GetHeight(ix, iz);
    const float h11 = GetHeight(ix + 1, iz + 1);
    // Picks the triangle on one side of the cell's diagonal. With h00 = 0, h10 = 10, h11 = 20, tx
    // = 0.75 and tz = 0.25, the height is 7.5 + 2.5 = 10. On the diagonal itself both formulas
    // give h00 + (h11 - h00) * tx, so the surface has no crack.
    if (tx > tz)
    {
        const float h10 = GetHeight(ix + 1, iz);
        return h00 + (h10 - h00) * tx + (h11 - h10) * tz;
    }
    const float h01 = GetHeight(ix, iz + 1);
    return h00 + (h01 - h00) * tz + (h11 - h01) * tx;
}

bool Heightmap::SampleHeight(float u, float v, float& height) const
{
    // Written so that NaN fails both comparisons.
    if (!(u >= 0 && u <= 1 && v >= 0 && v <= 1))
        return false;
    height = GetInterpolatedHeight(u, v);
    return true;
}

// An empty rectangle counts as inside, even one that starts just past the last sample. The sums
// are 64-bit because x0 + w could overflow an int and wrongly pass.
bool Heightmap::ContainsRectangle(int x0, int z0, int w, int h) const
{
    if (x0 < 0 || z0 < 0 || w < 0 || h < 0)
        return false;
    return static_cast<int64_t>(x0) + w <= m_Width && static_cast<int64_t>(z0) + h <= m_Height;
}

bool Heightmap::GetHeights(int x0, int z0, int w, int h, float* out) const
{
    if (!ContainsRectangle(x0, z0, w, h))
        return false;
    // The output runs along x first while the storage runs along z first, so this loop transposes.
    // With w = 3, sample (x0 + 1, z0 + 2) lands in element 7.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out[j * w + i] = m_Heights[(x0 + i) * m_Height + z0 + j] * kNormalizedPerSample;
    return true;
}

Vector3f Heightmap::GetSize() const
{
    return Vector3f((m_Width - 1) * m_Scale.x, m_Scale.y, (m_Height - 1) * m_Scale.z);
}

// Nothing is clamped here, unlike in GetHeight: the patch must exist at that level.
float Heightmap::GetPrecomputedError(int px, int pz, int level) const
{
    return m_PrecomputedError[PatchIndex(px, pz, level, m_Levels)];
}

// Values are rounded to 16-bit samples, so GetHeights may return slightly different numbers from
// those written.
bool Heightmap::SetHeights(int x0, int z0, int w, int h, const float* values, bool delayLOD)
{
    if (!ContainsRectangle(x0, z0, w, h))
        return false;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            m_Heights[(x0 + i) * m_Height + z0 + j] = HeightToSample(values[j * w + i]);
    UpdatePatchErrors(x0, z0, w, h, delayLOD);
    NotifyUsers(delayLOD ? kTerrainChangedHeightsDelayLOD : kTerrainChangedHeights);
    return true;
}

// Discards the old heights instead of resampling them. The sample step is kept, so the world size
// follows the resolution: at a step of 2, going from 33 to 65 samples widens the terrain from 64
// to 128.
void Heightmap::SetResolution(int requestedResolution)
{
    MakeFlatGrid(GridSizeForResolution(requestedResolution).levels);
    NotifyUsers(kTerrainChangedHeights);
}

void Heightmap::SetSize(const Vector3f& size)
{
    // There is one step fewer than there are samples: a width of 64 over 33 samples gives a step
    // of 2. A valid grid has at least 33 samples per side, so the divisor isn't zero.
    m_Scale.x = size.x / (m_Width - 1);
    m_Scale.y = size.y;
    m_Scale.z = size.z / (m_Height - 1);
    // The stored errors are world heights and go stale when the vertical scale changes. This full
    // update also fills in errors that a delayed edit left at infinity.
    UpdatePatchErrors(0, 0, m_Width, m_Height, false);
    NotifyUsers(kTerrainChangedHeights);
}

// An unchanged value returns early, which spares the users a needless rebuild. The patch tables
// don't depend on the thickness.
void Heightmap::SetThickness(float thickness)
{
    if (thickness == m_Thickness)
        return;
    m_Thickness = thickness;
    NotifyUsers(kTerrainChangedHeights);
}

void Heightmap::NotifyUsers(int flags) const
{
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(static_cast<TerrainChangedFlags>(flags));
    NotifyPhysicsUsers();
}

// Removing first keeps the user listed once and moves it to the front if it was there already.
void Heightmap::AddPhysicsUser(HeightmapPhysicsUser& user)
{
    RemovePhysicsUser(user);
    m_PhysicsUsers.insert(m_PhysicsUsers.begin(), &user);
}

void Heightmap::RemovePhysicsUser(HeightmapPhysicsUser& user) { std::erase(m_PhysicsUsers, &user); }

bool Heightmap::HasPhysicsUser(const HeightmapPhysicsUser& user) const
{
    return std::find(m_PhysicsUsers.begin(), m_PhysicsUsers.end(), &user) != m_PhysicsUsers.end();
}

void Heightmap::NotifyPhysicsUsers() const
{
    // A user rebuilding itself lists itself again: walk a copy.
    const std::vector<HeightmapPhysicsUser*> users(m_PhysicsUsers);
    // A user that an earlier callback removed is still in the copy, so the live list is checked
    // before each call; the object may no longer exist. Users added during the walk aren't called
    // in this round.
    for (HeightmapPhysicsUser* user : users)
        if (HasPhysicsUser(*user))
            user->HeightmapChanged();
}

// Needs a level count that is already known to be valid, as the expected table sizes are derived
// from it.
bool Heightmap::PatchTablesMatchGrid() const
{
    const size_t patches = static_cast<size_t>(PatchCount(m_Levels));
    if (m_PrecomputedError.size() != patches || m_MinMaxPatchHeights.size() != 2 * patches)
        return false;
    // +infinity is a delayed patch; anything else not finite or negative is damage.
    for (float error : m_PrecomputedError)
        if (!(error >= 0))
            return false;
    for (float height : m_MinMaxPatchHeights)
        if (!std::isfinite(height))
            return false;
    return true;
}

void Heightmap::CheckLoadedData(const Object& owner)
{
    const bool levelsUsable = m_Levels >= 1 && m_Levels <= kMaximumLevels;
    // The checks build on each other: the level count is tested before a side length is computed
    // from it, and the sides before they are multiplied.
    const bool gridUsable = levelsUsable && m_Width == SamplesForLevels(m_Levels) && m_Height == m_Width &&
                            m_Heights.size() == static_cast<size_t>(m_Width) * m_Height;
    if (!gridUsable)
    {
        ErrorStringObject(Format("TerrainData '%s': the stored heightmap (%d x %d samples, %d levels, %zu stored) is "
                                 "not a grid the terrain can use; a flat %d x %d grid replaces it.",
                                 owner.GetName(), m_Width, m_Height, m_Levels, m_Heights.size(), SamplesForLevels(1),
                                 SamplesForLevels(1))
                              .c_str(),
                          owner.GetInstanceID());
        // The new grid brings matching tables, so the table step below has nothing to do in this
        // case.
        MakeFlatGrid(1);
    }
    size_t outOfRange = 0;
    for (int16_t& sample : m_Heights)
    {
        if (sample >= 0 && sample <= kHeightSampleMaximum)
            continue;
        sample = static_cast<int16_t>(sample < 0 ? 0 : kHeightSampleMaximum);
        ++outOfRange;
    }
    if (outOfRange != 0)
        WarningStringObject(Format("TerrainData '%s': %zu stored height samples lie outside 0 .. %d; they are "
                                   "clamped.",
                                   owner.GetName(), outOfRange, kHeightSampleMaximum)
                                .c_str(),
                            owner.GetInstanceID());
    // The scale is settled before the tables are recomputed, because the errors are measured in
    // world height.
    m_Scale.x = CheckLoadedFloat(owner, "heightmap sample width", m_Scale.x, kSmallestScale, kLargestScale, 1);
    m_Scale.y = CheckLoadedFloat(owner, "heightmap height", m_Scale.y, kSmallestScale, kLargestScale, 1);
    m_Scale.z = CheckLoadedFloat(owner, "heightmap sample length", m_Scale.z, kSmallestScale, kLargestScale, 1);
    m_Thickness = CheckLoadedFloat(owner, "heightmap thickness", m_Thickness, 0, kLargestScale, 1);
    // Clamped samples make the stored tables stale even when their lengths fit. The warning below
    // covers only tables that were damaged themselves.
    if (outOfRange != 0 || !PatchTablesMatchGrid())
    {
        if (gridUsable && !PatchTablesMatchGrid())
            WarningStringObject(Format("TerrainData '%s': the stored level-of-detail tables do not match the "
                                       "heightmap; they are computed again.",
                                       owner.GetName())
                                    .c_str(),
                                owner.GetInstanceID());
        RecomputeAllPatchData();
    }
}

// The tables are resized first so that the update has a slot for every patch. Their old contents
// don't matter, since every patch is computed without delay.
void Heightmap::RecomputeAllPatchData()
{
    const size_t patches = static_cast<size_t>(PatchCount(m_Levels));
    m_PrecomputedError.resize(patches, 0.0f);
    m_MinMaxPatchHeights.resize(2 * patches, 0.0f);
    UpdatePatchErrors(0, 0, m_Width, m_Height, false);
}

// The order and names of the fields are part of the stored format. The owner and the physics users
// aren't stored.
template<class TransferFunction> void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    // The sample count is odd, so the 16-bit array ends off a four-byte boundary: 33 * 33 samples
    // take 2178 bytes. Aligning puts the following floats back on one.
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
}

// The body of Transfer is visible only in this source file, so its versions have to be
// instantiated here.
INSTANTIATE_OBJECT_TRANSFER(Heightmap)
