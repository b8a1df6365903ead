#pragma once
// Class IDs of every registered object class, one per row of the class table (ClassList.h). The
// same numbers are the type IDs stored in serialized files, so they never change; IDs run from 0
// to 300 (see Object::ms_MaxClassID).
#include "Runtime/ObjectModel/ClassRegistry/ClassList.h"

enum ClassIDType : int
{
    kClassIDUndefined = -1,
#define KAVRI_CLASS(id, name, base, kind) kClassID##name = id,
    KAVRI_CLASS_LIST
#undef KAVRI_CLASS
        kLargestRuntimeClassID = 300
};

// ClassID(Texture2D) is 28: the class ID of a class by its registered name.
#define ClassID(name) kClassID##name
