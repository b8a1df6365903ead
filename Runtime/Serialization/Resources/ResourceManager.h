#pragma once
// Assets by name. The ResourceManager (a global game manager read from "mainData") maps the
// lower-cased paths of everything placed in the game's resources folders to the objects, and
// lists for each such object the assets it depends on. The BuiltinResourceManager is a fixed table
// that names the objects of the built-in resource file by file name and class.
#include <map>
#include <set>
#include <utility>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/PPtr.h"

struct ResourceManager_Dependency
{
    PPtr<Object> m_Object;
    std::vector<PPtr<Object>> m_Dependencies;

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    friend bool operator<(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
    {
        return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
    }
};

class ResourceManager : public GlobalGameManager
{
    REGISTER_CLASS(ResourceManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(ResourceManager)

public:
    typedef std::multimap<KavriStr, PPtr<Object>> container;
    typedef container::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;

    ResourceManager(MemLabelId label, ObjectCreationMode mode);

    // The entries whose key equals the lower-cased path, in stored order.
    range GetPathRange(const KavriStr& path) const;
    range GetPathRange(const char* path) const { return GetPathRange(KavriStr(path)); }
    // All entries in key order.
    range GetAll() const { return range(m_Container.begin(), m_Container.end()); }

    // Appends the ID and, recursively, its dependent assets, skipping IDs already in the list.
    void CollectDependencies(int instanceID, dynamic_array<int>& result) const;
    // Loads the object's dependent assets: the scripts among them first, then everything.
    void PreloadDependencies(int instanceID) const;

    // Building the tables (tools and tests); the dependencies are re-sorted.
    void AddResource(const KavriStr& path, PPtr<Object> object);
    void SetDependentAssets(std::vector<ResourceManager_Dependency> dependencies);
    void ClearResources();

    const container& GetContainer() const { return m_Container; }
    const std::vector<ResourceManager_Dependency>& GetDependentAssets() const { return m_DependentAssets; }

private:
    const ResourceManager_Dependency* FindDependency(int instanceID) const;
    void PreloadWalk(int instanceID, bool scriptsOnly, std::set<int>& visited) const;

    std::vector<ResourceManager_Dependency> m_DependentAssets; // sorted by m_Object's instance ID
    container m_Container;                                     // lower-case path -> object
};

// The ResourceManager of the manager context (null when it is not loaded).
ResourceManager& GetResourceManager();
ResourceManager* GetResourceManagerPtr();

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        int classID;
        int64_t localIdentifierInFile;
        int instanceID;
    };

    BuiltinResourceManager();

    // Fills and sorts the table (engine start with graphics).
    void InitializeResources();
    // The loaded object of (class, name), or null with an error logged.
    Object* GetResource(int classID, const char* name);
    // The entry's instance ID without loading, or 0 when absent.
    int FindResourceByName(int classID, const char* name) const;

    template<class T> T* GetResource(const char* name)
    {
        return static_cast<T*>(GetResource(T::GetClassIDStatic(), name));
    }

    const KavriStr& GetResourcePath() const { return m_ResourcePath; }
    const std::vector<Resource>& GetResources() const { return m_Resources; }
    // Tests: back to the uninitialised table that serves only the early names.
    void Clear();

private:
    const Resource* Find(int classID, const char* name) const;

    std::vector<Resource> m_Resources; // sorted by (name, class ID)
    KavriStr m_ResourcePath;
    bool m_AllowAll;
};

// Built-in resources the engine makes itself instead of reading them from the built-in resource
// file (the primitive meshes): the layer that makes them installs this at start-up. The maker
// receives the entry's instance ID, produces the object under it (so that every persistent
// pointer to the entry finds it) and returns it, or returns null for a name it does not make.
struct BuiltinResourceHooks
{
    Object* (*makeBuiltinResource)(int classID, const char* name, int instanceID);
};
// Installs the hooks (copied); null removes them.
void SetBuiltinResourceHooks(const BuiltinResourceHooks* hooks);

BuiltinResourceManager& GetBuiltinResourceManager();
bool IsBuiltinResourceManagerInitialized();

// The path of the built-in resource file before remapping.
extern const char* const kBuiltinResourcePath;
