/*
 * Finds objects of the built-in resource file by class and source file name. InitializeResources
 * turns the constant rows into a table sorted by name and class ID, adding the instance ID the
 * persistent manager gives for each row; lookups then binary-search that table through Find.
 * FindResourceByName stops at the instance ID, while GetResource goes on to the object: one
 * already in memory, else one from the installed maker hook, else one obtained through its
 * persistent pointer. The single manager, the hooks and the initialised flag are file-level state,
 * and the table stays empty until InitializeResources has run.
 */
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/Serialization/PersistentManager/PersistentManager.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"

// The extern declaration in ResourceManager.h gives this constant external linkage; without it a
// const at namespace scope would be visible in this source file only.
const char* const kBuiltinResourcePath = "Library/kavri default resources";

namespace
{
// Zeroed until hooks are installed, so GetResource tests the function pointer before calling it.
BuiltinResourceHooks s_BuiltinResourceHooks = {};
// Classes are given by name because their numeric IDs are looked up at run time. The rows need no
// particular order, as InitializeResources sorts what it builds from them.
struct BuiltinResourceRow
{
    const char* name;
    const char* className;
    int64_t localIdentifierInFile;
};

// The objects of the built-in resource file, by the names of their source assets (matched byte
// for byte, spelling included).
const BuiltinResourceRow kBuiltinResources[] = {
    {"Internal-ErrorShader.shader", "Shader", 17},
    {"Camera-DepthNormalTexture.shader", "Shader", 62},
    {"Internal-PrePassCollectShadows.shader", "Shader", 64},
    {"Internal-CombineDepthNormals.shader", "Shader", 65},
    {"Internal-BlitCopy.shader", "Shader", 66},
    {"Internal-Clear.shader", "Shader", 68},
    {"Internal-Flare.shader", "Shader", 102},
    {"Internal-Halo.shader", "Shader", 105},
    {"Soft.psd", "Texture2D", 10001},
    {"Internal-GUITextureClip.shader", "Shader", 9000},
    {"Internal-GUITextureClipText.shader", "Shader", 9001},
    {"Internal-GUITexture.shader", "Shader", 9002},
    {"Internal-GUITextureBlit.shader", "Shader", 9003},
    {"Arial.ttf", "Material", 10100},
    {"Font.shader", "Shader", 10101},
    {"Arial.ttf", "Font", 10102},
    {"Arial.ttf", "Texture2D", 10103},
    {"Cube.fbx", "Mesh", 10202},
    {"New-Cylinder.fbx", "Mesh", 10206},
    {"New-Sphere.fbx", "Mesh", 10207},
    {"New-Capsule.fbx", "Mesh", 10208},
    {"New-Plane.fbx", "Mesh", 10209},
    {"Quad.fbx", "Mesh", 10210},
    {"icosphere.fbx", "Mesh", 10211},
    {"icosahedron.fbx", "Mesh", 10212},
    {"pyramid.fbx", "Mesh", 10213},
    {"Sphere.fbx", "Mesh", 10200},
    {"Cylinder.fbx", "Mesh", 10203},
    {"Plane.fbx", "Mesh", 10204},
    {"Capsule.fbx", "Mesh", 10205},
    {"EscToExit_back.png", "Texture2D", 10401},
    {"EscToExit_text.png", "Texture2D", 10402},
    {"WarningSign.psd", "Texture2D", 10411},
    {"Sprites-Default.shader", "Shader", 10753},
    {"Sprites-Default.mat", "Material", 10754},
    {"GameSkin/GameSkin.guiskin", "MonoBehaviour", 11000},
    {"GameSkin/box.png", "Texture2D", 11001},
    {"GameSkin/button active.png", "Texture2D", 11002},
    {"GameSkin/button hover.png", "Texture2D", 11003},
    {"GameSkin/button on hover.png", "Texture2D", 11004},
    {"GameSkin/button on.png", "Texture2D", 11005},
    {"GameSkin/button.png", "Texture2D", 11006},
    {"GameSkin/horizontal scrollbar thumb.png", "Texture2D", 11007},
    {"GameSkin/horizontal scrollbar.png", "Texture2D", 11008},
    {"GameSkin/horizontalslider.png", "Texture2D", 11009},
    {"GameSkin/slider thumb active.png", "Texture2D", 11010},
    {"GameSkin/slider thumb.png", "Texture2D", 11011},
    {"GameSkin/slidert humb hover.png", "Texture2D", 11012},
    {"GameSkin/toggle active.png", "Texture2D", 11013},
    {"GameSkin/toggle hover.png", "Texture2D", 11014},
    {"GameSkin/toggle on hover.png", "Texture2D", 11015},
    {"GameSkin/toggle on.png", "Texture2D", 11016},
    {"GameSkin/toggle on active.png", "Texture2D", 11017},
    {"GameSkin/toggle.png", "Texture2D", 11018},
    {"GameSkin/vertical scrollbar thumb.png", "Texture2D", 11019},
    {"GameSkin/vertical scrollbar.png", "Texture2D", 11020},
    {"GameSkin/verticalslider.png", "Texture2D", 11021},
    {"GameSkin/window on.png", "Texture2D", 11022},
    {"GameSkin/window.png", "Texture2D", 11023},
    {"GameSkin/textfield.png", "Texture2D", 11024},
    {"GameSkin/textfield on.png", "Texture2D", 11025},
    {"GameSkin/textfield hover.png", "Texture2D", 11026},
    {"DeveloperConsole", "MonoScript", 11998},
    {"UserAuthorizationDialog", "MonoScript", 11999},
    {"GUISkin", "MonoScript", 12001},
};

// Served before the table is initialised (graphics start-up needs them early).
const char* const kEarlyResourceNames[] = {
    "Internal-Halo.shader", "Internal-GUITexture.shader", "Soft.psd",
    "UI/UI-Default.shader", "UI/UI-DefaultFont.shader",   "Normal-Diffuse.shader",
};

// Orders by name, then by class ID, since a name alone is not unique: "Arial.ttf" stands for a
// Material, a Font and a Texture2D. The sort and the binary search must share this order, or
// lookups would miss entries.
bool ResourceLess(const BuiltinResourceManager::Resource& a, const BuiltinResourceManager::Resource& b)
{
    const int order = std::strcmp(a.name, b.name);
    if (order != 0)
        return order < 0;
    return a.classID < b.classID;
}

BuiltinResourceManager* s_BuiltinResourceManager = nullptr;
bool s_BuiltinResourcesInitialized = false;

// Does nothing when a manager exists: both the registered callback and GetBuiltinResourceManager
// call it, and whichever comes first creates the object.
void CreateBuiltinResourceManager()
{
    if (s_BuiltinResourceManager == nullptr)
        s_BuiltinResourceManager = KAVRI_NEW(BuiltinResourceManager, kMemResource)();
}

void DestroyBuiltinResourceManager()
{
    // Clear also lowers the file-level initialised flag, which would otherwise outlive the
    // manager.
    if (s_BuiltinResourceManager != nullptr)
        s_BuiltinResourceManager->Clear();
    KAVRI_DELETE(s_BuiltinResourceManager, kMemResource);
    // Reset so that a later GetBuiltinResourceManager creates a new manager instead of returning
    // the deleted one.
    s_BuiltinResourceManager = nullptr;
}

RegisterRuntimeInitializeAndCleanup s_BuiltinResourceManagerCallbacks(&CreateBuiltinResourceManager,
                                                                      &DestroyBuiltinResourceManager, 0);
}

