/*
 * Keeps the numbering of tags, layers and sorting layers and translates between numbers and names.
 * Tags and layers are filled through the Register functions, where a name already taken keeps its
 * first number. Loading resets everything to the built-in set, adds the user entries from the
 * stream, then makes sure that a sorting layer with unique ID 0 exists and records its index.
 * Sorting values are computed from that index, so it must be refreshed whenever the list changes.
 */
#include "Runtime/ObjectModel/Tags/TagManager.h"
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"

namespace
{
const char* const kDefaultSortingLayerName = "Default";
}

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_DefaultSortingLayerIndex(0) {}

int TagManager::StringToTag(const KavriStr& name) const
{
    StringToTagMap::const_iterator found = m_StringToTag.find(name);
    // An unregistered name gives -1, so callers must test the result before using it as a tag.
    return found != m_StringToTag.end() ? static_cast<int>(found->second) : -1;
}

KavriStr TagManager::TagToString(uint32_t tag) const
{
    TagToStringMap::const_iterator found = m_TagToString.find(tag);
    // An unknown number gives an empty string without a log entry, unlike LayerToString, which
    // reports an index outside its range.
    return found != m_TagToString.end() ? found->second : KavriStr();
}

void TagManager::RegisterTag(uint32_t tag, const KavriStr& name)
{
    // The two maps are filled independently. Registering "A" as 5 and then as 6 leaves the name at
    // 5, yet both 5 and 6 translate to "A". Repeated empty names are not logged.
    if (!m_StringToTag.insert(StringToTagMap::value_type(name, tag)).second && !name.empty())
        DebugStringToFile("Default GameObject Tag: " + name + " already registered", 0, __FILE__, __LINE__, kLog,
                          GetInstanceID());
    if (!m_TagToString.insert(TagToStringMap::value_type(tag, name)).second)
        DebugStringToFile("Default GameObject Tag for name: " + name + " already registered", 0, __FILE__, __LINE__,
                          kLog, GetInstanceID());
}

int TagManager::StringToLayer(const KavriStr& name) const
{
    StringToLayerMap::const_iterator found = m_StringToLayer.find(name);
    return found != m_StringToLayer.end() ? found->second : -1;
}

KavriStr TagManager::LayerToString(int layer) const
{
    if (layer < 0 || layer >= kNumLayers)
    {
        ErrorString("Layer index out of bounds");
        return KavriStr();
    }
    return m_LayerNames[layer];
}

void TagManager::RegisterLayer(int layer, const KavriStr& name)
{
    // Checked before either lookup is touched, so a bad index leaves no entry in the name map and
    // never reaches the fixed array.
    if (layer < 0 || layer >= kNumLayers)
    {
        ErrorString("Layer index out of bounds");
        return;
    }
    if (!m_StringToLayer.insert(StringToLayerMap::value_type(name, layer)).second && !name.empty())
        DebugStringToFile("Default GameObject BitMask: " + name + " already registered", 0, __FILE__, __LINE__, kLog,
                          GetInstanceID());
    // An empty slot counts as free, so a layer registered without a name can be named later, while
    // a named one keeps its first name.
    if (m_LayerNames[layer].empty())
        m_LayerNames[layer] = name;
    else
        DebugStringToFile("Default GameObject BitMask for name: " + name + " already registered", 0, __FILE__, __LINE__,
                          kLog, GetInstanceID());
}

uint32_t TagManager::GetSortingLayerUniqueIDFromName(const KavriStr& name) const
{
    if (name.empty())
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.name == name)
            return entry.uniqueID;
    }
    // An unknown name gives the default layer's ID, so the result alone cannot tell the two apart.
    return 0;
}

KavriStr TagManager::GetSortingLayerNameFromUniqueID(uint32_t uniqueID) const
{
    // Answered before the search, so the name stored in the default layer's own entry is not
    // consulted.
    if (uniqueID == 0)
        return kDefaultSortingLayerName;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == uniqueID)
            return entry.name;
    }
    return "<unknown layer>";
}

int TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    // The value is the distance from the default layer, negative for layers listed before it. With
    // the default at index 2, the entry at index 0 gives -2 and the one at index 3 gives 1.
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return static_cast<int>(i) - m_DefaultSortingLayerIndex;
    }
    // Unknown IDs sort together with the default layer; IsSortingLayerUniqueIDValid tells them
    // apart.
    return 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == uniqueID)
            return true;
    }
    return false;
}

