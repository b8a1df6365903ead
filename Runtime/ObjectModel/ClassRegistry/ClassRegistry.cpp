/*
 * Turns per-class callbacks into the runtime type records that object creation and type queries
 * use. Start-up code first hands callbacks to RegisterInitializeClassCallback, which files them by
 * class ID. InitializeAllClasses then runs the register callbacks, whose RegisterClass calls
 * create the records, and derives the base-of matrix from the finished base chains. The initialize
 * and post-initialize callbacks run in separate passes after that, and CleanupAllClasses runs the
 * clean-up pass and drops the callback table. The records themselves stay until
 * DestroyClassRegistryTables, so ID and name lookups keep working after the clean-up.
 */
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include <cstdio>
#include <cstring>
#include <map>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Containers/dynamic_bitset.h"
#include "Runtime/Foundation/Containers/stl_allocator.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistryTables.h"

// Despite its name this holds a count once InitializeAllClasses has run: 301, one more than the
// largest ID. It is the row width of the derived-from matrix, and 0 while no matrix exists.
int Object::ms_MaxClassID = 0;
uint32_t* Object::ms_IsDerivedFromBitMap = nullptr;

namespace
{
const int kClassIDCount = kLargestRuntimeClassID + 1; // 301: class IDs 0 .. 300

struct CStringLess
{
    // Compares characters. The default order of const char* keys compares addresses, so a lookup
    // with a caller's own buffer would miss.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Holds the records by value. Both byID and the base pointers of derived records address them in
// place, so a record must stay in the map as long as the tables exist.
typedef std::map<int, Object::RTTI, std::less<int>, stl_allocator<std::pair<const int, Object::RTTI>, kMemBaseObjectId>>
    ClassMap;
// Keys point into the records' own names (map nodes never move).
typedef std::map<const char*, int, CStringLess, stl_allocator<std::pair<const char* const, int>, kMemBaseObjectId>>
    NameMap;

struct ClassCallbacks
{
    // Each of the four may be null; a pass skips the classes that lack its callback.
    RegisterClassCallback* registerClass;
    RegisterClassCallback* initializeClass;
    RegisterClassCallback* postInitializeClass;
    RegisterClassCallback* cleanupClass;

