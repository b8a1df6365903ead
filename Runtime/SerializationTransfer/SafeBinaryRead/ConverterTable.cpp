/*
 * Holds the converter table and the global field-name table in one object, created on first need
 * and published through an atomic pointer. Each access goes through GetTables, which builds the
 * object if start-up has not done so yet. Creation fills in the built-in name changes before
 * publishing, and clean-up takes the pointer away before freeing. Changes to the converters, and
 * creation or clean-up, bump the generation so that recorded read plans are dropped.
 */
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include "Runtime/Foundation/Containers/stl_allocator.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ReadPlan.h"

namespace
{
// Orders by stored name, then by expected name, on the text and not the address, so equal literals
// at different addresses find the same entry. For example ("int", "bool") comes before ("int",
// "float"), and both come before ("short", "bool").
struct ConverterKeyLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int stored = strcmp(a.first, b.first);
        return stored != 0 ? stored < 0 : strcmp(a.second, b.second) < 0;
    }
};

// Keys are the converters' own type-name literals.
typedef std::map<
    std::pair<const char*, const char*>, ConversionFunction*, ConverterKeyLess,
    stl_allocator<std::pair<const std::pair<const char*, const char*>, ConversionFunction*>, kMemSerializationId>>
    ConverterMap;

struct SafeBinaryReadTables
{
    // False means old names are kept as pointers and never freed, which suits string literals.
    // Names registered later must also outlive the table.
    SafeBinaryReadTables() : nameConversions(false) {}
    ConverterMap converters;
    AllowNameConversions nameConversions;
};

std::atomic<SafeBinaryReadTables*> s_Tables{nullptr};
std::mutex s_TablesMutex; // taken while the tables are created or freed

SafeBinaryReadTables& GetTables()
{
    SafeBinaryReadTables* tables = s_Tables.load(std::memory_order_acquire);
    // Several threads may see null at once and all call the initialiser; the first to get the lock
    // builds the tables and the others return early.
    if (tables == nullptr)
    {
        InitializeSafeBinaryReadTables();
        tables = s_Tables.load(std::memory_order_acquire);
    }
    return *tables;
}

RegisterRuntimeInitializeAndCleanup s_TablesRegistration(InitializeSafeBinaryReadTables, CleanupSafeBinaryReadTables,
                                                         0);

// Field-name changes of the engine's classes: (type name, old name, new name).
const char* const kBuiltinNameChanges[][3] = {
    {"Camera", "is ortho graphic", "orthographic"},
    {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
    {"Projector", "m_IsOrthoGraphic", "m_Orthographic"},
    {"Projector", "m_OrthoGraphicSize", "m_OrthographicSize"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
    {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
    {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"LineRenderer", "m_WorldSpace", "m_UseWorldSpace"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier"},
    {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
    {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
    {"PhysicMaterial", "bouncyness", "bounciness"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"PolygonCollider2D", "m_Poly", "m_Points"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
    {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
    {"AnimationClip", "m_UseCompression", "m_Compressed"},
    {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"StateConstant", "m_ID", "m_PathID"},
    {"TerrainCollider", "m_CreateTreeColliders", "m_EnableTreeColliders"},
};
} // namespace

void InitializeSafeBinaryReadTables()
{
    std::lock_guard<std::mutex> lock(s_TablesMutex);
    // Relaxed is enough here because the pointer is only changed under this same mutex.
    if (s_Tables.load(std::memory_order_relaxed) != nullptr)
        return;
    // Filled through the local pointer. Going through GetAllowNameConversions would find the
    // pointer still null, call this function again and try to lock a mutex this thread already
    // holds. The row for "Light" ends up as the key ("Light", "m_BounceIntensity") with
    // "m_IndirectIntensity" in its set.
    SafeBinaryReadTables* tables = KAVRI_NEW(SafeBinaryReadTables, kMemSerialization)();
    // The classes of other subsystems are not all built, so their field-name changes are
    // entered here, by type name, rather than by each class when it registers.
    for (const auto& change : kBuiltinNameChanges)
        tables->nameConversions.Add(change[0], change[1], change[2]);
    // Published last, with release order, so a thread that loads the pointer with acquire sees the
    // filled tables.
    s_Tables.store(tables, std::memory_order_release);
    BumpSafeBinaryReadTablesGeneration();
}

void CleanupSafeBinaryReadTables()
{
    std::lock_guard<std::mutex> lock(s_TablesMutex);
    // Once the pointer is null, a later access builds new tables, which hold the built-in name
    // changes but no converters.
    SafeBinaryReadTables* tables = s_Tables.exchange(nullptr, std::memory_order_acq_rel);
    KAVRI_DELETE(tables, kMemSerialization);
    BumpSafeBinaryReadTablesGeneration();
}

void RegisterConverter(const char* storedType, const char* expectedType, ConversionFunction* converter)
{
    // Assignment replaces the converter of an existing pair, but the map keeps the key pointers of
    // the first registration, so those strings must stay valid while the entry exists.
    GetTables().converters[std::make_pair(storedType, expectedType)] = converter;
    BumpSafeBinaryReadTablesGeneration();
}

ConversionFunction* FindConverter(const char* storedType, const char* expectedType)
{
    const ConverterMap& converters = GetTables().converters;
    // The pair has a direction: a converter registered for ("int", "float") is not found for
    // ("float", "int").
    ConverterMap::const_iterator found = converters.find(std::make_pair(storedType, expectedType));
    return found != converters.end() ? found->second : nullptr;
}

void CleanupConverterTable()
{
    // Only the converters go; the tables object and the field-name changes stay, and new
    // converters can be registered afterwards.
    GetTables().converters.clear();
    BumpSafeBinaryReadTablesGeneration();
}

size_t GetConverterCount() { return GetTables().converters.size(); }

// The reference points into the tables object, so it must not be used after
// CleanupSafeBinaryReadTables.
AllowNameConversions& GetAllowNameConversions() { return GetTables().nameConversions; }
