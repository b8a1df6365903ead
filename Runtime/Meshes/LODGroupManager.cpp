/*
 * Turns level-of-detail settings into compact distance records and evaluates them per camera into
 * active-level masks and fades. AddLODGroup and UpdateLODGroup convert relative screen heights to
 * distances up front, so CalculateLODMasks only scales the camera distance and hands it to
 * SelectLOD. The results are indexed by record, and CalculateLODFade reads them back for one
 * renderer's own level mask. Record 0 exists from construction on, so real groups start at 1. The
 * managers share one ID table, filled by the constructor and trimmed by the destructor, with no
 * lock around it.
 */
#include "Runtime/Meshes/LODGroupManager.h"
#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"

namespace
{
// The live managers by ID: slot 0 is the global manager's; the others take the lowest free slot,
// so IDs (16-bit in scene nodes) stay few however often terrains make and drop managers.
std::vector<const LODGroupManager*> gManagersByID;
LODGroupManager* gLODGroupManager = nullptr;

int TakeManagerID(const LODGroupManager* manager, bool global)
{
    // Slot 0 is set aside before the search, so a manager made ahead of the global one still gets
    // 1 or more. With 1, 2 and 3 in use and 2 given up, the next manager takes 2.
    if (gManagersByID.empty())
        gManagersByID.push_back(nullptr);
    if (global)
    {
        gManagersByID[0] = manager;
        return 0;
    }
    for (size_t id = 1; id < gManagersByID.size(); ++id)
        if (gManagersByID[id] == nullptr)
        {
            gManagersByID[id] = manager;
            return int(id);
        }
    gManagersByID.push_back(manager);
    return int(gManagersByID.size()) - 1;
}

void CleanupLODGroupManager()
{
    KAVRI_DELETE(gLODGroupManager, kMemRenderer);
    gLODGroupManager = nullptr;
}
RegisterRuntimeInitializeAndCleanup sLODGroupManagerCallbacks(nullptr, &CleanupLODGroupManager, 0);
} // namespace

LODGroupManager::LODGroupManager(MemLabelId label, bool global)
    : m_LODGroups(label), m_ManagerID(TakeManagerID(this, global))
{
    m_LODGroups.push_back(LODGroupData());
}

LODGroupManager::~LODGroupManager()
{
    if (size_t(m_ManagerID) < gManagersByID.size() && gManagersByID[size_t(m_ManagerID)] == this)
        gManagersByID[size_t(m_ManagerID)] = nullptr;
    // Empty slots at the end are trimmed so the ID count shrinks: when 2 goes first its gap stays,
    // and when 3 follows both are dropped. Slot 0 remains even when empty.
    while (gManagersByID.size() > 1 && gManagersByID.back() == nullptr)
        gManagersByID.pop_back();
}

int LODGroupManager::AddLODGroup(LODGroupRecordOwner* owner, const Vector3f& worldPoint, float worldSize,
                                 const LODLevelSettings* levels, int levelCount)
{
    m_LODGroups.push_back(LODGroupData());
    const int index = int(m_LODGroups.size()) - 1;
    UpdateLODGroup(index, owner, worldPoint, worldSize, levels, levelCount);
    // UpdateLODGroup leaves the forced mask alone, so a forced level survives later updates.
    m_LODGroups[size_t(index)].forceLODMask = 0;
    return index;
}

void LODGroupManager::UpdateLODGroup(int index, LODGroupRecordOwner* owner, const Vector3f& worldPoint, float worldSize,
                                     const LODLevelSettings* levels, int levelCount)
{
    LODGroupData& record = m_LODGroups[size_t(index)];
    record.worldReferencePoint = worldPoint;
    record.owner = owner;
    record.worldSize = worldSize;
    record.lodCount = std::min(levelCount, int(kMaximumLODLevels));
    float largest = 0.0f;
    for (int i = 0; i < record.lodCount; ++i)
    {
        const LODLevelSettings& level = levels[i];
        // The level ends where size divided by distance falls to its relative height: size 10 and
        // height 0.5 give 20.
        const float distance = worldSize / level.screenRelativeHeight;
        record.lodDistances[i] = distance;
        largest = std::max(largest, distance);
        if (level.fadeMode == 2 && level.fadeTransitionWidth > 0.00001f)
        {
            const float previous = i == 0 ? 1.0f : levels[i - 1].screenRelativeHeight;
            const float h = level.screenRelativeHeight;
            // The cross-fade begins at a height part of the way up to the previous level's. With
            // size 10, height 0.5, previous 1 and width 0.5 that is height 0.75, distance 13.33,
            // so the span is 20 - 13.33 = 6.67.
            record.fadeDistances[i] = distance - worldSize / ((previous - h) * level.fadeTransitionWidth + h);
        }
        else
        {
            record.fadeDistances[i] = level.fadeMode == 1 ? -1.0f : 0.0f;
        }
    }
    record.maxDistanceSqr = largest * largest;
}

void LODGroupManager::RemoveLODGroup(int index)
{
    const int last = int(m_LODGroups.size()) - 1;
    if (index <= 0 || index > last)
        return;
    if (index != last)
    {
        // Removing record 2 of five moves record 4 into its place; an index held for the moved
        // record is stale until its owner is told.
        m_LODGroups[size_t(index)] = m_LODGroups[size_t(last)];
        if (m_LODGroups[size_t(index)].owner != nullptr)
            m_LODGroups[size_t(index)].owner->SetLODGroupIndex(index);
    }
    m_LODGroups.resize_uninitialized(size_t(last));
}

