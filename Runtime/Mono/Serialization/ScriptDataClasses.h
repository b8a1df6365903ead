#pragma once
// The managed classes that script data is compiled against, taken from the engine assembly and
// the core library by name and compared by identity. Refilled whenever the engine assembly's
// image changes (an assembly reload). A class the engine assembly does not declare stays null;
// fields of that kind are then not serialized.
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/ScriptingMethod.h"

struct ScriptDataClasses
{
    MonoImage* engineImage;
    // Where the class walk stops, and what a reference must derive from.
    MonoClass* engineObject;
    MonoClass* monoBehaviour;
    MonoClass* scriptableObject;
    MonoClass* systemObject;
    MonoClass* multicastDelegate;
    // Where a managed engine object keeps its instance ID ("m_InstanceID"); 0 when unknown.
    uint32_t instanceIDOffset;
    // Attributes.
    MonoClass* serializeField;
    MonoClass* serializePrivateVariables;
    MonoClass* formerlySerializedAs;
    // Serialization callbacks.
    MonoClass* serializationCallbackReceiver;
    MonoMethod* onBeforeSerialize;
    MonoMethod* onAfterDeserialize;
    // Math values.
    MonoClass* vector2;
    MonoClass* vector3;
    MonoClass* vector4;
    MonoClass* quaternion;
    MonoClass* rect;
    MonoClass* matrix4x4;
    MonoClass* bounds;
    MonoClass* color;
    MonoClass* color32;
    MonoClass* layerMask;
    // Classes wrapping a native value.
    MonoClass* animationCurve;
    MonoClass* gradient;
    MonoClass* rectOffset;
    MonoClass* guiStyle;
};

// The table for the engine assembly the scripting manager has loaded (all null without one).
// Safe from any thread once the assemblies are loaded.
const ScriptDataClasses& GetScriptDataClasses();
