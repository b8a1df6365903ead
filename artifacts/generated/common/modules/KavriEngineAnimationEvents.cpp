// Part of the animation binding file (included by KavriEngineAnimation.cpp, never compiled
// alone): animation events between the engine and scripts. A clip's events cross as managed
// KavriEngine.AnimationEvent objects, whose fields are read and written by name. The events the
// legacy states pass call their method by name on every script component of the animated game
// object, with the one argument the method's parameter asks for.
#include <cstring>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingMethod.h"

namespace
{
// The runtime's type codes of the parameters an event can fill by value.
const int kEventTypeInt32 = 0x08;
const int kEventTypeSingle = 0x0c;
const int kEventTypeString = 0x0e;

void* EventFieldSlot(MonoObject* object, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return field != nullptr ? reinterpret_cast<char*>(object) + scripting_field_get_offset(field) : nullptr;
}

template<class T> void StoreEventValue(MonoObject* object, const char* name, const T& value)
{
    if (void* slot = EventFieldSlot(object, name))
        std::memcpy(slot, &value, sizeof(value));
}

template<class T> T LoadEventValue(MonoObject* object, const char* name)
{
    T value{};
    if (const void* slot = EventFieldSlot(object, name))
        std::memcpy(&value, slot, sizeof(value));
    return value;
}

void StoreEventReference(MonoObject* object, const char* name, MonoObject* value)
{
    if (void* slot = EventFieldSlot(object, name))
    {
        typedef void (*StoreFunction)(void* slot, MonoObject* value);
        reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
    }
}

MonoObject* LoadEventReference(MonoObject* object, const char* name)
{
    const void* slot = EventFieldSlot(object, name);
    return slot != nullptr ? *static_cast<MonoObject* const*>(slot) : nullptr;
}

KavriStr LoadEventString(MonoObject* object, const char* name)
{
    MonoString* text = reinterpret_cast<MonoString*>(LoadEventReference(object, name));
    return text != nullptr ? scripting_cpp_string_for(text) : KavriStr();
}

MonoClass* AnimationEventClass()
{
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    return classes != nullptr ? classes->animationEvent : nullptr;
}

// The managed value of an event: its stored fields, where it comes from (1 a legacy state, 2 an
// animator, 0 neither) and the legacy state's wrapper. Null before the runtime's classes exist.
MonoObject* NewManagedAnimationEvent(const AnimationEvent& event)
{
    MonoClass* klass = AnimationEventClass();
    if (klass == nullptr)
        return nullptr;
    MonoObject* managed = scripting_object_new(klass);
    StoreEventValue(managed, "m_Time", event.time);
    StoreEventReference(managed, "m_FunctionName",
                        reinterpret_cast<MonoObject*>(scripting_string_new_str(event.functionName)));
    StoreEventReference(managed, "m_StringParameter",
                        reinterpret_cast<MonoObject*>(scripting_string_new_str(event.data)));
    StoreEventReference(managed, "m_ObjectReferenceParameter",
                        ScriptingWrapperForInstanceID(event.objectReferenceParameter.GetInstanceID(), false));
    StoreEventValue(managed, "m_FloatParameter", event.floatParameter);
    StoreEventValue(managed, "m_IntParameter", event.intParameter);
    StoreEventValue(managed, "m_MessageOptions", event.messageOptions);
    const int32_t source = event.stateSender != nullptr ? 1 : (event.animatorClipInfo != nullptr ? 2 : 0);
    StoreEventValue(managed, "m_Source", source);
    AnimationState* state = static_cast<AnimationState*>(const_cast<void*>(event.stateSender));
    StoreEventReference(managed, "m_StateSender", StateWrapper(state));
    if (event.animatorStateInfo != nullptr)
        StoreEventValue(managed, "m_AnimatorStateInfo",
                        *static_cast<const AnimatorStateInfo*>(event.animatorStateInfo));
    if (event.animatorClipInfo != nullptr)
        StoreEventValue(managed, "m_AnimatorClipInfo", *static_cast<const AnimatorClipInfo*>(event.animatorClipInfo));
    return managed;
}

// The engine's copy of a managed event (not null): the object parameter by its instance ID (0
// for null or a destroyed object); the runtime senders start empty.
AnimationEvent NativeAnimationEvent(MonoObject* managed)
{
    AnimationEvent event;
    event.time = LoadEventValue<float>(managed, "m_Time");
    event.functionName = LoadEventString(managed, "m_FunctionName");
    event.data = LoadEventString(managed, "m_StringParameter");
    Object* object = ScriptingObjectArgument<Object>(LoadEventReference(managed, "m_ObjectReferenceParameter"));
    event.objectReferenceParameter = PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0);
    event.floatParameter = LoadEventValue<float>(managed, "m_FloatParameter");
    event.intParameter = LoadEventValue<int32_t>(managed, "m_IntParameter");
    event.messageOptions = LoadEventValue<int32_t>(managed, "m_MessageOptions");
    return event;
}

