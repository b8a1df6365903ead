/*
 * Holds the class list as a compile-time array and, beside it, one registration function slot per
 * class ID. Libraries fill slots through SetClassRegistrations, and RegisterClassesFromTable later
 * calls them for a given list of IDs. Every access to a slot first checks that the ID has a row,
 * which also keeps the index inside the slot array. Slots are read at the moment of the walk, so
 * filling one afterwards registers nothing by itself.
 */
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include <algorithm>
#include <cstdio>
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// The kinds a row of ClassList.h names.
enum RowKind
{
    // The macro below pastes a row's kind onto kClassKind, so a kind missing here fails to
    // compile.
    kClassKindPlain,
    kClassKindAbstract,
    kClassKindSealed
};

constexpr ClassTableRow kClassTableRows[] = {
#define KAVRI_CLASS(id, name, base, kind) \
    {ClassID(name), #name, ClassID(base), kClassKind##kind == kClassKindAbstract, kClassKind##kind == kClassKindSealed},
    KAVRI_CLASS_LIST
#undef KAVRI_CLASS
};
constexpr size_t kClassTableRowCount = sizeof(kClassTableRows) / sizeof(kClassTableRows[0]);
// Adding or removing a row in ClassList.h means changing this count.
static_assert(kClassTableRowCount == 175, "the class table has 175 rows");

// FindClassTableRow searches the rows by ID, so they must stay in ascending order.
constexpr bool RowsAscend()
{
    for (size_t i = 1; i < kClassTableRowCount; ++i)
    {
        // Equal neighbours fail as well, so the check also rules out duplicate IDs.
        if (kClassTableRows[i - 1].classID >= kClassTableRows[i].classID)
            return false;
    }
    // With the rows ascending, testing the last one bounds them all.
    return kClassTableRows[kClassTableRowCount - 1].classID <= kLargestRuntimeClassID;
}
static_assert(RowsAscend(), "the class table's rows ascend by class ID, up to the largest class ID");

// The filled registration of each class ID; empty until a library fills it.
ClassRegistrationFunction* s_ClassRowRegistrations[kLargestRuntimeClassID + 1] = {};
} // namespace

std::span<const ClassTableRow> GetClassTable() { return std::span<const ClassTableRow>(kClassTableRows); }

const ClassTableRow* FindClassTableRow(int classID)
{
    const ClassTableRow* end = kClassTableRows + kClassTableRowCount;
    const ClassTableRow* found = std::lower_bound(kClassTableRows, end, classID,
                                                  [](const ClassTableRow& row, int id) { return row.classID < id; });
    // The search stops at the first row whose ID is not smaller. An ID in a gap lands on the next
    // row and 301 lands on the end, so both tests are needed.
    return found != end && found->classID == classID ? found : nullptr;
}

void SetClassRegistrations(std::initializer_list<ClassRegistration> registrations)
{
    for (const ClassRegistration& registration : registrations)
    {
        if (FindClassTableRow(registration.classID) == nullptr)
        {
            char message[512];
            std::snprintf(message, sizeof(message), "ClassID: %d has no row in the class table",
                          static_cast<int>(registration.classID));
            ErrorString(message);
            // One bad entry does not stop the rest of the list from being filled.
            continue;
        }
        // Two different classes for one ID mean two libraries (or a library and a stand-in)
        // claim the class: reported, and the later one wins.
        ClassRegistrationFunction*& row = s_ClassRowRegistrations[registration.classID];
        if (row != nullptr && registration.registerClass != nullptr && row != registration.registerClass)
        {
            char message[512];
            std::snprintf(message, sizeof(message), "ClassID: %d is filled by two different classes",
                          static_cast<int>(registration.classID));
            ErrorString(message);
        }
        row = registration.registerClass;
    }
}

ClassRegistrationFunction* GetClassRegistration(int classID)
{
    return FindClassTableRow(classID) != nullptr ? s_ClassRowRegistrations[classID] : nullptr;
}

void RegisterClassesFromTable(std::span<const ClassIDType> classIDs)
{
    for (ClassIDType classID : classIDs)
    {
        // A listed ID whose slot is empty is skipped without a message.
        if (ClassRegistrationFunction* registerClass = GetClassRegistration(classID))
            registerClass();
    }
}
