// Painting and reading the detail layers' counts by rectangles of the detail grid, patch by patch.
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Terrain/DetailDatabase.h"

// Splits a rectangle of detail samples into its overlap with each patch and calls visit once per
// non-empty overlap, row of patches by row. GetLayer, GetSupportedLayers and SetLayer share it.
// The ranges c0..c1 and r0..r1 are local to the patch and exclude their ends.
template<class Visit> void DetailDatabase::ForEachPatchIn(int x, int y, int width, int height, Visit&& visit) const
{
    const int S = m_PatchSamples, P = m_PatchCount;
    if (P <= 0 || width <= 0 || height <= 0)
        return;
    // Works in 64 bits so that x + width cannot overflow. The clamp keeps a rectangle that
    // overhangs the grid within patches 0 to P - 1.
    const auto patchOf = [S, P](int64_t sample) { return int(std::clamp<int64_t>(sample / S, 0, P - 1)); };
    const int64_t right = int64_t(x) + width, top = int64_t(y) + height, side = int64_t(P) * S;
    // A rectangle wholly beside the grid touches no sample: the clamped patch range would
    // otherwise visit the last patch with columns before the rectangle's start.
    if (x >= side || y >= side || right <= 0 || top <= 0)
        return;
    // The far edges are exclusive, so a rectangle ending on a patch border also reaches the next
    // patch. With S = 16, y = 0 and height = 16, patch row 1 gets r1 = 0 and the range test below
    // drops it.
    for (int py = patchOf(y); py <= patchOf(top); ++py)
        for (int px = patchOf(x); px <= patchOf(right); ++px)
        {
            // With S = 16, x = 10 and width = 10, patch 0 gets columns 10 to 16 and patch 1 gets
            // columns 0 to 4.
            const int c0 = int(std::clamp<int64_t>(int64_t(x) - int64_t(px) * S, 0, S - 1));
            const int c1 = int(std::clamp<int64_t>(right - int64_t(px) * S, 0, S));
            const int r0 = int(std::clamp<int64_t>(int64_t(y) - int64_t(py) * S, 0, S - 1));
            const int r1 = int(std::clamp<int64_t>(top - int64_t(py) * S, 0, S));
            if (c0 < c1 && r0 < r1)
                visit(size_t(px) + size_t(py) * size_t(P), px, py, c0, c1, r0, r1);
        }
}

void DetailDatabase::GetLayer(int x, int y, int width, int height, int layer, int* out) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return;
    }
    const int S = m_PatchSamples;
    // Writes only samples inside the grid whose patch holds the layer. The rest of out keeps what
    // the caller put there, so it must be filled beforehand.
    ForEachPatchIn(x, y, width, height, [&](size_t index, int px, int py, int c0, int c1, int r0, int r1) {
        const DetailPatch& patch = m_Patches[index];
        for (size_t entry = 0; entry < patch.layerIndices.size(); ++entry)
        {
            if (patch.layerIndices[entry] != layer || patch.numberOfObjects.size() < (entry + 1) * size_t(S) * S)
                continue;
            // Counts lie in blocks of S * S, in the order of layerIndices: with S = 16, entry 2
            // starts at byte 512.
            const uint8_t* counts = patch.numberOfObjects.data() + entry * size_t(S) * S;
            for (int sz = r0; sz < r1; ++sz)
                for (int sx = c0; sx < c1; ++sx)
                    out[int64_t(py * S + sz - y) * width + (px * S + sx - x)] = counts[sz * S + sx];
        }
    });
}

std::vector<int> DetailDatabase::GetSupportedLayers(int x, int y, int width, int height) const
{
    std::vector<int> layers;
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return layers;
    }
    // Flags per prototype give each layer once and in ascending order. A layer is listed when a
    // touched patch holds it, even if its counts inside the rectangle are zero.
    std::vector<bool> present(m_DetailPrototypes.size(), false);
    ForEachPatchIn(x, y, width, height, [&](size_t index, int, int, int, int, int, int) {
        for (uint8_t layer : m_Patches[index].layerIndices)
            if (layer < present.size())
                present[layer] = true;
    });
    for (size_t layer = 0; layer < present.size(); ++layer)
        if (present[layer])
            layers.push_back(int(layer));
    return layers;
}

void DetailDatabase::SetLayer(int x, int y, int width, int height, int layer, const int* values)
{
    if (layer < 0 || size_t(layer) >= m_DetailPrototypes.size())
    {
        ErrorString("Detail index out of bounds in DetailDatabase.SetLayers");
        return;
    }
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return;
    }
    const int S = m_PatchSamples;
    const size_t block = size_t(S) * S;
    ForEachPatchIn(x, y, width, height, [&](size_t index, int px, int py, int c0, int c1, int r0, int r1) {
        DetailPatch& patch = m_Patches[index];
        size_t entry = std::find(patch.layerIndices.begin(), patch.layerIndices.end(), uint8_t(layer)) -
                       patch.layerIndices.begin();
        if (entry == patch.layerIndices.size())
        {
            patch.layerIndices.push_back(uint8_t(layer));
            // The new zeroed block goes last, matching the index just appended, so entry k keeps
            // owning block k.
            patch.numberOfObjects.resize(patch.numberOfObjects.size() + block, 0);
        }
        uint8_t* counts = patch.numberOfObjects.data() + entry * block;
        for (int sz = r0; sz < r1; ++sz)
            for (int sx = c0; sx < c1; ++sx)
            {
                const uint8_t value =
                    uint8_t(std::clamp(values[int64_t(py * S + sz - y) * width + (px * S + sx - x)], 0, 255));
                if (counts[sz * S + sx] != value)
                {
                    counts[sz * S + sx] = value;
                    patch.dirty = true;
                }
            }
        // An all-zero block is dropped together with its index, which is what lets IsPatchEmpty
        // test for an empty count array. Painting zeros on an absent layer therefore adds and
        // removes a block without marking the patch dirty.
        if (std::all_of(counts, counts + block, [](uint8_t count) { return count == 0; }))
        {
            patch.numberOfObjects.erase(patch.numberOfObjects.begin() + entry * block,
                                        patch.numberOfObjects.begin() + (entry + 1) * block);
            patch.layerIndices.erase(patch.layerIndices.begin() + entry);
        }
    });
    // The owner's users are told while the dirty flags are still set. Clearing them first would
    // leave IsPatchDirty false for the patches just painted.
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(kTerrainChangedDropDirtyDetails);
    ResetDirtyDetails();
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = false;
}
