// Script methods called by name, with one optional argument fitted to the method's parameter,
// and the coroutines of a script component: started from a method's returned enumerator or from
// an enumerator, kept in the component's list while they run, and stopped by name, by enumerator,
// by their Coroutine object or all at once.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/ManagedException.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

namespace
{
// The runtime's type codes of a parameter.
enum TypeCode
{
    // The order of the values matters: FitArgument treats the whole range from kTypeBoolean to
    // kTypeDouble as primitive values, including the codes in between that have no name here.
    kTypeBoolean = 0x02,
    kTypeInt32 = 0x08,
    kTypeSingle = 0x0c,
    kTypeDouble = 0x0d,
    kTypeString = 0x0e,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeObject = 0x1c
};

int TypeCodeOfClass(MonoClass* klass)
{
    MonoType* type = scripting_class_get_type(klass);
    // 0 equals none of the codes above, so a class without a type fits no typed parameter.
    return type != nullptr ? scripting_type_get_type(type) : 0;
}

bool IsNumeric(int code) { return code == kTypeInt32 || code == kTypeSingle || code == kTypeDouble; }

// The code must have passed IsNumeric, because whatever is not int or float is read as a double. A
// double holds each 32-bit integer exactly, so going through it loses nothing.
double NumericValue(MonoObject* boxed, int code)
{
    const void* data = MonoApi::mono_object_unbox(boxed);
    switch (code)
    {
        case kTypeInt32: return *static_cast<const int32_t*>(data);
        case kTypeSingle: return *static_cast<const float*>(data);
        default: return *static_cast<const double*>(data);
    }
}

// One argument converted between int, float and double, kept for the call.
union NumericSlot
{
    // The invocation is given the address of this slot, so the slot has to live until the call is
    // made; CallMethod therefore declares it beside the invocation and invokes within the same
    // scope.
    int32_t i;
    float f;
    double d;
};

// Adds the argument as the parameter wants it; false when it does not fit.
bool FitArgument(ScriptingInvocation& invocation, MonoObject* argument, NumericSlot& slot)
{
    // Looks at the first parameter only and adds at most one argument. When it returns false
    // nothing has been added, and the caller can choose another way to call.
    MonoType* parameterType = scripting_method_get_argument_type(invocation.method.method, 0);
    if (parameterType == nullptr)
        return false;
    const int parameterCode = scripting_type_get_type(parameterType);
    MonoClass* argumentClass = scripting_object_get_class(argument);
    MonoClass* parameterClass = scripting_class_from_type(parameterType);
    if (parameterCode >= kTypeBoolean && parameterCode <= kTypeDouble)
    {
        const int argumentCode = TypeCodeOfClass(argumentClass);
        // The same type needs no conversion: the call gets the address of the value inside the
        // boxed argument.
        if (argumentCode == parameterCode)
        {
            invocation.arguments.AddStruct(MonoApi::mono_object_unbox(argument));
            return true;
        }
        // Conversion is limited to int, float and double. A bool for an int parameter, for
        // example, is refused here and left to the caller's reflection call.
        if (!IsNumeric(argumentCode) || !IsNumeric(parameterCode))
            return false;
        // A float 2.75 for an int parameter becomes the double 2.75 and then 2, as the cast drops
        // the fraction; an int 3 for a float parameter becomes 3.0.
        const double value = NumericValue(argument, argumentCode);
        if (parameterCode == kTypeInt32)
            slot.i = static_cast<int32_t>(value);
        else if (parameterCode == kTypeSingle)
            slot.f = static_cast<float>(value);
        else
            slot.d = value;
        invocation.arguments.AddStruct(&slot);
        return true;
    }
    switch (parameterCode)
    {
        case kTypeValueType:
            // A struct is passed by its raw bytes, so the class has to match exactly.
            if (argumentClass != parameterClass)
                return false;
            invocation.arguments.AddStruct(MonoApi::mono_object_unbox(argument));
            return true;
        case kTypeClass:
            if (!scripting_class_is_subclass_of(argumentClass, parameterClass) && argumentClass != parameterClass)
                return false;
            invocation.arguments.AddObject(argument);
            return true;
        case kTypeString:
            if (TypeCodeOfClass(argumentClass) != kTypeString)
                return false;
            invocation.arguments.AddObject(argument);
            return true;
        // An object parameter takes any argument as it is; a boxed number stays boxed.
        case kTypeObject: invocation.arguments.AddObject(argument); return true;
        // Other parameter types are not judged here; CallMethod hands them to the managed helper.
        default: return false;
    }
}

// Calls the match on each pending step's coroutine.
template<class Matches> bool MatchPendingStep(void* callUserData, void* matchData)
{
    // matchData is the address of the caller's predicate, which lets a capturing lambda pass
    // through a plain function pointer.
    return (*static_cast<Matches*>(matchData))(static_cast<Coroutine*>(callUserData));
}
} // namespace