// The wrapper of the event's object when the parameter's class can take it; null otherwise, so a
// method never receives an object of another class than it declares.
MonoObject* EventObjectArgument(const AnimationEvent& event, MonoClass* parameterClass)
{
    MonoObject* wrapper = ScriptingWrapperForInstanceID(event.objectReferenceParameter.GetInstanceID(), false);
    if (wrapper == nullptr)
        return nullptr;
    MonoClass* objectClass = scripting_object_get_class(wrapper);
    return objectClass == parameterClass || scripting_class_is_subclass_of(objectClass, parameterClass) ? wrapper
                                                                                                        : nullptr;
}

// Adds the argument the method's one parameter asks for; false when the method takes more than
// one parameter or one of a type an event cannot fill.
bool AddEventArgument(const AnimationEvent& event, const ScriptingMethodMono& method, ScriptingArguments& arguments)
{
    const int count = scripting_method_get_argument_count(method.method);
    if (count == 0)
        return true;
    if (count > 1)
        return false;
    MonoType* type = scripting_method_get_argument_type(method.method, 0);
    if (type == nullptr)
        return false;
    const int code = scripting_type_get_type(type);
    MonoClass* klass = scripting_class_from_type(type);
    const CommonScriptingClasses* classes = GetCommonScriptingClassesPtr();
    if (code == kEventTypeSingle)
        arguments.AddFloat(event.floatParameter);
    else if (code == kEventTypeInt32)
        arguments.AddInt(event.intParameter);
    else if (code == kEventTypeString)
        arguments.AddString(event.data);
    else if (klass != nullptr && klass == AnimationEventClass())
        arguments.AddObject(NewManagedAnimationEvent(event));
    else if (klass != nullptr && classes != nullptr && classes->engineObject != nullptr &&
             (klass == classes->engineObject || scripting_class_is_subclass_of(klass, classes->engineObject)))
        arguments.AddObject(EventObjectArgument(event, klass));
    else if (klass != nullptr && scripting_class_is_enum(klass))
        arguments.AddEnum(event.intParameter);
    else
        return false;
    return true;
}

