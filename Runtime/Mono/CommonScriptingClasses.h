#pragma once
// The managed classes and methods of the engine assembly that the scripting host looks up by
// name once the assemblies are loaded. Every entry is null (or empty) until the table is
// filled and after it is cleared.
#include "Runtime/Mono/ScriptingMethod.h"

struct CommonScriptingClasses
{
    MonoClass* object = nullptr;                 // KavriEngine.Object
    MonoClass* monoBehaviour = nullptr;          // KavriEngine.MonoBehaviour
    MonoClass* scriptableObject = nullptr;       // KavriEngine.ScriptableObject
    // StackTraceUtility
    ScriptingMethodMono extractStringFromExceptionInternal;
    ScriptingMethodMono postprocessStacktrace;
    ScriptingMethodMono setProjectFolder;
};

// Looks every entry up in the engine image; a missing one is logged as "Unable to find ...".
void FillCommonScriptingClasses(MonoImage* engineImage, CommonScriptingClasses& classes);
void ClearCommonScriptingClasses(CommonScriptingClasses& classes);
