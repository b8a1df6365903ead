#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/MonoFunctions.h"

namespace
{
const char* const kEngineAssembly = "KavriEngine.dll";
const char* const kEngineNamespace = "KavriEngine";

MonoClass* FindClass(MonoImage* image, const char* name)
{
    MonoClass* klass = image != nullptr ? MonoApi::mono_class_from_name(image, kEngineNamespace, name) : nullptr;
    if (klass == nullptr)
        ErrorString(Format("Unable to find type [%s]%s.%s", kEngineAssembly, kEngineNamespace, name));
    return klass;
}

ScriptingMethodMono FindMethod(MonoClass* klass, const char* className, const char* name)
{
    if (klass == nullptr)
        return ScriptingMethodMono();
    const ScriptingMethodMono method = scripting_method_find_any(klass, name, kAnyArgumentCount);
    if (!method.IsValid())
        ErrorString(Format("Unable to find method %s in [%s]%s.%s", name, kEngineAssembly, kEngineNamespace, className));
    return method;
}
} // namespace

void FillCommonScriptingClasses(MonoImage* engineImage, CommonScriptingClasses& classes)
{
    classes.object = FindClass(engineImage, "Object");
    classes.monoBehaviour = FindClass(engineImage, "MonoBehaviour");
    classes.scriptableObject = FindClass(engineImage, "ScriptableObject");
    MonoClass* stackTraceUtility = FindClass(engineImage, "StackTraceUtility");
    classes.extractStringFromExceptionInternal =
        FindMethod(stackTraceUtility, "StackTraceUtility", "ExtractStringFromExceptionInternal");
    classes.postprocessStacktrace = FindMethod(stackTraceUtility, "StackTraceUtility", "PostprocessStacktrace");
    classes.setProjectFolder = FindMethod(stackTraceUtility, "StackTraceUtility", "SetProjectFolder");
}

void ClearCommonScriptingClasses(CommonScriptingClasses& classes)
{
    classes = CommonScriptingClasses();
}
