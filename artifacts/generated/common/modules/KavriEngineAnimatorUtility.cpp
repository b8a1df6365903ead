// KavriEngine.AnimatorUtility: the transform hierarchy optimisation of an Animator's character
// (Runtime/Animator/Component/TransformHierarchyOptimization.h). A null game object raises the
// managed null-reference exception; null entries of the exposed paths are skipped.
#include <string>
#include <vector>
#include "Runtime/Animator/Component/TransformHierarchyOptimization.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace
{
// Turns a script's request to optimise or restore a character's transform hierarchy into calls on
// the native game object. Both entry points resolve the managed object first and raise when
// nothing stands behind it; the optimising one then copies the exposed paths into native strings
// and hands them over. A null array counts as no exposed paths, not as an error.
std::vector<std::string> ExposedPathsFromManaged(MonoArray* array)
{
    std::vector<std::string> paths;
    const size_t count = array != nullptr ? size_t(mono_array_length_safe_wrapper(array)) : 0;
    for (size_t i = 0; i < count; ++i)
        if (MonoString* text = scripting_array_get_string(array, i))
        {
            const KavriStr utf8 = scripting_cpp_string_for(text);
            // Built from pointer and size, so the path is a copy that outlives utf8, which ends
            // with this block.
            paths.emplace_back(utf8.data(), utf8.size());
        }
    return paths;
}
} // namespace

void AnimatorUtility_CUSTOM_OptimizeTransformHierarchy(MonoObject* go, MonoArray* exposedTransforms)
{
    Kavri::GameObject* gameObject = ScriptingObjectArgument<Kavri::GameObject>(go);
    // The call below dereferences the pointer, so the raise must leave the function.
    if (gameObject == nullptr)
        Scripting::RaiseNullExceptionObject(go);
    OptimizeTransformHierarchy(*gameObject, ExposedPathsFromManaged(exposedTransforms));
}

void AnimatorUtility_CUSTOM_DeoptimizeTransformHierarchy(MonoObject* go)
{
    Kavri::GameObject* gameObject = ScriptingObjectArgument<Kavri::GameObject>(go);
    if (gameObject == nullptr)
        Scripting::RaiseNullExceptionObject(go);
    DeoptimizeTransformHierarchy(*gameObject);
}
