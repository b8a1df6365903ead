#pragma once
// The class table as data (the rows of ClassList.h), and in each row the function that registers
// the row's class in this program.
//
// The table belongs to the object model; most of its classes do not. Each library that defines
// classes of the table fills their rows with their registration functions (RegisterClass_<Name>,
// made by IMPLEMENT_REGISTER_CLASS) in its own registration function, before
// RegisterAllCoreClasses runs. The core registration and the modules' class-registration
// callbacks then walk their fixed lists of class IDs and call the function of every filled row.
// A row that nobody fills stays unregistered: a program without the library that defines a class
// has no such class, and nothing stands in for it.
#include <initializer_list>
#include <span>
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"

struct ClassTableRow
{
    ClassIDType classID;
    const char* name;        // the registered name, also the type name in serialized files
    ClassIDType baseClassID; // kClassIDUndefined for Object only
    bool isAbstract;         // cannot be produced
    bool isSealed;           // no class derives from it
};

// The 175 rows, in ascending class-ID order.
std::span<const ClassTableRow> GetClassTable();
// The row of a class ID; null for an ID that has none.
const ClassTableRow* FindClassTableRow(int classID);

// Hands a class's callbacks to RegisterInitializeClassCallback (RegisterClass_<Name>).
typedef void ClassRegistrationFunction();
struct ClassRegistration
{
    ClassIDType classID;
    ClassRegistrationFunction* registerClass;
};

// Fills rows with the functions that register their classes. Filling a row again with the same
// function changes nothing, so running a library's registration function twice is harmless; a
// different function is reported as an error and replaces the earlier one; null empties the row.
// A class ID without a row is reported as an error and skipped.
void SetClassRegistrations(std::initializer_list<ClassRegistration> registrations);
// The function a row was filled with; null for an empty row or an ID without a row.
ClassRegistrationFunction* GetClassRegistration(int classID);
// Calls the function of each listed class, in the list's order; empty rows are passed over.
void RegisterClassesFromTable(std::span<const ClassIDType> classIDs);