ScriptingMethodMono MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr || GetClass() == nullptr || name == nullptr)
        return ScriptingMethodMono();
    return scripting_method_find_by_name(GetClass(), name, kAnyArgumentCount, kScriptingMethodInstanceOnly);
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    MonoObject* instance = GetInstance();
    if (instance == nullptr || GetClass() == nullptr || name == nullptr)
        return false;
    // Unlike FindMethod, this lookup also accepts static methods, which are then invoked without
    // an object, but it wants no parameters.
    ScriptingInvocationNoArgs invocation(
        scripting_method_find_by_name(GetClass(), name, 0, kScriptingMethodWithoutArguments));
    if (!invocation.method.IsValid())
        return false;
    invocation.object = invocation.method.isInstance ? instance : nullptr;
    invocation.contextInstanceID = GetInstanceID();
    invocation.Invoke();
    return true;
}

MonoObject* MonoBehaviour::CallMethod(const ScriptingMethodMono& method, MonoObject* argument, MonoObject** exception)
{
    *exception = nullptr;
    ScriptingInvocation invocation(method);
    invocation.object = GetInstance();
    invocation.contextInstanceID = GetInstanceID();
    // Logging is off so that the exception reaches the caller through the out parameter;
    // CallMethodOrCoroutine then logs it once.
    invocation.logThrownException = false;
    const int parameterCount = scripting_method_get_argument_count(method.method);
    const char* methodName = scripting_method_get_name(method.method);
    // An argument given to a method without parameters is dropped and the method runs anyway.
    if (parameterCount == 0)
        return invocation.InvokeWithException(exception);
    // A null argument counts as no argument, so a one-parameter method called with null ends in
    // the error below.
    if (argument != nullptr && parameterCount == 1)
    {
        NumericSlot slot;
        if (FitArgument(invocation, argument, slot))
            return invocation.InvokeWithException(exception);
        const CommonScriptingClasses* common = GetCommonScriptingClassesPtr();
        // Without the helper the call is given up with a null result and no exception, which the
        // caller cannot tell from a method that returned null.
        if (common == nullptr || !common->invokeMember.IsValid())
            return nullptr;
        // The method is called by name through a managed helper, which receives the instance, the
        // name and the argument, for types FitArgument does not match itself.
        ScriptingInvocation reflection(common->invokeMember);
        reflection.contextInstanceID = GetInstanceID();
        reflection.logThrownException = false;
        reflection.arguments.AddObject(GetInstance());
        reflection.arguments.AddString(methodName);
        reflection.arguments.AddObject(argument);
        return reflection.InvokeWithException(exception);
    }
    const KavriStr className = GetScriptClassName();
    // For a method with two parameters and one argument this gives "... with 1 parameter but the
    // function requires 2."
    const char* shape = argument != nullptr ? "Calling function %s with 1 parameter but the function requires %d."
                                            : "Calling function %s with no parameters but the function requires %d.";
    ErrorStringObject(Format("Failed to call function %s of class %s\n", methodName, className.c_str()) +
                          Format(shape, methodName, parameterCount),
                      GetInstanceID());
    return nullptr;
}

