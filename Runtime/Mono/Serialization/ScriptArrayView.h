#pragma once
// An array or list field seen as a managed array while one array command runs: the array, its
// element count (-1: no array) and the element class. For a list the array is the list's
// element array, which may hold more slots than the count; the view keeps the list so that
// both can be stored back.
#include <cstddef>
#include <cstdint>
#include "Runtime/Mono/MonoTypes.h"

struct SerializationCommand;
struct SerializationCommandContext;

struct ScriptArrayView
{
    MonoArray* array;
    intptr_t count;
    MonoClass* elementClass;
    MonoObject* list; // list fields: the list object (made for a null field), else null
    void* fieldSlot;  // the field in the instance, null without an instance
};

// Gives the view a new array of exactly count elements unless it already holds count.
void ResizeScriptArrayView(ScriptArrayView& view, size_t count);
void* GetScriptArrayElement(const ScriptArrayView& view, size_t index, size_t elementSize);