namespace
{
// The level and fade of one record for a squared (perspective) or plain (orthographic) measure.
void SelectLOD(const LODGroupData& record, float measure, bool orthographic, int maximumLOD, uint8_t& mask, float& fade)
{
    mask = 0;
    fade = 0.0f;
    if (record.forceLODMask != 0)
    {
        mask = uint8_t(record.forceLODMask);
        return;
    }
    if (!orthographic && measure > record.maxDistanceSqr)
        return;
    // Starting at maximumLOD keeps the finer levels from being chosen however near the camera is;
    // only a forced mask gets round it.
    int level = maximumLOD;
    uint32_t bit = 1u << maximumLOD;
    while (level < record.lodCount)
    {
        const float limit =
            orthographic ? record.lodDistances[level] : record.lodDistances[level] * record.lodDistances[level];
        if (measure < limit)
            break;
        ++level;
        bit <<= 1;
    }
    if (level >= record.lodCount)
        return;
    const float span = record.fadeDistances[level];
    const float distance = orthographic ? measure : std::sqrt(measure);
    if (span < 0.0f)
    {
        // A percentage fade grows from 0 where the level begins to 1 where it ends: between 20 and
        // 40, a distance of 25 gives 0.25.
        const float previous = level > 0 ? record.lodDistances[level - 1] : (orthographic ? 0.0f : record.worldSize);
        mask = uint8_t(bit);
        fade = (distance - previous) / (record.lodDistances[level] - previous);
    }
    else if (span > 0.0f)
    {
        const float left = record.lodDistances[level] - distance;
        if (span > left)
        {
            // Inside the span this level and the next are both active, and the fade falls towards
            // 0 at the hand-over: a span of 6 with 1.5 left gives 0.25.
            mask = uint8_t(bit | (bit << 1));
            fade = left / span;
        }
        else
        {
            mask = uint8_t(bit);
        }
    }
    else
    {
        mask = uint8_t(bit);
    }
}
} // namespace

void LODGroupManager::CalculateLODMasks(bool orthographic, float orthographicSize, float fieldOfView,
                                        const Vector3f& position, uint8_t* masks, float* fades) const
{
    // Twice the tangent of the half angle is the view's height at distance 1, about 1.155 for 60
    // degrees. Scaling the measure by it, and dividing by the bias, lets one set of stored
    // distances serve different cameras; a bias of 2 halves the measure and so holds finer levels
    // longer.
    const float screen = orthographic ? 2.0f * orthographicSize
                                      : 2.0f * std::tan(fieldOfView / 360.0f * 2.0f * 3.14159265358979f * 0.5f);
    const float scaled = screen / m_LODBias;
    // The reserved record stands for the groups that are disabled: all their levels are active.
    masks[0] = 0xFF;
    fades[0] = 0.0f;
    for (size_t i = 1; i < m_LODGroups.size(); ++i)
    {
        const LODGroupData& record = m_LODGroups[i];
        float measure = scaled;
        if (!orthographic)
        {
            const Vector3f d = record.worldReferencePoint - position;
            measure = (d.x * d.x + d.y * d.y + d.z * d.z) * scaled * scaled;
        }
        SelectLOD(record, measure, orthographic, m_MaximumLOD, masks[i], fades[i]);
    }
}

LODGroupManager& GetLODGroupManager()
{
    if (gLODGroupManager == nullptr)
        gLODGroupManager = KAVRI_NEW(LODGroupManager, kMemRenderer)(kMemRenderer, true);
    return *gLODGroupManager;
}

LODGroupManager* GetLODGroupManagerPtr() { return gLODGroupManager; }

int GetLODGroupManagerIDCount() { return int(gManagersByID.size()); }

const LODGroupManager* GetLODGroupManagerByID(int id)
{
    return id >= 0 && size_t(id) < gManagersByID.size() ? gManagersByID[size_t(id)] : nullptr;
}

float CalculateLODFade(int groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades)
{
    if (rendererMask == 0)
        return 0.0f;
    const uint32_t active = masks[groupIndex];
    const int bits = std::popcount(active);
    const bool two = bits != 1;
    float fade;
    if ((active & rendererMask) == active)
    {
        // A renderer present in both active levels stays solid, and an empty active mask also ends
        // here.
        if (bits != 1)
            return 0.0f;
        fade = fades[groupIndex];
    }
    else
    {
        const uint32_t highest = active == 0 ? 0u : (1u << (31 - std::countl_zero(active)));
        // With two levels active the lower bit is the outgoing level, which takes the fade itself;
        // a renderer of the incoming level takes the complement, so 0.25 becomes 0.75.
        const uint32_t test = bits == 1 ? highest : highest >> 1;
        fade = (rendererMask & test) != 0 ? fades[groupIndex] : 1.0f - fades[groupIndex];
    }
    if (fade == 0.5f)
        fade = 0.499f;
    else if (fade < 0.0f)
        fade = 0.0f;
    else if (fade > 0.999f)
        fade = 0.999f;
    return two ? fade : -fade;
}