void TagManager::RegisterDefaultTagsAndLayers()
{
    // Clearing comes first because the Register functions keep what is already there; without it a
    // second load would hold on to old names and log clashes.
    m_StringToTag.clear();
    m_TagToString.clear();
    m_StringToLayer.clear();
    for (KavriStr& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();

    m_SortingLayers.push_back(SortingLayerEntry(kDefaultSortingLayerName, 0));
    m_DefaultSortingLayerIndex = 0;

    RegisterTag(kUntagged, "Untagged");
    RegisterTag(kRespawnTag, "Respawn");
    RegisterTag(kFinishTag, "Finish");
    RegisterTag(kEditorOnlyTag, "EditorOnly");
    RegisterTag(kMainCameraTag, "MainCamera");
    RegisterTag(kGameControllerTag, "GameController");
    RegisterTag(kPlayerTag, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    // Layer 3 is left unnamed by this reset, so LayerToString gives an empty string for it.
    RegisterLayer(4, "Water");
    RegisterLayer(5, "UI");
}

void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
    {
        if (entry.uniqueID == 0)
            return;
    }
    // Inserting at the front moves the stored layers up by one. Two layers stored without a
    // default thus end at indices 1 and 2, and those are also their sorting values.
    m_SortingLayers.insert(m_SortingLayers.begin(), SortingLayerEntry(kDefaultSortingLayerName, 0));
    m_DefaultSortingLayerIndex = 0;
}

void TagManager::UpdateDefaultSortingLayerIndex()
{
    m_DefaultSortingLayerIndex = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
    {
        // The first entry with ID 0 decides if there are several.
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayerIndex = static_cast<int>(i);
            return;
        }
    }
}

void TagManager::CollectUserTags(std::vector<KavriStr>& tags) const
{
    // The map is ordered by number, so the walk starts at the first user tag and leaves at the end
    // of the range. Numbers themselves are not returned, so gaps between user tags close up when
    // the list is registered again.
    for (TagToStringMap::const_iterator it = m_TagToString.lower_bound(kFirstUserTag);
         it != m_TagToString.end() && it->first <= kLastUserTag; ++it)
        tags.push_back(it->second);
}

void TagManager::RegisterUserTags(const std::vector<KavriStr>& tags)
{
    // Empty names take no number.
    uint32_t tag = kFirstUserTag;
    for (const KavriStr& name : tags)
    {
        // From "A", "", "B", the first gets kFirstUserTag and "B" the number after it. A duplicate
        // name still uses up a number, since the counter advances before RegisterTag finds the
        // clash.
        if (!name.empty())
            RegisterTag(tag++, name);
    }
}

template<class TransferFunction> void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(uniqueID, "uniqueID");
}
INSTANTIATE_TEMPLATE_TRANSFER(SortingLayerEntry)

template<class TransferFunction> void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    if (!transfer.IsReading())
    {
        std::vector<KavriStr> tags;
        CollectUserTags(tags);
        transfer.Transfer(tags, "tags", kMetaStoredHint);
        // The whole array is written, built-in names included, so that list positions equal layer
        // numbers; reading takes names only from kFirstUserLayer on.
        std::vector<KavriStr> layers(m_LayerNames, m_LayerNames + kNumLayers);
        transfer.Transfer(layers, "layers", kMetaStoredHint);
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        return;
    }

    // The safe reader acts only on the fields it really found; the streamed readers read all.
    RegisterDefaultTagsAndLayers();

    std::vector<KavriStr> tags;
    transfer.Transfer(tags, "tags", kMetaStoredHint);
    if (transfer.DidReadLastProperty() || !transfer.IsReadingBackwardsCompatible())
        RegisterUserTags(tags);

    if (transfer.IsVersionSmallerOrEqual(1))
    {
        // The older layout has one field per layer. Built-in fields are read too, though their
        // names are dropped, so that a reader going through the data in order stays in step.
        for (int layer = 0; layer < kNumLayers; ++layer)
        {
            char fieldName[32];
            if (layer < kFirstUserLayer)
                std::snprintf(fieldName, sizeof(fieldName), "Builtin Layer %d", layer);
            else
                std::snprintf(fieldName, sizeof(fieldName), "User Layer %d", layer);
            KavriStr name;
            transfer.Transfer(name, fieldName);
            if (layer >= kFirstUserLayer && transfer.DidReadLastProperty())
                RegisterLayer(layer, name);
        }
    }
    else
    {
        std::vector<KavriStr> layers;
        transfer.Transfer(layers, "layers", kMetaStoredHint);
        if (transfer.DidReadLastProperty() || !transfer.IsReadingBackwardsCompatible())
        {
            // A list shorter than 32 names leaves the missing user layers unnamed; a longer one
            // is cut at 32.
            const size_t count =
                layers.size() < static_cast<size_t>(kNumLayers) ? layers.size() : static_cast<size_t>(kNumLayers);
            for (size_t layer = kFirstUserLayer; layer < count; ++layer)
                RegisterLayer(static_cast<int>(layer), layers[layer]);
        }
    }

    std::vector<SortingLayerEntry> sortingLayers;
    transfer.Transfer(sortingLayers, "m_SortingLayers");
    // Swapping replaces the single entry left by the reset instead of adding to it; when the field
    // is absent, that default entry stays.
    if (transfer.DidReadLastProperty() || !transfer.IsReadingBackwardsCompatible())
        m_SortingLayers.swap(sortingLayers);
    // This may insert an entry, so the index is taken afterwards, from the final list.
    EnsureDefaultSortingLayer();
    UpdateDefaultSortingLayerIndex();
}

IMPLEMENT_REGISTER_CLASS(TagManager)
IMPLEMENT_OBJECT_SERIALIZE(TagManager)

TagManager* GetTagManagerPtr()
{
    return dynamic_pptr_cast<TagManager>(GetManagerPtrFromContext(ManagerContext::kTagManager));
}

// The manager context must already hold a tag manager, since the pointer is dereferenced directly.
TagManager& GetTagManager() { return *GetTagManagerPtr(); }
