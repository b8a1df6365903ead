#pragma once
// The narrow seam between the object model and the persistent manager (the part of the engine
// that turns serialized files into live objects). The persistent manager installs these
// functions when it is created. Until then every object not in memory counts as unavailable:
// dereferences of such IDs give null and nothing is loaded. (The conversions between instance
// IDs and the file-relative form have their own seam, SerializedObjectIdentifierRemapper in the
// serialization library's PPtrTransfer.h.)
#include <cstdint>

class Object;

// How an ID is detached from its file.
enum UnpersistMode
{
    kDontDestroyFromFile = 0, // the ID's file mapping is dropped; nothing recorded
    kDestroyFromFile = 1      // and the object is recorded as destroyed in its file
};

struct PersistentObjectHooks
{
    // Loads, registers and awakes the object of a positive ID; null when it cannot.
    Object* (*readObject)(int instanceID);
    // Whether the object of the ID could be loaded.
    bool (*isObjectAvailable)(int instanceID);
    void (*makeObjectUnpersistent)(int instanceID, UnpersistMode mode);
    // The object the loading thread has read but not yet integrated, or null.
    Object* (*findCompletedInActivationMap)(int instanceID);
    // Table, then activation map, else loads the object without awakening it.
    Object* (*findObjectThreadSafe)(int instanceID);
};

// Installs the hooks (the table is copied; null entries fall back to the defaults). Null
// removes them.
void SetPersistentObjectHooks(const PersistentObjectHooks* hooks);
const PersistentObjectHooks& GetPersistentObjectHooks();