Coroutine* MonoBehaviour::CallMethodOrCoroutine(const ScriptingMethodMono& method, MonoObject* argument)
{
    // Kept before the call: the script may destroy this component before it returns.
    MonoObject* instance = GetInstance();
    const int instanceID = GetInstanceID();
    MonoObject* exception = nullptr;
    MonoObject* result = CallMethod(method, argument, &exception);
    if (exception != nullptr)
    {
        Scripting::LogException(exception, instanceID);
        return nullptr;
    }
    return result != nullptr ? StartCoroutineIfEnumerator(instance, method, result) : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutineIfEnumerator(MonoObject* instance, const ScriptingMethodMono& method,
                                                     MonoObject* result)
{
    const CommonScriptingClasses* common = GetCommonScriptingClassesPtr();
    if (result == nullptr || common == nullptr || common->iEnumerator == nullptr)
        return nullptr;
    MonoType* returnType = scripting_method_get_return_type(method.method);
    // The declared return type decides, and it has to be IEnumerator itself. A method declared to
    // return object starts no coroutine, even if the object it returns is an enumerator.
    if (returnType == nullptr || scripting_class_from_type(returnType) != common->iEnumerator)
        return nullptr;
    // Destroying the component clears its instance's native pointer, so a component that the
    // method destroyed is not reached (its memory may already be reused).
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(GetCachedPtrFromScriptingWrapper(instance));
    if (behaviour == nullptr)
        return nullptr;
    return behaviour->CreateCoroutine(result, method);
}

Coroutine* MonoBehaviour::CreateCoroutine(MonoObject* enumerator, const ScriptingMethodMono& method)
{
    const CommonScriptingClasses* common = GetCommonScriptingClassesPtr();
    ScriptingMethodMono moveNext, current;
    if (common != nullptr && enumerator != nullptr && common->iEnumeratorMoveNext.IsValid() &&
        common->iEnumeratorGetCurrent.IsValid())
    {
        // The interface methods are resolved to the ones this enumerator's class implements, once,
        // and stored for the steps to come.
        moveNext = scripting_method_get_virtual(enumerator, common->iEnumeratorMoveNext.method);
        current = scripting_method_get_virtual(enumerator, common->iEnumeratorGetCurrent.method);
    }
    if (!moveNext.IsValid() || !current.IsValid())
    {
        const KavriStr text =
            method.IsValid() ? Format("Coroutine '%s' couldn't be started!", scripting_method_get_name(method.method))
                             : KavriStr("Coroutine couldn't be started!");
        DebugStringToFile(text, 0, __FILE__, __LINE__, kLog, GetInstanceID());
        return nullptr;
    }
    Coroutine* coroutine = KAVRI_NEW(Coroutine, kMemMono)();
    coroutine->enumerator = enumerator;
    // The handle keeps the enumerator from being collected while only native code refers to it.
    coroutine->enumeratorHandle = scripting_gchandle_new(enumerator);
    coroutine->startingMethod = method;
    coroutine->SetStepMethods(moveNext, current);
    coroutine->owner = this;
    // This one reference belongs to the function itself. It keeps the coroutine valid through the
    // first step, whatever that step does.
    coroutine->refCount = 1;
    // Newest first: the earliest started of several matches is the last one in the list.
    coroutine->next = m_ActiveCoroutines;
    // previousLink holds the address of the pointer that leads here, either the list head or the
    // previous node's next, so unlinking needs no search and no special case for the head.
    coroutine->previousLink = &m_ActiveCoroutines;
    if (m_ActiveCoroutines != nullptr)
        m_ActiveCoroutines->previousLink = &coroutine->next;
    m_ActiveCoroutines = coroutine;

    // Listed before its first step, so the coroutine can already be found and stopped from inside
    // it. That step may also destroy this component, so nothing below uses a member.
    coroutine->Resume();
    // Read before the release, which may free the coroutine. A count of 2 means something else
    // still holds it, so it goes on running; a count of 1 means it ended, and null is returned.
    const bool running = coroutine->refCount > 1;
    Coroutine::Release(coroutine);
    return running ? coroutine : nullptr;
}

Coroutine* MonoBehaviour::StartCoroutine(const char* name, MonoObject* argument)
{
    // Checked before the method is looked up or called, so on an inactive game object none of the
    // script's code runs.
    if (!IsActiveInHierarchy())
    {
        ErrorStringObject(
            Format("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name, GetName()),
            GetInstanceID());
        return nullptr;
    }
    ScriptingMethodMono method = FindMethod(name);
    if (!method.IsValid())
    {
        ErrorStringObject(Format("Coroutine '%s' couldn't be started!", name), GetInstanceID());
        return nullptr;
    }
    return CallMethodOrCoroutine(method, argument);
}

MonoObject* MonoBehaviour::StartCoroutineManaged(MonoObject* enumerator)
{
    if (!IsActiveInHierarchy())
    {
        ErrorStringObject(
            Format("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()),
            GetInstanceID());
        return nullptr;
    }
    // There is no starting method here, only the enumerator, so a failure is logged without a
    // method name. A coroutine that finishes in its first step also gives null.
    Coroutine* coroutine = CreateCoroutine(enumerator, ScriptingMethodMono());
    return coroutine != nullptr ? CreateManagedCoroutine(coroutine) : nullptr;
}

template<class Matches> void MonoBehaviour::StopCoroutinesMatching(Matches matches, bool all)
{
    // Pending steps are cancelled before the list is searched. The predicate is passed by address
    // and lives on this stack frame.
    if (DelayedCallManager* delayed = GetDelayedCallManagerPtr())
        delayed->CancelCallDelayed(GetInstanceID(), &ResumeCoroutineCallback, &MatchPendingStep<Matches>, &matches);
    for (;;)
    {
        Coroutine* chosen = nullptr;
        for (Coroutine* coroutine = m_ActiveCoroutines; coroutine != nullptr; coroutine = coroutine->next)
        {
            // No break: the last match wins. New coroutines are put at the front, so if A was
            // started before B the list is B, A and the scan ends on A, the earlier one.
            if (matches(coroutine))
                chosen = coroutine;
        }
        if (chosen == nullptr)
            return;
        // Unlinking shortens the list, which is what makes the loop end when all is set: each
        // round removes one match and then scans again from the head.
        chosen->Unlink();
        chosen->owner = nullptr;
        if (chosen->awaited != nullptr)
        {
            // The coroutine being waited for would continue this one through successor. Both
            // directions are cleared first and the reference for the wait is released last, since
            // that may free the coroutine.
            chosen->awaited->successor = nullptr;
            chosen->awaited = nullptr;
            Coroutine::Release(chosen);
        }
        if (!all)
            return;
    }
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    StopCoroutinesMatching([name](Coroutine* coroutine) { return coroutine->HasStartingMethodName(name); }, false);
}

void MonoBehaviour::StopCoroutineViaEnumerator(MonoObject* enumerator)
{
    StopCoroutinesMatching([enumerator](Coroutine* coroutine) { return coroutine->HasEnumerator(enumerator); }, false);
}

void MonoBehaviour::StopCoroutine(Coroutine* target)
{
    if (target == nullptr)
        return;
    // The target is compared by address and not dereferenced here, so a coroutine that is no
    // longer listed simply matches nothing.
    StopCoroutinesMatching([target](Coroutine* coroutine) { return coroutine == target; }, false);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (m_ActiveCoroutines == nullptr)
        return;
    StopCoroutinesMatching([](Coroutine*) { return true; }, true);
}

void MonoBehaviour::DetachCoroutines()
{
    // Relies on Unlink moving the list head to the next coroutine; the loop ends when the head is
    // null. No coroutine is resumed or released here.
    while (Coroutine* coroutine = m_ActiveCoroutines)
    {
        coroutine->Unlink();
        coroutine->owner = nullptr;
    }
}