// Calls the event's method on one script component; false when the component has no managed
// instance or no method of that name. Objects destroyed by the method go at the end of the frame.
bool FireAnimationEventOnBehaviour(AnimationEvent& event, MonoBehaviour& behaviour, AnimationState* state)
{
    MonoObject* instance = behaviour.GetInstance();
    if (instance == nullptr)
        return false;
    ScriptingMethodMono method = behaviour.FindMethod(event.functionName.c_str());
    if (!method.IsValid())
        return false;
    event.stateSender = state;
    ScriptingInvocation invocation(method);
    invocation.object = instance;
    invocation.contextInstanceID = behaviour.GetInstanceID();
    if (AddEventArgument(event, method, invocation.arguments))
    {
        const bool wasDisabled = GetDisableImmediateDestruction();
        SetDisableImmediateDestruction(true);
        MonoObject* result = invocation.Invoke();
        SetDisableImmediateDestruction(wasDisabled);
        if (result != nullptr)
            MonoBehaviour::StartCoroutineIfEnumerator(instance, method, result);
    }
    else
    {
        const KavriStr className = behaviour.GetScriptClassName();
        ErrorStringObject(Format("Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                                 "parameters and the parameter can only be: string, float, int, enum, Object and "
                                 "AnimationEvent.",
                                 event.functionName.c_str(), className.c_str()),
                          behaviour.GetInstanceID());
    }
    event.stateSender = nullptr;
    event.animatorStateInfo = nullptr;
    event.animatorClipInfo = nullptr;
    return true;
}

// Calls the event's method on every script component of the component's game object, in
// component order; nothing when the game object is not active. Components are visited by
// instance ID: a method may add or remove components.
void SendAnimationEventToScripts(const AnimationEvent& stored, Kavri::GameObject* gameObject, AnimationState* state)
{
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    dynamic_array<int> components(kMemTempAlloc);
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
        if (gameObject->GetComponentClassIDAtIndex(i) == ClassID(MonoBehaviour))
            components.push_back(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID());
    AnimationEvent event = stored;
    for (int componentID : components)
        if (MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::IDToPointer(componentID)))
            FireAnimationEventOnBehaviour(event, *behaviour, state);
}

void SendLegacyAnimationEvent(const AnimationEvent& event, Animation& owner, AnimationState& state)
{
    SendAnimationEventToScripts(event, owner.GetGameObjectPtr(), &state);
}

// An Animator's event: the managed event carries the state and clip that fired it.
void SendAnimatorAnimationEvent(const AnimationEvent& event, Animator& animator)
{
    SendAnimationEventToScripts(event, animator.GetGameObjectPtr(), nullptr);
}

void AnimationClip_CUSTOM_AddEventInternal(MonoObject* self, MonoObject* event)
{
    AnimationClip& clip = ScriptingSelf<AnimationClip>(self);
    if (event == nullptr)
        Scripting::RaiseNullException("The animation event is null");
    clip.AddEvent(NativeAnimationEvent(event));
}

// A null array gives no events; a null element raises before anything changes.
void AnimationClip_CUSTOM_SetEventsInternal(MonoObject* self, MonoArray* events)
{
    AnimationClip& clip = ScriptingSelf<AnimationClip>(self);
    const size_t count = mono_array_length_safe_wrapper(events);
    for (size_t i = 0; i < count; ++i)
        if (*scripting_array_ref_ptr(events, i) == nullptr)
            Scripting::RaiseNullException("Element %d is null", int(i));
    std::vector<AnimationEvent> converted;
    converted.reserve(count);
    for (size_t i = 0; i < count; ++i)
        converted.push_back(NativeAnimationEvent(*scripting_array_ref_ptr(events, i)));
    clip.SetEvents(converted);
}

MonoArray* AnimationClip_CUSTOM_GetEventsInternal(MonoObject* self)
{
    const std::vector<AnimationEvent>& events = ScriptingSelf<AnimationClip>(self).GetEvents();
    MonoClass* klass = AnimationEventClass();
    if (klass == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(klass, events.size());
    for (size_t i = 0; i < events.size(); ++i)
        scripting_array_set_ref(array, i, NewManagedAnimationEvent(events[i]));
    return array;
}

void AnimationClip_CUSTOM_INTERNAL_get_localBounds(MonoObject* self, AABB& value)
{
    value = ScriptingSelf<AnimationClip>(self).GetBounds();
}
void AnimationClip_CUSTOM_INTERNAL_set_localBounds(MonoObject* self, const AABB& value)
{
    ScriptingSelf<AnimationClip>(self).SetBounds(value);
}
} // namespace
