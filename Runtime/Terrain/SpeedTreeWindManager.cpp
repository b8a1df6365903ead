/*
 * Finds or makes the wind record a tree renders with, and steps or frees the records at each
 * update. A request looks up the global map by parameter hash, then the local map by bounds and
 * hash, and marks the records it needs as used. Update reads those marks: marked records advance
 * and lose the mark, the rest go back to the pool. A returned pointer therefore holds only until
 * an Update that finds its record unmarked. m_Time, set at the end of Update, stamps both the
 * global wind sum and the tree clocks.
 */
#include "Runtime/Terrain/SpeedTreeWindManager.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include "Runtime/Foundation/Allocators/MemoryPool.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Terrain/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/WindZone.h"

namespace
{
SpeedTreeWindManager* s_WindManager = nullptr;
MemoryPool* s_WindDataPool = nullptr;

// Twenty records per bubble.
constexpr int kWindDataBubbleSize = 38240;

RegisterRuntimeInitializeAndCleanup s_WindManagerCallbacks(&SpeedTreeWindManager::StaticInitialize,
                                                           &SpeedTreeWindManager::StaticDestroy);
} // namespace

SpeedTreeWindManager* GetSpeedTreeWindManager() { return s_WindManager; }

void UpdateTreeWind()
{
    if (s_WindManager)
        s_WindManager->Update(float(GetTimeManager().GetCurTime()));
}

void SpeedTreeWindManager::StaticInitialize()
{
    // The pool comes first because the manager keeps a reference to it.
    s_WindDataPool = KAVRI_NEW(MemoryPool, kMemPoolAlloc)(true, "SpeedTreeWindManager::WindData", int(sizeof(WindData)),
                                                          kWindDataBubbleSize, kMemTerrain, 16);
    s_WindManager = KAVRI_NEW(SpeedTreeWindManager, kMemTerrain)(*s_WindDataPool);
}

void SpeedTreeWindManager::StaticDestroy()
{
    // The manager goes before the pool: its destructor hands the records still in the maps back to
    // m_Pool.
    if (s_WindManager)
    {
        KAVRI_DELETE(s_WindManager, kMemTerrain);
        s_WindManager = nullptr;
    }
    if (s_WindDataPool)
    {
        s_WindDataPool->DeallocateAll();
        KAVRI_DELETE(s_WindDataPool, kMemPoolAlloc);
        s_WindDataPool = nullptr;
    }
}

SpeedTreeWindManager::SpeedTreeWindManager(MemoryPool& pool)
    : m_Pool(pool), m_GlobalWinds(kMemTerrain), m_LocalWinds(kMemTerrain), m_GlobalWind(Vector3f::zero),
      m_GlobalWindStamp(std::numeric_limits<float>::quiet_NaN()), m_Time(0.0f)
{
}

SpeedTreeWindManager::~SpeedTreeWindManager()
{
    ReleaseAll(m_GlobalWinds);
    ReleaseAll(m_LocalWinds);
}

void SpeedTreeWindManager::ReleaseAll(WindMap& map)
{
    for (Entry& entry : map)
    {
        // Records are built with placement new in pool blocks, so the destructor has to run by
        // hand before the block goes back.
        entry.second->~WindData();
        m_Pool.Deallocate(entry.second);
    }
    map.clear();
}

