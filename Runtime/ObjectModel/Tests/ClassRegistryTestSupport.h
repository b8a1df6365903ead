#pragma once
// A registered class as the tests expect it (class ID, registered name, base class ID, kind),
// and the checks that the registry and production agree with it and with the class table. The
// object model checks its own classes; each layer above checks the classes it registers.
#include <gtest/gtest.h>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

namespace ObjectModelTests
{
enum ClassKind
{
    kPlain,
    kAbstract,
    kSealed
};

struct ClassRow
{
    int classID;
    const char* name;
    int baseClassID; // -1: no base
    ClassKind kind;
};

// The registry's record of the row's class: name both ways, base, abstract and sealed flags.
inline void ExpectClassRegisteredAs(const ClassRow& row)
{
    SCOPED_TRACE(row.name);
    const Object::RTTI* record = Object::ClassIDToRTTI(row.classID);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(row.classID, record->classID);
    EXPECT_EQ(row.name, record->className);
    EXPECT_EQ(row.name, Object::ClassIDToString(row.classID));
    EXPECT_EQ(row.classID, Object::StringToClassID(row.name));
    if (row.baseClassID < 0)
    {
        EXPECT_EQ(nullptr, record->base);
    }
    else
    {
        ASSERT_NE(nullptr, record->base) << "base " << row.baseClassID;
        EXPECT_EQ(row.baseClassID, record->base->classID);
    }
    EXPECT_EQ(row.kind == kAbstract, record->isAbstract);
    EXPECT_EQ(row.kind == kSealed, record->isSealed);
    EXPECT_EQ(row.kind == kSealed, Object::IsClassIDSealed(row.classID));
    EXPECT_GE(record->size, static_cast<int>(sizeof(Object)));
    EXPECT_TRUE(Object::IsDerivedFromClassID(row.classID, ClassID(Object)));
    EXPECT_TRUE(Object::IsDerivedFromClassID(row.classID, row.classID));
}

// Producing the row's class: null for an abstract class, else a registered object of exactly
// that class with no hide flags (destroyed again).
inline void ExpectClassProducesItsOwnObjects(const ClassRow& row)
{
    SCOPED_TRACE(row.name);
    Object* object = Object::Produce(row.classID);
    if (row.kind == kAbstract)
    {
        EXPECT_EQ(nullptr, object);
        return;
    }
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(row.classID, object->GetClassID());
    EXPECT_EQ(object, Object::IDToPointer(object->GetInstanceID()));
    EXPECT_EQ(0, object->GetHideFlags());
    DestroySingleObject(object);
}

// The class-table row as the tests' row.
inline ClassRow ClassRowOf(const ClassTableRow& row)
{
    return ClassRow{row.classID, row.name, row.baseClassID,
                    row.isAbstract ? kAbstract : (row.isSealed ? kSealed : kPlain)};
}

// Every row of the class table against the registry: a row is registered exactly when the
// program filled it (Object, the root every class registers first, always is), and a registered
// class has its row's name, base and kind. Returns the registered rows.
inline std::vector<ClassRow> ExpectRegistryMatchesTheClassTable()
{
    std::vector<ClassRow> registered;
    for (const ClassTableRow& row : GetClassTable())
    {
        const bool filled = row.classID == ClassID(Object) || GetClassRegistration(row.classID) != nullptr;
        EXPECT_EQ(filled, Object::ClassIDToRTTI(row.classID) != nullptr) << row.name;
        if (Object::ClassIDToRTTI(row.classID) == nullptr)
            continue;
        registered.push_back(ClassRowOf(row));
        ExpectClassRegisteredAs(registered.back());
    }
    return registered;
}
} // namespace ObjectModelTests
