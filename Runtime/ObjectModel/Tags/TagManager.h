#pragma once
// TagManager (class 78): the global game manager that names tags, layers and sorting layers and
// translates between names and numbers.
//
// Tags: built-in numbers 0 "Untagged", 1 "Respawn", 2 "Finish", 3 "EditorOnly", 5 "MainCamera",
// 6 "Player", 7 "GameController"; the project's own tags are numbered from 20000 upwards in the
// order of the stored tag list. Layers: 32 names (empty for a layer without one); the built-in
// layers 0 to 7 never come from a file. Sorting layers: an ordered list of (name, unique ID); the
// entry with unique ID 0 is the default layer, and a layer's drawing order value is its position
// relative to the default one.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"

// The built-in tags.
enum BuiltinTag
{
    kUntagged = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    kFirstUserTag = 20000,
    kLastUserTag = 30000
};

enum
{
    kNumLayers = 32,
    kFirstUserLayer = 8
};

struct SortingLayerEntry
{
    KavriStr name;
    uint32_t uniqueID;

    SortingLayerEntry() : uniqueID(0) {}
    SortingLayerEntry(const char* layerName, uint32_t id) : name(layerName), uniqueID(id) {}

    DECLARE_SERIALIZE_NO_PPTR(SortingLayerEntry)
};

class TagManager : public GlobalGameManager
{
    REGISTER_CLASS(TagManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(TagManager)

public:
    typedef std::map<KavriStr, uint32_t> StringToTagMap;
    typedef std::map<uint32_t, KavriStr> TagToStringMap;
    typedef std::map<KavriStr, int> StringToLayerMap;

    // Every name empty: 32 empty layer names, no tags, no sorting layers, default index 0.
    TagManager(MemLabelId label, ObjectCreationMode mode);

    // Reset and AwakeFromLoad do nothing: a tag manager made from code knows no names.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // --- Tags ---
    // The tag number, or -1 when the name is not registered.
    int StringToTag(const KavriStr& name) const;
    // The name, or an empty string.
    KavriStr TagToString(uint32_t tag) const;
    // Enters the pair; a name or number that is already registered keeps its first entry (logged).
    void RegisterTag(uint32_t tag, const KavriStr& name);

    // --- Layers ---
    // The layer index, or -1.
    int StringToLayer(const KavriStr& name) const;
    // The name of layers 0 to 31; any other index logs "Layer index out of bounds" and gives "".
    KavriStr LayerToString(int layer) const;
    // Enters a layer name; duplicates keep their first entry (logged).
    void RegisterLayer(int layer, const KavriStr& name);

    // --- Sorting layers ---
    // The unique ID of the first entry with exactly that name; 0 for an empty or unknown name.
    uint32_t GetSortingLayerUniqueIDFromName(const KavriStr& name) const;
    // "Default" for 0, the entry's name, or "<unknown layer>".
    KavriStr GetSortingLayerNameFromUniqueID(uint32_t uniqueID) const;
    // The entry's position minus the default layer's; 0 for ID 0 and for unknown IDs.
    int GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    bool IsSortingLayerUniqueIDValid(uint32_t uniqueID) const;
    int GetSortingLayerCount() const { return static_cast<int>(m_SortingLayers.size()); }
    const SortingLayerEntry& GetSortingLayer(int index) const { return m_SortingLayers[index]; }
    int GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayerIndex; }

    // --- Set-up ---
    // Clears everything, then enters the built-in tags, layers and the default sorting layer.
    void RegisterDefaultTagsAndLayers();
    // Adds {"Default", 0} at the front when no entry has unique ID 0.
    void EnsureDefaultSortingLayer();

private:
    // The numbered tags in 20000 ... 30000, in tag order (what the writer stores).
    void CollectUserTags(std::vector<KavriStr>& tags) const;
    void RegisterUserTags(const std::vector<KavriStr>& tags);
    void UpdateDefaultSortingLayerIndex();

    StringToTagMap m_StringToTag;
    TagToStringMap m_TagToString;
    StringToLayerMap m_StringToLayer;
    KavriStr m_LayerNames[kNumLayers];
    std::vector<SortingLayerEntry> m_SortingLayers;
    int m_DefaultSortingLayerIndex; // position of the entry with unique ID 0
};

// The tag manager of the manager context, or null while there is none.
TagManager* GetTagManagerPtr();
// The tag manager of the manager context (must exist).
TagManager& GetTagManager();