void SetBuiltinResourceHooks(const BuiltinResourceHooks* hooks)
{
    s_BuiltinResourceHooks = hooks != nullptr ? *hooks : BuiltinResourceHooks{};
}

BuiltinResourceManager::BuiltinResourceManager() : m_AllowAll(false) {}

// A repeated call rebuilds the table from scratch, so entries are not duplicated and instance IDs
// are fetched anew. Pointers returned earlier by Find or taken from GetResources become invalid.
void BuiltinResourceManager::InitializeResources()
{
    m_ResourcePath = kBuiltinResourcePath;
    m_AllowAll = true;
    m_Resources.clear();
    m_Resources.reserve(sizeof(kBuiltinResources) / sizeof(kBuiltinResources[0]));

    PersistentManager* manager = GetPersistentManagerPtr();
    for (const BuiltinResourceRow& row : kBuiltinResources)
    {
        Resource resource;
        // Only the pointer is stored; it refers to a string literal, which lives as long as the
        // program.
        resource.name = row.name;
        resource.classID = Object::StringToClassID(row.className);
        resource.localIdentifierInFile = row.localIdentifierInFile;
        resource.instanceID = 0;
        // Without a persistent manager the entry keeps instance ID 0, which FindResourceByName
        // reports just as it does an absent name and for which GetResource skips the maker.
        if (manager != nullptr)
        {
            PersistentManagerAutoLock lock(*manager);
            resource.instanceID = manager->GetInstanceIDFromPathAndFileID(m_ResourcePath, row.localIdentifierInFile);
        }
        m_Resources.push_back(resource);
    }
    std::sort(m_Resources.begin(), m_Resources.end(), &ResourceLess);
    s_BuiltinResourcesInitialized = true;
}