uint32_t SpeedTreeWindManager::LocalKey(const AABB& bounds, uint32_t paramsHash)
{
    const float box[6] = {bounds.m_Center.x, bounds.m_Center.y, bounds.m_Center.z,
                          bounds.m_Extent.x, bounds.m_Extent.y, bounds.m_Extent.z};
    uint32_t crc = CRC32Update(kCRC32Start, box, sizeof(box));
    crc = CRC32Update(crc, &paramsHash, sizeof(paramsHash));
    return CRC32Finish(crc);
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::Find(WindMap& map, uint32_t key)
{
    // The binary search relies on the map being sorted. lower_bound gives the first key not below
    // the wanted one, so equality still has to be tested.
    Entry* found = std::lower_bound(map.begin(), map.end(), key,
                                    [](const Entry& entry, uint32_t wanted) { return entry.first < wanted; });
    return found != map.end() && found->first == key ? found->second : nullptr;
}

void SpeedTreeWindManager::Insert(WindMap& map, uint32_t key, WindData* record)
{
    // Does not look for an existing key: GetWindData inserts only after Find returned null, which
    // keeps keys unique. Entries may move, but the records they point to stay where they are.
    Entry* at = std::lower_bound(map.begin(), map.end(), key,
                                 [](const Entry& entry, uint32_t wanted) { return entry.first < wanted; });
    map.insert(at, Entry(key, record));
}

const Vector3f& SpeedTreeWindManager::GlobalWind()
{
    // The NaN start value compares equal to nothing, so the first call sums the zones even though
    // m_Time is still 0.
    if (!(m_GlobalWindStamp == m_Time))
    {
        m_GlobalWind = ComputeWindFromZones(AABB::zero, kWindZoneDirectional);
        m_GlobalWindStamp = m_Time;
    }
    return m_GlobalWind;
}

Vector4f SpeedTreeWindManager::WindInput(const SpeedTreeWind& wind, const Vector3f& v)
{
    const float strength = Magnitude(v);
    // Calm wind has no direction to normalise, so the record keeps its target direction at
    // strength 0. Otherwise (3, 0, 4) becomes direction (0.6, 0, 0.8) with strength 5.
    if (std::fabs(strength) <= 1e-6f)
        return Vector4f(wind.GetTargetDirection(), 0.0f);
    return Vector4f(v / strength, strength);
}

// A settled local record that blows like the global wind adds nothing: the tree may share the
// global record. The record's direction is a unit vector, so it is compared with the global
// wind's direction (not the unnormalised sum).
bool SpeedTreeWindManager::MatchesGlobalWind(const SpeedTreeWind& wind, const Vector3f& globalWind)
{
    const float strength = Magnitude(globalWind);
    const Vector3f direction = strength > 0.0f ? globalWind / strength : Vector3f::zero;
    // The first limit applies to a squared length: 1e-10 lets the directions differ by 1e-5.
    return SqrMagnitude(wind.GetTargetDirection() - direction) <= 1e-10f &&
           std::fabs(wind.GetCurrentStrength() - strength) <= 1e-6f;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::CreateWindData(const AABB& bounds, const WindData* source,
                                                                     const SpeedTreeWindParams& params,
                                                                     const Vector3f& wind)
{
    void* block = m_Pool.Allocate();
    if (!block)
        return nullptr;
    WindData* record = new (block) WindData{bounds, SpeedTreeWind(), false};
    // Copying the global record lets a tree change over without restarting its motion. The
    // parameters come with the copy, as both records serve the same hash.
    if (source)
        record->wind = source->wind;
    else
    {
        record->wind.SetParams(params);
        record->wind.Advance(double(m_Time));
    }
    record->wind.SetStrengthAndDirection(WindInput(record->wind, wind));
    record->used = true;
    return record;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::GetWindData(const AABB& bounds, SpeedTreeWindAsset& asset)
{
    const Vector3f global = GlobalWind();
    const uint32_t hash = asset.GetParamsHash();

    WindData* globalRecord = Find(m_GlobalWinds, hash);
    // Exactly zero wind starts no global record, but an existing one is still considered below, so
    // it can ease out.
    if (!globalRecord && !(global.x == 0.0f && global.y == 0.0f && global.z == 0.0f))
    {
        globalRecord = CreateWindData(AABB::zero, nullptr, asset.GetParams(), global);
        if (globalRecord)
            Insert(m_GlobalWinds, hash, globalRecord);
    }
    WindData* globalCandidate = nullptr;
    if (globalRecord && (globalRecord->wind.GetCurrentStrength() > 0.0f || globalRecord->wind.IsTransitioning()))
    {
        globalCandidate = globalRecord;
        // Marked even if the tree ends up with a local record, so the global one stays alive for
        // the change back.
        globalCandidate->used = true;
    }

    const Vector3f local = ComputeWindFromZones(bounds, kWindZoneSpherical);
    const uint32_t key = LocalKey(bounds, hash);
    WindData* localRecord = Find(m_LocalWinds, key);
    if (!localRecord)
    {
        if (local.x == 0.0f && local.y == 0.0f && local.z == 0.0f)
            return globalCandidate;
        localRecord = CreateWindData(bounds, globalCandidate, asset.GetParams(), local + global);
        if (!localRecord)
            return globalCandidate;
        Insert(m_LocalWinds, key, localRecord);
    }
    // A local record that is still easing is used even when its target already equals the global
    // wind; changing over now could make the tree jump.
    if (localRecord->wind.IsTransitioning())
    {
        localRecord->used = true;
        return localRecord;
    }
    // Returning without a mark lets the next Update release the local record, unless another
    // request has marked it since the last one.
    if (MatchesGlobalWind(localRecord->wind, global))
        return globalCandidate;
    localRecord->used = true;
    return localRecord;
}

SpeedTreeWindManager::WindData* SpeedTreeWindManager::GetWindDataForTree(TreeWindTimes& times, const AABB& bounds,
                                                                         SpeedTreeWindAsset& asset)
{
    WindData* record = GetWindData(bounds, asset);
    if (!record)
    {
        times.Reset();
        return nullptr;
    }
    // A tree may ask several times at one manager time; only the first request may add the
    // oscillator step, or its motion would run too fast.
    if (times.lastUpdate != m_Time)
    {
        times.lastUpdate = m_Time;
        record->wind.AccumulateOscillatorTimes(times.times);
    }
    return record;
}

void SpeedTreeWindManager::Update(float time)
{
    const Vector3f global = GlobalWind();
    const auto step = [this, time](WindMap& map, auto windFor) {
        // Survivors are packed towards the front in their old order, so the map stays sorted: used
        // A, unused B, used C becomes A, C and the size drops from 3 to 2. kept never passes the
        // entry being read.
        Entry* kept = map.begin();
        for (Entry& entry : map)
        {
            WindData* record = entry.second;
            if (!record->used)
            {
                record->~WindData();
                m_Pool.Deallocate(record);
                continue;
            }
            record->wind.SetStrengthAndDirection(WindInput(record->wind, windFor(*record)));
            record->wind.Advance(double(time));
            record->used = false;
            *kept++ = entry;
        }
        map.resize(size_t(kept - map.begin()));
    };
    step(m_GlobalWinds, [&global](const WindData&) { return global; });
    step(m_LocalWinds, [&global](const WindData& record) {
        return ComputeWindFromZones(record.bounds, kWindZoneSpherical) + global;
    });
    // Set last, so the global wind used above is the sum stamped with the previous time. A changed
    // time makes the next request sum the zones again.
    m_Time = time;
}
