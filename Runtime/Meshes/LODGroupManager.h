#pragma once
// The records of level-of-detail groups that the cameras evaluate: one compact record per group
// (its world reference point, the distance at which each level hands over to the next, the fade
// spans, a forced level), and per camera a mask of the active levels and a fade factor per
// record. Renderers carry their group's record index and their own level mask in their scene
// nodes; culling keeps a renderer when its mask meets its group's active mask.
//
// There is one global manager for the LOD group components (GetLODGroupManager); terrain makes
// further ones. A manager's ID indexes the cameras' per-manager arrays: the global one has 0,
// the others the lowest ID free when they are made (freed with them). Record 0 is reserved and
// never evaluated.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector3.h"

// One level as the records read it.
struct LODLevelSettings
{
    float screenRelativeHeight = 0.0f;
    int fadeMode = 0; // 0 none, 1 percentage, 2 cross-fade
    float fadeTransitionWidth = 0.0f;
};

// The group that owns a record: told when its record moves (another group was removed).
class LODGroupRecordOwner
{
public:
    virtual void SetLODGroupIndex(int index) = 0;

protected:
    ~LODGroupRecordOwner() = default;
};

enum
{
    kMaximumLODLevels = 8
};

struct LODGroupData
{
    Vector3f worldReferencePoint;
    float maxDistanceSqr = 0.0f;
    int lodCount = 0;
    float lodDistances[kMaximumLODLevels] = {};
    float fadeDistances[kMaximumLODLevels] = {}; // > 0 cross-fade span, -1 percentage, 0 none
    float worldSize = 0.0f;                      // the group's size, for a percentage fade of level 0
    LODGroupRecordOwner* owner = nullptr;
    uint32_t forceLODMask = 0;
};

class LODGroupManager
{
public:
    // global: the manager of the LOD group components (ID 0); only GetLODGroupManager makes it.
    explicit LODGroupManager(MemLabelId label, bool global = false);
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // The new record's index (1 or more).
    int AddLODGroup(LODGroupRecordOwner* owner, const Vector3f& worldPoint, float worldSize,
                    const LODLevelSettings* levels, int levelCount);
    void UpdateLODGroup(int index, LODGroupRecordOwner* owner, const Vector3f& worldPoint, float worldSize,
                        const LODLevelSettings* levels, int levelCount);
    void SetWorldReferencePoint(int index, const Vector3f& worldPoint)
    {
        m_LODGroups[size_t(index)].worldReferencePoint = worldPoint;
    }
    // The last record moves into the gap; its owner is told its new index.
    void RemoveLODGroup(int index);
    void ClearAllLODGroups() { m_LODGroups.resize_uninitialized(1); }
    void SetForceLODMask(int index, uint32_t mask) { m_LODGroups[size_t(index)].forceLODMask = mask; }

    int GetLODGroupCount() const { return int(m_LODGroups.size()); }
    const LODGroupData& GetLODGroupData(int index) const { return m_LODGroups[size_t(index)]; }
    int GetManagerID() const { return m_ManagerID; }
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int level) { m_MaximumLOD = level; }

    // One mask byte and one fade per record (the reserved record 0, under which disabled groups
    // claim their renderers, gets every level active and no fade) for a camera at position,
    // with its field of view in degrees (perspective) or orthographic size.
    void CalculateLODMasks(bool orthographic, float orthographicSize, float fieldOfView, const Vector3f& position,
                           uint8_t* masks, float* fades) const;

private:
    dynamic_array<LODGroupData> m_LODGroups;
    int m_ManagerID;
    float m_LODBias = 1.0f;
    int m_MaximumLOD = 0;
};

// The global manager (made on first use, released at shut-down).
LODGroupManager& GetLODGroupManager();
LODGroupManager* GetLODGroupManagerPtr();
// One more than the highest manager ID in use: the cameras size their per-manager arrays by it.
int GetLODGroupManagerIDCount();
// The manager with that ID, or null (none made, or gone).
const LODGroupManager* GetLODGroupManagerByID(int id);

// A renderer's fade from its group's active mask and fade: positive for a cross-fade between two
// active levels, negative for a percentage fade, 0 when there is nothing to fade; never 0.5.
float CalculateLODFade(int groupIndex, uint32_t rendererMask, const uint8_t* masks, const float* fades);
