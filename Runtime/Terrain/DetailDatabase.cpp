/*
 * Sizes the grid of detail patches, reads and writes the stored record, and brings loaded values
 * back to a state the rest of the class can index without further checks. CheckLoadedData belongs
 * after Transfer has read the whole record, because patches are judged against the prototypes and
 * the samples per patch. In both sizing and checking, the samples per patch are settled before the
 * patch count, whose limit depends on them.
 */
#include "Runtime/Terrain/DetailDatabase.h"
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/Terrain/TreeDatabase.h"

void DetailDatabase::SetDetailResolution(int resolution, int perPatch)
{
    // The samples per patch are clamped before dividing: a request of 0 or fewer samples per
    // patch must not divide by zero.
    m_PatchSamples = std::clamp(perPatch, kMinimumPatchSamples, kMaximumPatchSamples);
    if (resolution > kMaximumDetailResolution)
    {
        WarningString(Format("The detail resolution %d is more than the %d a terrain holds; %d is used.", resolution,
                             kMaximumDetailResolution, kMaximumDetailResolution)
                          .c_str());
        resolution = kMaximumDetailResolution;
    }
    // The division rounds down, so the grid can be smaller than asked: 1000 samples at 16 a patch
    // give 62 patches, or 992 samples a side. A resolution below one patch, or a negative one,
    // gives an empty grid.
    m_PatchCount = std::clamp(resolution / m_PatchSamples, 0, MaximumPatchCount());
    // Without the clear, resize would keep old patches whose counts were laid out for the former
    // grid.
    m_Patches.clear();
    m_Patches.resize(static_cast<size_t>(m_PatchCount) * m_PatchCount);
}

int DetailDatabase::MaximumPatchCount() const
{
    // With 8 samples a patch the limit is 512 patches a side, with 1000 it is 4.
    return std::min(kMaximumPatchCount, kMaximumDetailResolution / std::max(m_PatchSamples, 1));
}

bool DetailDatabase::PatchIsConsistent(const DetailPatch& patch) const
{
    const size_t samples = static_cast<size_t>(m_PatchSamples) * m_PatchSamples;
    // Counts are stored as one full block per listed layer: 3 layers at 8 samples a side need 192.
    // A patch with no layers and no counts passes.
    if (patch.numberOfObjects.size() != patch.layerIndices.size() * samples)
        return false;
    // Layer indices are bytes, so 256 flags cover every value.
    bool listed[256] = {};
    for (uint8_t layer : patch.layerIndices)
    {
        if (layer >= m_DetailPrototypes.size() || listed[layer])
            return false;
        listed[layer] = true;
    }
    return true;
}

void DetailDatabase::CheckLoadedData(const Object& owner)
{
    m_PatchSamples = CheckLoadedInt(owner, "detail samples per patch", m_PatchSamples, kMinimumPatchSamples,
                                    kMaximumPatchSamples, kMinimumPatchSamples);
    m_PatchCount = CheckLoadedInt(owner, "detail patch count", m_PatchCount, 0, MaximumPatchCount(), 0);
    // A patch's place follows from its index and the patch count, so a list of the wrong length
    // cannot be laid out and is dropped whole. That includes a list that matched a count the check
    // above has just changed.
    const size_t expected = static_cast<size_t>(m_PatchCount) * m_PatchCount;
    if (m_Patches.size() != expected)
    {
        ErrorStringObject(Format("TerrainData '%s': %zu detail patches are stored for a %d x %d patch grid; the "
                                 "details are dropped.",
                                 owner.GetName(), m_Patches.size(), m_PatchCount, m_PatchCount)
                              .c_str(),
                          owner.GetInstanceID());
        m_Patches.clear();
        m_PatchCount = 0;
        return;
    }
    size_t damaged = 0;
    for (DetailPatch& patch : m_Patches)
    {
        if (PatchIsConsistent(patch))
            continue;
        // The patch is emptied but stays in the list, since removing it would shift all patches
        // after it.
        patch.layerIndices.clear();
        patch.numberOfObjects.clear();
        ++damaged;
    }
    if (damaged != 0)
        WarningStringObject(Format("TerrainData '%s': %zu detail patches name missing detail layers or hold the "
                                   "wrong number of counts; their details are dropped.",
                                   owner.GetName(), damaged)
                                .c_str(),
                            owner.GetInstanceID());
}

// Tree instances and prototypes are read straight into the tree database's own lists, so
// m_TreeDatabase must not be null here.
template<class TransferFunction> void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint");
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    transfer.Transfer(m_TreeDatabase->GetInstances(), "m_TreeInstances");
    transfer.Transfer(m_TreeDatabase->GetTreePrototypes(), "m_TreePrototypes");
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
}

INSTANTIATE_OBJECT_TRANSFER(DetailDatabase)
