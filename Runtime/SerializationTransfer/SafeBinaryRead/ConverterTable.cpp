#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ReadPlan.h"

namespace
{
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
    SafeBinaryReadTables() : nameConversions(false) {}
    ConverterMap converters;
    AllowNameConversions nameConversions;
};

std::atomic<SafeBinaryReadTables*> s_Tables{nullptr};
std::mutex s_TablesMutex; // taken while the tables are created or freed

SafeBinaryReadTables& GetTables()
{
    SafeBinaryReadTables* tables = s_Tables.load(std::memory_order_acquire);
    if (tables == nullptr)
    {
        InitializeSafeBinaryReadTables();
        tables = s_Tables.load(std::memory_order_acquire);
    }
    return *tables;
}

RegisterRuntimeInitializeAndCleanup s_TablesRegistration(InitializeSafeBinaryReadTables, CleanupSafeBinaryReadTables,
                                                         0);

// Reads the stored value as Stored and stores it as Expected: a bool is true for any non-zero
// value; integers keep their bits, lose their high bits or widen by Stored's signedness.
template<class Stored, class Expected> bool ConvertValue(void* data, SafeBinaryRead& transfer)
{
    Stored stored;
    transfer.ReadStoredValue(stored);
    Expected value;
    if constexpr (std::is_same_v<Expected, bool>)
        value = stored != 0;
    else
        value = static_cast<Expected>(stored);
    memcpy(data, &value, sizeof(value));
    return true;
}

// The stored integer types with the C++ type they are read as ("bool" as its byte).
template<class Stored> void RegisterFromStored(const char* storedType)
{
    RegisterConverter(storedType, "UInt64", &ConvertValue<Stored, uint64_t>);
    RegisterConverter(storedType, "SInt64", &ConvertValue<Stored, int64_t>);
    RegisterConverter(storedType, "int", &ConvertValue<Stored, int32_t>);
    RegisterConverter(storedType, "unsigned int", &ConvertValue<Stored, uint32_t>);
    RegisterConverter(storedType, "UInt16", &ConvertValue<Stored, uint16_t>);
    RegisterConverter(storedType, "SInt16", &ConvertValue<Stored, int16_t>);
    RegisterConverter(storedType, "UInt8", &ConvertValue<Stored, uint8_t>);
    RegisterConverter(storedType, "SInt8", &ConvertValue<Stored, int8_t>);
    RegisterConverter(storedType, "bool", &ConvertValue<Stored, bool>);
}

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
    if (s_Tables.load(std::memory_order_relaxed) != nullptr)
        return;
    SafeBinaryReadTables* tables = KAVRI_NEW(SafeBinaryReadTables, kMemSerialization)();
    // The classes of other subsystems are not all built, so their field-name changes are
    // entered here, by type name, rather than by each class when it registers.
    for (const auto& change : kBuiltinNameChanges)
        tables->nameConversions.Add(change[0], change[1], change[2]);
    s_Tables.store(tables, std::memory_order_release);
    BumpSafeBinaryReadTablesGeneration();
}

void CleanupSafeBinaryReadTables()
{
    std::lock_guard<std::mutex> lock(s_TablesMutex);
    SafeBinaryReadTables* tables = s_Tables.exchange(nullptr, std::memory_order_acq_rel);
    KAVRI_DELETE(tables, kMemSerialization);
    BumpSafeBinaryReadTablesGeneration();
}

void RegisterConverter(const char* storedType, const char* expectedType, ConversionFunction* converter)
{
    GetTables().converters[std::make_pair(storedType, expectedType)] = converter;
    BumpSafeBinaryReadTablesGeneration();
}

ConversionFunction* FindConverter(const char* storedType, const char* expectedType)
{
    const ConverterMap& converters = GetTables().converters;
    ConverterMap::const_iterator found = converters.find(std::make_pair(storedType, expectedType));
    return found != converters.end() ? found->second : nullptr;
}

void CleanupConverterTable()
{
    GetTables().converters.clear();
    BumpSafeBinaryReadTablesGeneration();
}

void RegisterStandardConverters()
{
    RegisterFromStored<uint64_t>("UInt64");
    RegisterFromStored<int32_t>("int");
    RegisterFromStored<uint32_t>("unsigned int");
    RegisterFromStored<uint16_t>("UInt16");
    RegisterFromStored<int16_t>("SInt16");
    RegisterFromStored<uint8_t>("UInt8");
    RegisterFromStored<int8_t>("SInt8");
    RegisterFromStored<uint8_t>("bool");
    RegisterConverter("float", "double", &ConvertValue<float, double>);
    RegisterConverter("double", "float", &ConvertValue<double, float>);
    RegisterConverter("int", "float", &ConvertValue<int32_t, float>);
}

size_t GetConverterCount() { return GetTables().converters.size(); }

AllowNameConversions& GetAllowNameConversions() { return GetTables().nameConversions; }
