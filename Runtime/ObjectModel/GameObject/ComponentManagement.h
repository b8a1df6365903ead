#pragma once
// Adding and removing components with their rules: classes that need others on the same game
// object (a renderer needs a transform), classes that exclude others (a 3D and a 2D rigid body),
// and classes of which one game object may hold only one. An addition is planned completely
// (the requested class with every component it needs, requirements first) before the first
// component is created, so a refused addition leaves the game object unchanged.
//
// Script components (class 114) bring their own requirements from their managed classes; the
// scripting host answers those questions (ScriptingHost). Without a host a script class has no
// script asset, no requirements and no restriction.
//
// The rules of the engine's classes are tables of their own (ComponentRequirements.h, included
// here: every caller that plans additions reads them).
#include <cstdarg>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/ObjectModel/GameObject/ComponentRequirements.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Scripting/ScriptingTypes.h"

class MonoScript;

// One planned component: its class and, for a script component, its managed class.
struct ComponentClassAndScript
{
    int classID;
    ScriptingClassPtr scriptClass;
};
typedef dynamic_array<ComponentClassAndScript> ComponentsToAdd;

// False when the game object already has a component derived from the class (and the class is
// not one that may appear several times), or when a component conflicts with it.
bool CanAddAnotherComponent(Kavri::GameObject& gameObject, int classID);

// Plans an addition: true when it may proceed, with toAdd holding the components to create in
// dependency order. A refusal writes its message into error when one is given.
bool CanAddComponent(Kavri::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, ComponentsToAdd& toAdd,
                     ComponentsToAdd& pending, KavriStr* error);

// Plans, then creates every planned component; returns the requested one (the last created),
// or null. Messages of failed creation steps are appended to error.
Kavri::Component* AddComponentsForType(Kavri::GameObject& gameObject, int classID, ScriptingClassPtr scriptClass,
                                       KavriStr* error);
// Creates and attaches one component without planning.
Kavri::Component* ProduceAndAddComponent(int classID, Kavri::GameObject& gameObject, ScriptingClassPtr scriptClass,
                                         MonoScript* script, KavriStr* error);
// By engine class name (an optional "KavriEngine." prefix is skipped) or script class name.
Kavri::Component* AddComponentByClassName(Kavri::GameObject& gameObject, const char* className, KavriStr* error);
// Adds the first name and every further name up to the null entry, logging each failure.
void AddComponentsByNames(Kavri::GameObject& gameObject, const char* firstName, ...);
void AddComponentsByNamesList(Kavri::GameObject& gameObject, const char* firstName, va_list names);

// A new active game object named name with the components of the null-terminated name list.
Kavri::GameObject& CreateGameObject(const char* name, const char* firstComponentName, ...);
Kavri::GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                                 const char* firstComponentName, ...);

// True when nothing on the game object depends on the component; otherwise error names the
// dependents.
bool CanRemoveComponent(Kavri::Component& component, KavriStr& error);

// Reset, SmartReset, then AwakeFromLoad with the default mode.
void SmartResetObject(Object& object);

// --- Queries ---
// For class 114 the first script component whose managed class is or derives from the type.
Kavri::Component* GetComponentOfScriptType(Kavri::GameObject& gameObject, int classID, ScriptingClassPtr type);
// From the game object up through its transform's parents: the first component of exactly
// the class.
Kavri::Component* FindAncestorComponentExactType(Kavri::GameObject& gameObject, int classID);
// Depth-first pre-order over the hierarchy; the game object's own components are taken when it
// is active in the hierarchy or includeInactive is set (children are visited either way).
void CollectComponentsInChildren(Kavri::GameObject& gameObject, bool includeInactive, int classID,
                                 dynamic_array<Kavri::Component*>& result);
void CollectDerivedComponentsInHierarchy(Kavri::GameObject& gameObject, int classID,
                                         dynamic_array<Kavri::Component*>& result);
void CollectExactComponentsInHierarchy(Kavri::GameObject& gameObject, int classID,
                                       dynamic_array<Kavri::Component*>& result);

// "Name (Script)" for script components, else the class name.
KavriStr GetComponentDisplayName(Kavri::Component& component);
// "null", or "name (KavriEngine.ClassName)" (a script's full class name for class 114).
KavriStr ObjectToString(Object* object);