    bool HasAny() const
    {
        return registerClass != nullptr || initializeClass != nullptr || postInitializeClass != nullptr ||
               cleanupClass != nullptr;
    }
};
typedef dynamic_array<ClassCallbacks> CallbackTable;

struct RegistryTables
{
    ClassMap classes;
    NameMap names;
    // The records of class IDs 0 .. kLargestRuntimeClassID by ID (null where none is registered):
    // producing an object looks its class up once, so this is on every load's path.
    Object::RTTI* byID[kClassIDCount] = {};
    // ms_IsDerivedFromBitMap points straight into this storage, so any resize must be followed by
    // setting that pointer again.
    dynamic_array<uint32_t> derivedFromBits{kMemBaseObject}; // ms_MaxClassID squared bits
    dynamic_bitset registeredClasses{kMemBaseObject};
};

RegistryTables* s_Tables = nullptr;
// Created by the first RegisterInitializeClassCallback, freed by Object::CleanupAllClasses.
CallbackTable* s_Callbacks = nullptr;

// Creates the tables on first use. The lookups below test s_Tables themselves instead, so a query
// made before any registration finds nothing and allocates nothing.
RegistryTables& GetTables()
{
    if (s_Tables == nullptr)
        s_Tables = KAVRI_NEW(RegistryTables, kMemBaseObject)();
    return *s_Tables;
}

// Walks up from the record itself, so a class counts as derived from itself.
bool IsRecordDerivedFrom(const Object::RTTI* record, const Object::RTTI* base)
{
    for (; record != nullptr; record = record->base)
    {
        if (record == base)
            return true;
    }
    return false;
}

// Calls one of the four callbacks of every class that has it, in ascending class-ID order.
void CallEveryClassCallback(RegisterClassCallback* ClassCallbacks::*which)
{
    if (s_Callbacks == nullptr)
        return;
    // A callback may register further classes (growing the table), so the table is re-read
    // on every step.
    for (size_t classID = 0; s_Callbacks != nullptr && classID < s_Callbacks->size(); ++classID)
    {
        // The pointer is copied out before the call, because a callback that grows the table may
        // move its entries. A class added at an ID already passed is not reached in this pass.
        RegisterClassCallback* callback = (*s_Callbacks)[classID].*which;
        if (callback != nullptr)
            callback();
    }
}
} // namespace

void CreateClassRegistryTables() { GetTables(); }

void DestroyClassRegistryTables()
{
    KAVRI_DELETE(s_Tables, kMemBaseObject);
    s_Tables = nullptr;
    // The matrix storage went with the tables, so the pointer into it must be cleared too.
    Object::ms_IsDerivedFromBitMap = nullptr;
    Object::ms_MaxClassID = 0;
    // Covers a shutdown in which CleanupAllClasses has not freed the table; the clean-up callbacks
    // are not run here.
    KAVRI_DELETE(s_Callbacks, kMemBaseObject);
    s_Callbacks = nullptr;
}

void RegisterInitializeClassCallback(int classID, RegisterClassCallback* registerClass,
                                     RegisterClassCallback* initializeClass, RegisterClassCallback* postInitializeClass,
                                     RegisterClassCallback* cleanupClass)
{
    if (classID < 0 || classID > kLargestRuntimeClassID)
    {
        char message[512];
        std::snprintf(message, sizeof(message), "ClassID: %d is outside the range of class IDs", classID);
        ErrorString(message);
        return;
    }
    if (s_Callbacks == nullptr)
        s_Callbacks = KAVRI_NEW(CallbackTable, kMemBaseObject)(kMemBaseObject);
    // The table grows just far enough for the ID: with 28 as the first registration it gets 29
    // entries, and the 28 below it are empty until their classes arrive.
    if (s_Callbacks->size() <= static_cast<size_t>(classID))
        s_Callbacks->resize(static_cast<size_t>(classID) + 1, ClassCallbacks{nullptr, nullptr, nullptr, nullptr});

    ClassCallbacks& entry = (*s_Callbacks)[classID];
    // A duplicate is reported, yet the later callbacks still replace the earlier ones as a whole.
    if (entry.HasAny())
    {
        char message[512];
        std::snprintf(message, sizeof(message), "ClassID: %d is already registered. ClassID's have to be unique",
                      classID);
        ErrorString(message);
    }
    entry = ClassCallbacks{registerClass, initializeClass, postInitializeClass, cleanupClass};
}

void Object::RegisterClass(int classID, int baseClassID, const char* name, int size, FactoryFunction* factory,
                           bool isAbstract, bool isSealed)
{
    // The first registration of an ID wins; a repeated one leaves the record untouched.
    RegistryTables& tables = GetTables();
    if (tables.classes.find(classID) != tables.classes.end())
        return;

    // The base is looked up before the new record is inserted, so a class naming itself as base
    // gets a null base and not an endless chain. The base must already be registered: nothing here
    // links it afterwards.
    ClassMap::iterator baseRecord = tables.classes.find(baseClassID);
    RTTI& record = tables.classes[classID];
    if (classID >= 0 && classID < kClassIDCount)
        tables.byID[classID] = &record;
    record.base = baseRecord != tables.classes.end() ? &baseRecord->second : nullptr;
    record.factory = factory;
    record.classID = classID;
    record.className = name;
    record.size = size;
    record.isAbstract = isAbstract;
    record.isSealed = isSealed;
    // The key is the record's own copy of the name, so className must be set before this and not
    // change later. If two classes share a name, the first keeps it.
    tables.names.insert(std::make_pair(record.className.c_str(), classID));
}

// Registers the root of the class tree. No record has ID -1, so its base is null and every walk up
// the chain ends here; the null factory makes Produce return null for it.
void Object::RegisterClass()
{
    RegisterClass(ClassID(Object), -1, "Object", static_cast<int>(sizeof(Object)), nullptr, true, false);
}

void Object::InitializeAllClasses()
{
    if (s_Callbacks == nullptr)
        return;
    // All records must exist before the matrix is built. Classes registered after this call are
    // found by ID and name but are absent from the matrix and the registered set.
    CallEveryClassCallback(&ClassCallbacks::registerClass);

    RegistryTables& tables = GetTables();
    ms_MaxClassID = kClassIDCount;
    const size_t bitCount = static_cast<size_t>(kClassIDCount) * kClassIDCount; // 90601
    tables.derivedFromBits.clear();
    // Rounds up to whole words: 90601 bits need 2832 words, which hold 90624. Clearing first makes
    // the resize zero every word, so no bits survive from an earlier run.
    tables.derivedFromBits.resize((bitCount + 31) / 32, 0u);
    ms_IsDerivedFromBitMap = tables.derivedFromBits.data();
    tables.registeredClasses.resize(0);
    tables.registeredClasses.resize(kClassIDCount, false);

    // Bit (derived x 301 + base) is set exactly when base is derived itself or one of its
    // ancestors: walk each class's base chain once.
    for (ClassMap::iterator i = tables.classes.begin(); i != tables.classes.end(); ++i)
    {
        const int derived = i->first;
        if (derived < 0 || derived >= kClassIDCount)
            continue;
        tables.registeredClasses.set(derived);
        for (const RTTI* ancestor = &i->second; ancestor != nullptr; ancestor = ancestor->base)
        {
            if (ancestor->classID < 0 || ancestor->classID >= kClassIDCount)
                continue;
            // For Texture2D (28) and itself the bit is 28 x 301 + 28 = 8456, which is bit 8 of
            // word 264.
            const size_t bit = static_cast<size_t>(derived) * kClassIDCount + ancestor->classID;
            tables.derivedFromBits[bit / 32] |= 1u << (bit % 32);
        }
    }
}

void Object::CallInitializeClass() { CallEveryClassCallback(&ClassCallbacks::initializeClass); }

void Object::CallPostInitializeClass() { CallEveryClassCallback(&ClassCallbacks::postInitializeClass); }

void Object::CleanupAllClasses()
{
    if (s_Callbacks == nullptr)
        return;
    CallEveryClassCallback(&ClassCallbacks::cleanupClass);
    KAVRI_DELETE(s_Callbacks, kMemBaseObject);
    s_Callbacks = nullptr;
}

Object::RTTI* Object::ClassIDToRTTI(int classID)
{
    if (s_Tables == nullptr)
        return nullptr;
    // IDs in the table's range take the direct array; other IDs may still have a record, in the
    // map alone.
    if (classID >= 0 && classID < kClassIDCount)
        return s_Tables->byID[classID];
    ClassMap::iterator found = s_Tables->classes.find(classID);
    return found != s_Tables->classes.end() ? &found->second : nullptr;
}

const KavriStr& Object::ClassIDToString(int classID)
{
    static const KavriStr kEmpty;
    const RTTI* record = ClassIDToRTTI(classID);
    return record != nullptr ? record->className : kEmpty;
}

int Object::StringToClassID(const char* name)
{
    if (s_Tables == nullptr || name == nullptr)
        return -1;
    NameMap::const_iterator found = s_Tables->names.find(name);
    return found != s_Tables->names.end() ? found->second : -1;
}

int Object::StringToClassID(const KavriStr& name) { return StringToClassID(name.c_str()); }

// Returns 0 both for an unknown ID and for a class without a base, so the result alone does not
// tell these cases apart.
int Object::GetSuperClassID(int classID)
{
    const RTTI* record = ClassIDToRTTI(classID);
    return record != nullptr && record->base != nullptr ? record->base->classID : 0;
}

bool Object::IsClassIDSealed(int classID)
{
    const RTTI* record = ClassIDToRTTI(classID);
    return record != nullptr && record->isSealed;
}

namespace
{
// Appends to result without clearing it, and includes the base class itself unless the abstract
// filter drops it. It follows the base pointers, so it does not depend on the matrix.
template<class Container> void CollectDerivedClasses(int baseClassID, Container& result, bool onlyNonAbstract)
{
    const Object::RTTI* base = Object::ClassIDToRTTI(baseClassID);
    if (base == nullptr)
        return;
    // The class map is ordered by class ID, so the result is ascending.
    for (ClassMap::const_iterator i = s_Tables->classes.begin(); i != s_Tables->classes.end(); ++i)
    {
        const Object::RTTI& record = i->second;
        if (onlyNonAbstract && record.isAbstract)
            continue;
        if (IsRecordDerivedFrom(&record, base))
            result.push_back(record.classID);
    }
}
} // namespace

void Object::FindAllDerivedClasses(int baseClassID, std::vector<int>& result, bool onlyNonAbstract)
{
    CollectDerivedClasses(baseClassID, result, onlyNonAbstract);
}

void Object::FindAllDerivedClasses(int baseClassID, dynamic_array<int>& result, bool onlyNonAbstract)
{
    CollectDerivedClasses(baseClassID, result, onlyNonAbstract);
}

// Refuses a class by its missing record or factory; isAbstract is not consulted.
Object* Object::Produce(int classID, int instanceID, MemLabelId label, ObjectCreationMode mode)
{
    const RTTI* record = ClassIDToRTTI(classID);
    if (record == nullptr || record->factory == nullptr)
        return nullptr;
    Object* object = record->factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        // The instance ID and cached class ID are set before the object is registered under that
        // ID. In modes other than the two below, the object is returned without being registered
        // here.
        object->CalculateCachedClassID();
        if (mode == kCreationDefault)
            RegisterInstanceID(object);
        else if (mode == kCreationWithoutLock)
            RegisterInstanceIDNoLock(object);
    }
    else if (mode == kCreationWithoutLock)
    {
        AllocateAndAssignInstanceIDNoLock(object);
    }
    else
    {
        AllocateAndAssignInstanceID(object);
    }
    return object;
}
