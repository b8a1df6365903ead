#pragma once
// The owner of every running tree wind simulation. A tree that renders with a wind asset asks
// for the record that fits its parameter block and its place: trees with identical blocks under
// directional wind alone share one global record (keyed by the block's hash); a tree a spherical
// zone reaches gets a local record keyed by its bounds and the hash, started as a copy of the
// global one. Every record a tree asked for during a frame is advanced once by the next update;
// a record nobody asked for is released by it. Main thread only.
//
// Invariants: both maps are sorted by key with unique keys; a record is in exactly one map; the
// global wind is summed at most once per manager time; a tree's clocks move at most once per
// manager time.
#include <cstdint>
#include <utility>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Terrain/SpeedTreeWind.h"

class MemoryPool;
class SpeedTreeWindAsset;

class SpeedTreeWindManager
{
public:
    // One pool block per record.
    struct WindData
    {
        AABB bounds; // the box the record was made for; the zero box for global records
        SpeedTreeWind wind;
        bool used; // handed to a tree since the last update
    };

    // Records come from the given pool, which must outlive the manager.
    explicit SpeedTreeWindManager(MemoryPool& pool);
    ~SpeedTreeWindManager();
    SpeedTreeWindManager(const SpeedTreeWindManager&) = delete;
    SpeedTreeWindManager& operator=(const SpeedTreeWindManager&) = delete;

    // The start-up and clean-up of the singleton and its pool (entered with the start-up and
    // clean-up registry).
    static void StaticInitialize();
    static void StaticDestroy();

    // The per-frame step at the manager time t: every record handed out since the last update
    // takes its new wind and advances; the others are released.
    void Update(float time);
    // The record a tree with these world bounds and this asset renders with this frame, or null
    // when no wind reaches it.
    WindData* GetWindData(const AABB& bounds, SpeedTreeWindAsset& asset);
    // GetWindData, bringing the tree's own clocks forward by the record's last step (at most
    // once per manager time); a tree without a record gets its clocks reset.
    WindData* GetWindDataForTree(TreeWindTimes& times, const AABB& bounds, SpeedTreeWindAsset& asset);

    float GetTime() const { return m_Time; }
    size_t GetGlobalRecordCount() const { return m_GlobalWinds.size(); }
    size_t GetLocalRecordCount() const { return m_LocalWinds.size(); }

    // The key of a local record: CRC-32 of the bounds (centre, extents as little-endian floats)
    // followed by the parameter hash.
    static uint32_t LocalKey(const AABB& bounds, uint32_t paramsHash);

private:
    typedef std::pair<uint32_t, WindData*> Entry;
    typedef dynamic_array<Entry> WindMap;

    static WindData* Find(WindMap& map, uint32_t key);
    static void Insert(WindMap& map, uint32_t key, WindData* record);
    WindData* CreateWindData(const AABB& bounds, const WindData* source, const SpeedTreeWindParams& params,
                             const Vector3f& wind);
    void ReleaseAll(WindMap& map);
    const Vector3f& GlobalWind();
    static Vector4f WindInput(const SpeedTreeWind& wind, const Vector3f& v);
    static bool MatchesGlobalWind(const SpeedTreeWind& wind, const Vector3f& globalWind);

    MemoryPool& m_Pool;
    WindMap m_GlobalWinds; // by parameter hash
    WindMap m_LocalWinds;  // by LocalKey
    Vector3f m_GlobalWind;
    float m_GlobalWindStamp; // the time the global wind was summed for; NaN before the first sum
    float m_Time;
};

// The singleton, or null before start-up and after shutdown.
SpeedTreeWindManager* GetSpeedTreeWindManager();

// The frame's tree wind step: the manager's update at the time manager's current time (nothing
// without a manager). The player puts it in the frame's wind slot.
void UpdateTreeWind();
