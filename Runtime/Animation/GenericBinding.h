#pragma once
// Generic binding: a compiled clip binding (ClipGenericBinding: path hash, attribute hash, class,
// custom type, reference flag) meets the transform its path resolved to and becomes a
// BoundProperty, the address of the value inside a live component (or what a custom binding
// needs) with how to read and write it. The Animator binds every value of its animation set this
// way and writes through SetBoundFloatValue and SetBoundPPtrValue every frame.
//
// A native class's animatable fields are listed once, from the first component of the class
// bound, by the CRC-32 of each field's dotted path ("m_Color.r") with its byte offset: floats,
// bools and bytes stored as booleans (a field flagged not animatable never binds). Custom
// bindings are the ones other libraries registered (AnimationBindingCache.h). A script's stored
// float and bool fields (class 114) are listed the same way once per script class, from the type
// tree of the first script component of the class bound: the fields inside its managed object,
// by the CRC-32 of their dotted path ("settings.speed"), and its top-level fields that hold
// engine objects (a Sprite, a Material: the scripting host names them and their class), by the
// CRC-32 of their name, for object-reference curves. The managed object may move, so a script
// field's record keeps its offset and asks the scripting host for the object at every access
// (none: nothing is written, 0 is read). A reference field is given only objects of its class:
// any other object stores none, so managed code never meets an object of the wrong type. ClearScriptPropertyLists drops
// the script lists (the global callbacks' animationBindingHook holds it); they are rebuilt on the next binding.
//
// Bound kinds: 0 none, 5 float field, 6 boolean byte, 7 the game object's own active state,
// 9 a script's object-reference field, 20 to 24 custom. Binding results: 100001 boolean, 100002
// float, a class ID for a script's reference field (the class it holds), -1 unbound (the record
// then has kind 0; a failed custom binding leaves the caller's record as it was). A float curve
// never binds a reference field, nor a reference curve a float. Main thread only.
#include <cstdint>
#include "Runtime/Animation/AnimationBinding.h"

class Object;
class Transform;
struct ClipGenericBinding;

enum BoundPropertyKind : int32_t
{
    kBoundNone = 0,
    kBoundFloat = 5,
    kBoundBool = 6,
    kBoundGameObjectActive = 7,
    kBoundScriptObject = 9,
};

struct BoundProperty
{
    void* targetField = nullptr;    // inside targetObject (custom bindings and script fields: unused)
    uint32_t scriptField = 0;       // script fields: the offset inside the script's managed object
    bool inScript = false;          // a field of targetObject's managed object
    int32_t referencedClassID = -1; // kBoundScriptObject: the class of the objects it holds
    int32_t kind = kBoundNone;      // a BoundPropertyKind or a custom type
    IAnimationBinding* customBinding = nullptr;
    BoundCurve custom;              // what the custom binding made of the value
    Object* targetObject = nullptr; // null when unbound
};

// Binds a float curve's binding on the game object of the transform its path resolved to.
int32_t BindGenericFloat(const ClipGenericBinding& binding, Transform& transform, BoundProperty& bound);
// Binds an object-reference curve's binding (custom bindings and script reference fields).
int32_t BindGenericPPtr(const ClipGenericBinding& binding, Transform& transform, BoundProperty& bound);

// Writes a value; true when a field's stored value changed (booleans: beyond ±0.001 is true).
bool SetBoundFloatValue(const BoundProperty& bound, float value);
float GetBoundFloatValue(const BoundProperty& bound);
bool SetBoundPPtrValue(const BoundProperty& bound, int32_t instanceID);
int32_t GetBoundPPtrValue(const BoundProperty& bound);
// Tells a target whose values changed (AwakeFromLoad with the animation mode).
void AwakeBoundTarget(Object& target);

// Frees the script classes' field lists (rebuilt on use).
void ClearScriptPropertyLists();
// Frees every field list (the start-up registry's clean-up; lists are rebuilt on use).
void CleanupGenericBindingLists();
