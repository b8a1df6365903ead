// KavriEngine.MonoBehaviour: delayed method calls (Invoke) and coroutines of script components.
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourInvoke.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"

namespace
{
// Self of the coroutine calls: a live engine object that is a script component.
MonoBehaviour& CoroutineSelf(MonoObject* self, const char* refusal)
{
    // Self is fetched as the base Object so that the test below, and not the fetch, decides
    // whether it is a script component.
    Object& object = ScriptingSelf<Object>(self);
    // An instance ID of 0 is refused in the same way as an object of another class. The caller's
    // text goes through "%s", so a percent sign in it would not be read as a format.
    if (object.GetInstanceID() == 0 || !object.IsDerivedFrom(ClassID(MonoBehaviour)))
        Scripting::RaiseArgumentException("%s", refusal);
    // The cast checks nothing at run time. It is valid only because the raise above does not
    // return for an object of another class.
    return static_cast<MonoBehaviour&>(object);
}

const char* const kStartRefusal = "Coroutines can only be started from a MonoBehaviour";
const char* const kStopRefusal = "Coroutines can only be stopped on a MonoBehaviour";

// The managed constructor of every script: the native half is made by the engine, so there is
// nothing to do here.
void MonoBehaviour_CUSTOM_Constructor(MonoObject*) {}

void MonoBehaviour_CUSTOM_Invoke(MonoObject* self, ICallString methodName, float time)
{
    MonoBehaviour& behaviour = ScriptingSelf<MonoBehaviour>(self);
    // The same call as in InvokeRepeating, with a repeat rate of 0 for an invocation that does not
    // repeat.
    InvokeDelayed(behaviour, methodName.AsUTF8().c_str(), time, 0.0F);
}

void MonoBehaviour_CUSTOM_InvokeRepeating(MonoObject* self, ICallString methodName, float time, float repeatRate)
{
    MonoBehaviour& behaviour = ScriptingSelf<MonoBehaviour>(self);
    // Checked before the name is converted: the raise leaves this frame without its destructors.
    if (!IsValidInvokeRepeatRate(repeatRate))
        Scripting::RaiseFormattedException("Invoke repeat rate has to be larger than 0.00001F)");
    // Only a rate that passed the test above arrives here, which keeps a repeating call apart from
    // the rate of 0 that Invoke passes.
    InvokeDelayed(behaviour, methodName.AsUTF8().c_str(), time, repeatRate);
}

void MonoBehaviour_CUSTOM_CancelInvoke(MonoObject* self, ICallString methodName)
{
    MonoBehaviour& behaviour = ScriptingSelf<MonoBehaviour>(self);
    CancelInvoke(behaviour, methodName.AsUTF8().c_str());
}

void MonoBehaviour_CUSTOM_Internal_CancelInvokeAll(MonoObject* self)
{
    // A null name stands for all methods, so every pending invocation of this behaviour is
    // cancelled; CancelInvoke above names a single method.
    CancelInvoke(ScriptingSelf<MonoBehaviour>(self), nullptr);
}

bool MonoBehaviour_CUSTOM_IsInvoking(MonoObject* self, ICallString methodName)
{
    MonoBehaviour& behaviour = ScriptingSelf<MonoBehaviour>(self);
    return IsInvoking(behaviour, methodName.AsUTF8().c_str());
}

bool MonoBehaviour_CUSTOM_Internal_IsInvokingAll(MonoObject* self)
{
    // As in the cancelling call, null asks about any method and not a particular one.
    return IsInvoking(ScriptingSelf<MonoBehaviour>(self), nullptr);
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    // The routine is tested before self, so a null routine is what gets reported when both are
    // bad.
    Scripting::RaiseIfNull(routine);
    return CoroutineSelf(self, kStartRefusal).StartCoroutineManaged(routine);
}

MonoObject* MonoBehaviour_CUSTOM_StartCoroutine(MonoObject* self, ICallString methodName, MonoObject* value)
{
    Scripting::RaiseIfNull(methodName.str);
    MonoBehaviour& behaviour = CoroutineSelf(self, kStartRefusal);
    Coroutine* coroutine = behaviour.StartCoroutine(methodName.AsUTF8().c_str(), value);
    // A null coroutine is passed to the script as null; a managed object is created only when
    // there is a native coroutine to stand behind it.
    return coroutine != nullptr ? CreateManagedCoroutine(coroutine) : nullptr;
}

void MonoBehaviour_CUSTOM_StopCoroutine(MonoObject* self, ICallString methodName)
{
    MonoBehaviour& behaviour = ScriptingSelf<MonoBehaviour>(self);
    // This overload takes self directly as a MonoBehaviour, so kStopRefusal is not used; the two
    // overloads below go through CoroutineSelf.
    behaviour.StopCoroutine(methodName.AsUTF8().c_str());
}

void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(MonoObject* self, MonoObject* routine)
{
    Scripting::RaiseIfNull(routine);
    CoroutineSelf(self, kStopRefusal).StopCoroutineViaEnumerator(routine);
}

void MonoBehaviour_CUSTOM_StopCoroutine_Auto(MonoObject* self, MonoObject* routine)
{
    // The null test is made on the native coroutine taken out of the managed object, so an object
    // with no coroutine behind it raises as well.
    Coroutine* coroutine = GetCoroutineFromManaged(routine);
    Scripting::RaiseIfNull(coroutine);
    CoroutineSelf(self, kStopRefusal).StopCoroutine(coroutine);
}

void MonoBehaviour_CUSTOM_StopAllCoroutines(MonoObject* self)
{
    ScriptingSelf<MonoBehaviour>(self).StopAllCoroutines();
}

bool MonoBehaviour_Get_Custom_PropUseGUILayout(MonoObject* self)
{
    return ScriptingSelf<MonoBehaviour>(self).GetUseGUILayout();
}

void MonoBehaviour_Set_Custom_PropUseGUILayout(MonoObject* self, bool value)
{
    ScriptingSelf<MonoBehaviour>(self).SetUseGUILayout(value);
}
} // namespace