void BuiltinResourceManager::Clear()
{
    m_Resources.clear();
    m_Resources.shrink_to_fit();
    m_ResourcePath.clear();
    m_AllowAll = false;
    s_BuiltinResourcesInitialized = false;
}

// The class must match exactly here; asking for a base class of the listed one finds nothing. The
// result points into m_Resources and is valid until the table is rebuilt or cleared.
const BuiltinResourceManager::Resource* BuiltinResourceManager::Find(int classID, const char* name) const
{
    if (name == nullptr)
        return nullptr;
    Resource key;
    key.name = name;
    key.classID = classID;
    key.localIdentifierInFile = 0;
    key.instanceID = 0;
    // lower_bound yields the first entry not less than the key, which may be a different one, so
    // name and class are compared again. For the Font "Arial.ttf" it lands on the row with local
    // identifier 10102. The two zeroed key fields take no part in the order.
    auto it = std::lower_bound(m_Resources.begin(), m_Resources.end(), key, &ResourceLess);
    if (it == m_Resources.end() || it->classID != classID || std::strcmp(it->name, name) != 0)
        return nullptr;
    return &*it;
}

int BuiltinResourceManager::FindResourceByName(int classID, const char* name) const
{
    const Resource* resource = Find(classID, name);
    return resource != nullptr ? resource->instanceID : 0;
}

Object* BuiltinResourceManager::GetResource(int classID, const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Until InitializeResources has run, a name outside the early list returns null without the
    // error logged further down.
    if (!m_AllowAll)
    {
        bool early = false;
        for (const char* earlyName : kEarlyResourceNames)
            early = early || std::strcmp(earlyName, name) == 0;
        if (!early)
            return nullptr;
    }

    if (const Resource* resource = Find(classID, name))
    {
        // An object already in memory is used first, so the maker is not asked to produce a second
        // one under the same instance ID.
        Object* object = Object::IDToPointer(resource->instanceID);
        if (object == nullptr && s_BuiltinResourceHooks.makeBuiltinResource != nullptr && resource->instanceID != 0)
            object =
                s_BuiltinResourceHooks.makeBuiltinResource(resource->classID, resource->name, resource->instanceID);
        if (object == nullptr)
            object = PPtrToObject(resource->instanceID);
        // The templated GetResource casts the result statically to T, so an object of another
        // class must not be returned. A missing entry, a failed load and a wrong class all end in
        // the same error message.
        if (object != nullptr && object->IsDerivedFrom(classID))
            return object;
    }
    KavriStr message("The resource ");
    message += name;
    message += " could not be loaded from the resource file!";
    ErrorString(message.c_str());
    return nullptr;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    CreateBuiltinResourceManager();
    return *s_BuiltinResourceManager;
}

// Reads the file-level flag, so asking does not create the manager.
bool IsBuiltinResourceManagerInitialized() { return s_BuiltinResourcesInitialized; }
