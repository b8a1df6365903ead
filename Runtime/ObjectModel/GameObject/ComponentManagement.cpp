/*
 * Plans and creates components on game objects, decides whether one may be removed, and finds
 * components across a hierarchy. A name is resolved to a class id and, for scripts, a managed
 * class; CanAddComponent then recurses through the requirements, and ProduceAndAddComponent builds
 * each entry of the finished plan. Two lists travel through that recursion: pending takes a class
 * before its requirements are examined, which stops repeats and cycles, while toAdd takes it
 * afterwards, which yields the creation order. CanRemoveComponent reads the same requirement table
 * from the other side. The three collecting queries differ just in the flags they hand to one
 * shared walk.
 */
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include <algorithm>
#include <cstring>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/GameObject/GameObjectHierarchyWalk.h"
#include "Runtime/ObjectModel/Scripting/ScriptingHost.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

using Kavri::Component;
using Kavri::GameObject;

namespace
{
bool IsAbstractClass(int classID)
{
    // An id without type information counts as not abstract.
    Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && rtti->isAbstract;
}

const char* ClassName(int classID) { return Object::ClassIDToString(classID).c_str(); }

void SetError(KavriStr* error, const KavriStr& message)
{
    // Replaces whatever text was there, whereas AddComponentsForType appends. A null error means
    // that the caller wants no message.
    if (error != nullptr)
        *error = message;
}

// printf into an engine string.
KavriStr Format(const char* format, const char* a, const char* b = "", const char* c = "", const char* d = "")
{
    // The first call measures, the second writes. Arguments that the format does not use are
    // ignored by printf, so the empty defaults are harmless.
    const int size = std::snprintf(nullptr, 0, format, a, b, c, d);
    // A negative size reports a formatting failure and would become a huge length in the cast
    // below, so it ends here together with the empty result.
    if (size <= 0)
        return KavriStr();
    KavriStr result;
    result.resize(static_cast<size_t>(size));
    // The size passed includes the terminating zero, which lands one past the last character of
    // the string. The resize above must therefore leave room for size + 1 bytes.
    std::snprintf(&result[0], static_cast<size_t>(size) + 1, format, a, b, c, d);
    return result;
}

bool PendingHasDerived(const ComponentsToAdd& pending, int baseClassID)
{
    for (const ComponentClassAndScript& entry : pending)
    {
        // A requirement may name a base class, as the audio filters do with AudioBehaviour, so a
        // planned class derived from it has to count as well.
        if (Object::IsDerivedFromClassID(entry.classID, baseClassID))
            return true;
    }
    return false;
}

bool IsScriptSubclass(ScriptingClassPtr klass, ScriptingClassPtr baseClass)
{
    // Planned engine components carry a null script class, so null has to mean "no match" here
    // rather than reach the host. Identical classes are then answered without asking the host.
    if (klass == nullptr || baseClass == nullptr)
        return false;
    if (klass == baseClass)
        return true;
    return GetScriptingHost().IsSubclassOrSame(klass, baseClass);
}

ScriptingClassPtr ManagedClassOf(Component* component)
{
    return GetScriptingHost().GetComponentManagedClass(component);
}

const char* ScriptClassName(ScriptingClassPtr klass)
{
    const char* name = klass != nullptr ? GetScriptingHost().GetClassName(klass) : nullptr;
    // Callers pass the result to %s and to string constructors, so a missing class or name becomes
    // an empty string, not null.
    return name != nullptr ? name : "";
}

MonoScript* FindScriptForClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? GetScriptingHost().FindScriptForClass(klass) : nullptr;
}

// The abstract rule of planning: a required abstract class cannot be planned; the message lists
// the concrete classes that would satisfy it.
bool CheckRequiredNotAbstract(GameObject& gameObject, int requiredClassID, KavriStr* error)
{
    // Tested ahead of CanAddComponent, which would also refuse an abstract class but with a
    // message about the class itself instead of the concrete ones to choose from.
    if (!IsAbstractClass(requiredClassID))
        return true;
    if (error != nullptr)
    {
        std::vector<int> concrete;
        Object::FindAllDerivedClasses(requiredClassID, concrete, true);
        KavriStr list;
        for (size_t i = 0; i < concrete.size(); ++i)
        {
            // Two candidates A and B give the text 'A' or 'B', which is inserted in the message as
            // a single argument.
            if (i > 0)
                list += " or ";
            list += "'";
            list += ClassName(concrete[i]);
            list += "'";
        }
        *error = Format("Adding component failed. Add required component of type %s to the game object '%s' first.",
                        list.c_str(), gameObject.GetName());
    }
    return false;
}

const char* ScriptValidityMessage(MonoScript* script, int validity)
{
    // The order of the tests decides which message wins. A file name mismatch (-3) is reported
    // even for an editor script, and an editor script is refused even when its validity is 0. Each
    // format holds exactly one %s, for the class name. A null result means that the script may be
    // added.
    const bool editorScript = GetScriptingHost().IsEditorScript(script);
    if (validity == -3)
        return "Can't add script behaviour %s. The scripts file name does not match the name of the class defined in "
               "the script!";
    if (editorScript)
        return "Can't add script behaviour %s because it is an editor script. To attach a script it needs to be "
               "outside the 'Editor' folder.";
    if (validity == -1)
        return "Script %s has not finished compilation yet. Please wait until compilation of the script has finished "
               "and try again.";
    if (validity == -4)
        return "Can't add script behaviour %s. The script class can't be abstract!";
    if (validity == -5)
        return "Can't add script behaviour %s. The script can't be an interface!";
    if (validity == -6)
        return "Can't add script behaviour %s. Generic MonoBehaviours are not supported!";
    if (validity != 0)
        return "Can't add script behaviour %s. The script needs to derive from MonoBehaviour!";
    return nullptr;
}

bool EqualsIgnoringAsciiCase(const char* a, const char* b)
{
    // Folds just the letters A to Z, so the result does not depend on the locale.
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        char ca = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a - 'A' + 'a') : *a;
        char cb = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b - 'A' + 'a') : *b;
        if (ca != cb)
            return false;
    }
    // The loop stops at the end of the shorter string, so equality needs both to have ended:
    // "Kavri" against "KavriEngine" compares a zero with 'E' and fails.
    return *a == *b;
}

// The script-only steps of planning: validity and the managed requirements.
bool CanAddScriptComponent(GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentsToAdd& toAdd,
                           ComponentsToAdd& pending, KavriStr* error)
{
    const char* scriptName = ScriptClassName(scriptClass);
    // A class without a script asset has no validity to check and goes straight on to its
    // requirements. A null script class has neither, so it passes this whole method.
    if (MonoScript* script = FindScriptForClass(scriptClass))
    {
        const int validity = GetScriptingHost().GetScriptValidity(script);
        if (const char* format = ScriptValidityMessage(script, validity))
        {
            SetError(error, Format(format, scriptName));
            return false;
        }
    }

    // Scripts: refuse a second component on the game object of a class that carries, itself or
    // through a base, the managed attribute DisallowMultipleComponent (the scripting host, once
    // the attribute exists).

    dynamic_array<ScriptingClassPtr> requiredTypes(kMemTempAlloc);
    if (scriptClass != nullptr)
        GetScriptingHost().GetRequiredTypes(scriptClass, requiredTypes);
    for (ScriptingClassPtr type : requiredTypes)
    {
        if (type == nullptr)
            continue;
        const char* nameSpace = GetScriptingHost().GetClassNamespace(type);
        // A required type can be an engine class or a script. The namespace separates them, so a
        // user's script that shares a name with an engine class but lives in another namespace is
        // not taken for the engine one.
        const int namedClassID = nameSpace != nullptr && EqualsIgnoringAsciiCase(nameSpace, "KavriEngine")
                                     ? Object::StringToClassID(ScriptClassName(type))
                                     : -1;
        // Engine names that are not components, such as GameObject, are turned back into -1 and
        // then treated like a script type.
        const int engineClassID =
            namedClassID != -1 && Object::IsDerivedFromClassID(namedClassID, ClassID(Component)) ? namedClassID : -1;

        // A planned engine component has no script class: its managed class is that of its
        // engine class, which derives from the required type exactly when the engine class
        // derives from the type's engine class. Without this test an engine class that the
        // planning already queued (a rigid body for a joint) would be queued a second time.
        bool satisfied = false;
        // The script being planned is already in pending, so a script that requires its own class
        // or one of its bases is satisfied by itself and does not recurse without end.
        for (const ComponentClassAndScript& entry : pending)
        {
            if (IsScriptSubclass(entry.scriptClass, type) ||
                (engineClassID != -1 && Object::IsDerivedFromClassID(entry.classID, engineClassID)))
                satisfied = true;
        }
        // Engine components have managed classes too, so this one test covers scripts and engine
        // components already on the game object.
        for (int i = 0; i < gameObject.GetComponentCount() && !satisfied; ++i)
            satisfied = IsScriptSubclass(ManagedClassOf(gameObject.GetComponentPtrAtIndex(i)), type);
        if (satisfied)
            continue;

        int plannedClassID;
        ScriptingClassPtr plannedScript = nullptr;
        if (engineClassID != -1)
        {
            plannedClassID = engineClassID;
        }
        else
        {
            // A required type that is neither an engine component nor backed by a script asset is
            // passed over; it does not refuse the addition.
            if (FindScriptForClass(type) == nullptr)
                continue;
            plannedClassID = ClassID(MonoBehaviour);
            plannedScript = type;
        }
        // The recursion lets a required script bring its own requirements. It appends to pending,
        // which is why the loop over pending above has to be finished by now.
        if (!CheckRequiredNotAbstract(gameObject, plannedClassID, error) ||
            !CanAddComponent(gameObject, plannedClassID, plannedScript, toAdd, pending, error))
            return false;
    }
    return true;
}

// The collected name list of CreateGameObject and AddComponentsByNames.
void AddComponentsFromList(GameObject& gameObject, const char* firstName, va_list names)
{
    if (firstName == nullptr)
        return;
    const char* name = firstName;
    while (name != nullptr)
    {
        KavriStr error;
        // A name that fails is logged and the loop goes on, so one bad name does not cost the game
        // object its other components.
        if (AddComponentByClassName(gameObject, name, &error) == nullptr)
            ErrorStringObject(error, gameObject.GetInstanceID());
        // The argument list must end with a null of type const char*, since nothing else stops the
        // reading. The list is used up afterwards and cannot be read again by the caller.
        name = va_arg(names, const char*);
    }
}

GameObject& CreateGameObjectList(const char* name, bool activate, int hideFlags, bool setHideFlags,
                                 const char* firstComponentName, va_list names)
{
    GameObject* gameObject = static_cast<GameObject*>(Object::Produce(ClassID(GameObject), 0, kMemBaseObject));
    // The separate switch tells "no flags given" from flags of 0: CreateGameObject passes 0 with
    // false and leaves the flags alone. They are set before any component is added, so the
    // kNotEditable test in CanAddComponent sees them.
    if (setHideFlags)
        gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    if (activate)
        gameObject->Activate();
    // Components come last, so with activate set each one is attached to a game object that has
    // already been activated.
    AddComponentsFromList(*gameObject, firstComponentName, names);
    return *gameObject;
}

void CollectInHierarchy(GameObject& root, int classID, bool exact, bool activeTest, bool includeInactive,
                        dynamic_array<Component*>& result)
{
    WalkGameObjectHierarchy(root, [&](GameObject& gameObject) {
        // Without activeTest every game object contributes. With it, an inactive one is skipped
        // unless includeInactive is set, and its children are still visited. Matches are appended,
        // and what result already held stays.
        if (!activeTest || includeInactive || gameObject.IsActive())
        {
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            {
                const int componentClassID = gameObject.GetComponentClassIDAtIndex(i);
                if (exact ? componentClassID == classID : Object::IsDerivedFromClassID(componentClassID, classID))
                    result.push_back(gameObject.GetComponentPtrAtIndex(i));
            }
        }
        return HierarchyWalkStep::kVisitChildren;
    });
}
} // namespace

bool CanAddAnotherComponent(GameObject& gameObject, int classID)
{
    // The class being added is the one looked up: a component of it or derived from it blocks the
    // addition, unless exactly this class id is in the table of classes that may repeat.
    if (gameObject.QueryComponentImplementation(classID) != nullptr && !AllowsMultipleComponents(classID))
        return false;
    return gameObject.FindConflictingComponentPtr(classID) == nullptr;
}

bool CanAddComponent(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, ComponentsToAdd& toAdd,
                     ComponentsToAdd& pending, KavriStr* error)
{
    // Example with an empty game object and ConstantForce: pending grows to ConstantForce,
    // Rigidbody, Transform as the recursion descends, and toAdd fills on the way back as
    // Transform, Rigidbody, ConstantForce. After a refusal both lists may hold part of a plan, so
    // toAdd is usable only when the result is true.
    const char* className = ClassName(classID);
    if (!Object::IsDerivedFromClassID(classID, ClassID(Component)))
    {
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
        return false;
    }
    if (Component* conflicting = gameObject.FindConflictingComponentPtr(classID))
    {
        SetError(error,
                 Format("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                        className, gameObject.GetName(), conflicting->GetClassName().c_str()));
        return false;
    }
    // The game object knows nothing of the components still being planned, so the conflict rule is
    // applied to them separately. This catches a requirement that clashes with another part of the
    // same plan.
    const std::vector<int>& conflicts = ConflictingComponentsFor(classID);
    for (const ComponentClassAndScript& entry : pending)
    {
        for (int conflict : conflicts)
        {
            if (Object::IsDerivedFromClassID(entry.classID, conflict))
            {
                SetError(error,
                         Format("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                className, gameObject.GetName(), ClassName(conflict)));
                return false;
            }
        }
    }
    // The conflicts on the game object were ruled out above with a message of their own, so a
    // failure here means a duplicate, as the message says.
    if (!CanAddAnotherComponent(gameObject, classID))
    {
        SetError(error,
                 Format("Can't add component '%s' to %s because such a component is already added to the game object!",
                        className, gameObject.GetName()));
        return false;
    }
    if (gameObject.IsPersistent() && gameObject.TestHideFlag(kNotEditable))
    {
        SetError(error, Format("Can't add component '%s' to %s because the game object is a generated prefab and can "
                               "only be modified through an AssetPostprocessor.",
                               className, gameObject.GetName()));
        return false;
    }
    if (IsAbstractClass(classID))
    {
        SetError(error, Format("Cannot add component of type '%s' because it is abstract. Add component of type that "
                               "is derived from '%s' instead.",
                               className, className));
        return false;
    }

    // This has to precede the requirements. If A needs B and B needs A, planning B finds A in
    // pending and stops; without the entry the two would call each other forever.
    pending.push_back(ComponentClassAndScript{classID, scriptClass});
    for (int requiredClassID : RequiredComponentsFor(classID))
    {
        // Evaluated anew for each requirement, because planning the previous one may have queued
        // this one too. TextMesh needs both Transform and MeshRenderer, and whichever is handled
        // first can already bring in the other.
        if (gameObject.QueryComponentImplementation(requiredClassID) != nullptr ||
            PendingHasDerived(pending, requiredClassID))
            continue;
        if (!CheckRequiredNotAbstract(gameObject, requiredClassID, error) ||
            !CanAddComponent(gameObject, requiredClassID, nullptr, toAdd, pending, error))
            return false;
    }

    if (classID == ClassID(MonoBehaviour) && !CanAddScriptComponent(gameObject, scriptClass, toAdd, pending, error))
        return false;
    // Appended after everything it needs, so the class first asked for ends up last in the plan.
    // AddComponentsForType relies on that for its return value.
    toAdd.push_back(ComponentClassAndScript{classID, scriptClass});
    return true;
}

Component* ProduceAndAddComponent(int classID, GameObject& gameObject, ScriptingClassPtr scriptClass,
                                  MonoScript* script, KavriStr* error)
{
    // Tests for the exact class, so a RectTransform does not block a Transform here. The two are
    // reconciled by EnsureUniqueTransform further down.
    if (classID == ClassID(Transform) &&
        gameObject.QueryComponentExactTypeImplementation(ClassID(Transform)) != nullptr)
    {
        SetError(error, Format("Can't add a %s component because one is already added.", ClassName(classID)));
        return nullptr;
    }
    Component* component = dynamic_pptr_cast<Component>(Object::Produce(classID, 0, kMemBaseObject));
    if (component == nullptr)
    {
        SetError(error,
                 Format("Can't add component because the component '%s' can't be produced.", ClassName(classID)));
        return nullptr;
    }
    // Gives the new object its default values before the game object can hand it out to others.
    component->Reset();
    gameObject.AddComponentInternal(component);

    if (classID == ClassID(MonoBehaviour))
    {
        // The id is taken while the component surely exists. After SetScript the pointer may be
        // dangling, so the check goes through the id and does not touch the component. A component
        // lost this way gives null without a message.
        const int instanceID = component->GetInstanceID();
        GetScriptingHost().SetScript(component, script, scriptClass);
        // The script may have destroyed its own component.
        if (Object::IDToPointer(instanceID) == nullptr)
            return nullptr;
    }

    // The defaults are applied again now that the component is attached and a script component has
    // its script. AwakeFromLoad must come after them, so that it sees the final values.
    component->Reset();
    component->SmartReset();
    // The first argument tells which of the two transform classes has just been added. This runs
    // before the component awakes.
    if (classID == ClassID(Transform) || classID == ClassID(RectTransform))
        gameObject.EnsureUniqueTransform(classID == ClassID(Transform), true);
    component->AwakeFromLoad(kCreatedFromCodeAwakeFromLoad);
    return component;
}

Component* AddComponentsForType(GameObject& gameObject, int classID, ScriptingClassPtr scriptClass, KavriStr* error)
{
    ComponentsToAdd toAdd(kMemTempAlloc);
    ComponentsToAdd pending(kMemTempAlloc);
    if (!CanAddComponent(gameObject, classID, scriptClass, toAdd, pending, error) || toAdd.empty())
        return nullptr;

    Component* result = nullptr;
    // Each component is attached and awake before the next is produced, so a Rigidbody finds its
    // Transform ready. A failed step does not stop the later ones, and result is overwritten each
    // time, so it reports on the last entry alone.
    for (const ComponentClassAndScript& entry : toAdd)
    {
        KavriStr stepError;
        result = ProduceAndAddComponent(entry.classID, gameObject, entry.scriptClass,
                                        FindScriptForClass(entry.scriptClass), &stepError);
        // A non-null result can therefore come with a non-empty error, when a required component
        // failed but the requested one was created. Callers should test the result and not the
        // text.
        if (error != nullptr && !stepError.empty())
            *error += stepError;
    }
    return result;
}

Component* AddComponentByClassName(GameObject& gameObject, const char* className, KavriStr* error)
{
    static const char kPrefix[] = "KavriEngine.";
    // The array size counts the terminating zero, so 13 - 1 = 12 characters are skipped and
    // "KavriEngine.Light" becomes "Light". The shortened name is also the one used for the script
    // lookup. className must not be null.
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0)
        className += sizeof(kPrefix) - 1;

    const int classID = Object::StringToClassID(className);
    // Engine classes come first, so a script with the same name as an engine component is not
    // reachable from here. An engine class that is no component still falls through to the
    // scripts.
    if (classID != -1 && Object::IsDerivedFromClassID(classID, ClassID(Component)))
        return AddComponentsForType(gameObject, classID, nullptr, error);

    ScriptingHost& host = GetScriptingHost();
    if (MonoScript* script = host.FindScriptByClassName(className))
        return AddComponentsForType(gameObject, ClassID(MonoBehaviour), host.GetScriptClass(script), error);

    // A known id at this point means an engine class that is not a component, which deserves a
    // different message from an unknown name.
    if (classID == -1)
        SetError(error, Format("Can't add component because class '%s' doesn't exist!", className));
    else
        SetError(error, Format("Can't add component because '%s' is not derived from Component.", className));
    return nullptr;
}

void AddComponentsByNamesList(GameObject& gameObject, const char* firstName, va_list names)
{
    // The va_list stays the caller's to end; the variadic functions below pair va_start and va_end
    // themselves.
    AddComponentsFromList(gameObject, firstName, names);
}

void AddComponentsByNames(GameObject& gameObject, const char* firstName, ...)
{
    va_list names;
    va_start(names, firstName);
    AddComponentsFromList(gameObject, firstName, names);
    va_end(names);
}

GameObject& CreateGameObject(const char* name, const char* firstComponentName, ...)
{
    va_list names;
    va_start(names, firstComponentName);
    GameObject& gameObject = CreateGameObjectList(name, true, 0, false, firstComponentName, names);
    va_end(names);
    return gameObject;
}

GameObject& CreateGameObjectWithHideFlags(const char* name, bool activate, int hideFlags,
                                          const char* firstComponentName, ...)
{
    va_list names;
    va_start(names, firstComponentName);
    GameObject& gameObject = CreateGameObjectList(name, activate, hideFlags, true, firstComponentName, names);
    va_end(names);
    return gameObject;
}

bool CanRemoveComponent(Component& component, KavriStr& error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component that is not attached gives false with error left as it was, so an empty error
    // does not prove success.
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const int classID = component.GetClassID();
    // Matches the exact class, so a RectTransform goes on to the dependency test.
    if (classID == ClassID(Transform))
    {
        error = Format("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call "
                       "'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                       gameObject->GetName());
        return false;
    }

    const bool isScript = classID == ClassID(MonoBehaviour);
    ScriptingClassPtr componentClass = isScript ? ManagedClassOf(&component) : nullptr;
    ScriptingClassPtr managedClass = ManagedClassOf(&component);
    // Counts the components that can stand in for this one, itself included: the same class id for
    // engine components, the same managed class for scripts.
    int matches = 0;
    KavriStr dependents;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Component* other = gameObject->GetComponentPtrAtIndex(i);
        if (other == nullptr)
            continue;
        const int otherClassID = gameObject->GetComponentClassIDAtIndex(i);
        if (other == &component || (!isScript && otherClassID == classID) ||
            (isScript && otherClassID == ClassID(MonoBehaviour) && componentClass != nullptr &&
             ManagedClassOf(other) == componentClass))
            ++matches;

        bool dependsOnIt = false;
        const std::vector<int>& required = RequiredComponentsFor(otherClassID);
        // The binary search works because the requirement lists are kept sorted. It looks for
        // exactly this class id: a ConstantForce lists Rigidbody, so it counts as a dependent when
        // the Rigidbody is to go.
        if (other != &component && std::binary_search(required.begin(), required.end(), classID))
            dependsOnIt = true;

        // A script depends on the component when one of its required types is matched by the
        // component and by nothing else on the game object.
        if (!dependsOnIt && other != &component && otherClassID == ClassID(MonoBehaviour))
        {
            ScriptingClassPtr otherClass = ManagedClassOf(other);
            dynamic_array<ScriptingClassPtr> types(kMemTempAlloc);
            if (otherClass != nullptr)
                GetScriptingHost().GetRequiredTypes(otherClass, types);
            for (ScriptingClassPtr type : types)
            {
                // Only types that the component itself fulfils matter; a requirement that it never
                // met cannot be broken by its removal.
                if (type == nullptr || !IsScriptSubclass(managedClass, type))
                    continue;
                bool matchedElsewhere = false;
                for (int j = 0; j < gameObject->GetComponentCount() && !matchedElsewhere; ++j)
                {
                    Component* candidate = gameObject->GetComponentPtrAtIndex(j);
                    // The dependent script is left out as well, so it cannot satisfy its own
                    // requirement and hide the dependency.
                    if (candidate != nullptr && candidate != &component && candidate != other)
                        matchedElsewhere = IsScriptSubclass(ManagedClassOf(candidate), type);
                }
                if (!matchedElsewhere)
                {
                    dependsOnIt = true;
                    break;
                }
            }
        }

        if (dependsOnIt)
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += GetComponentDisplayName(*other);
        }
    }

    // With two equal components matches is 2 and one may go despite the dependents, because the
    // other still serves them. With a count of 1 the removal is refused.
    if (!dependents.empty() && matches <= 1)
    {
        error = Format("Can't remove %s because %s depends on it", GetComponentDisplayName(component).c_str(),
                       dependents.c_str());
        return false;
    }
    // Clears text left from an earlier call, so after true the error is empty.
    error.clear();
    return true;
}

void SmartResetObject(Object& object)
{
    object.Reset();
    object.SmartReset();
    object.AwakeFromLoad(kDefaultAwakeFromLoad);
}

Component* GetComponentOfScriptType(GameObject& gameObject, int classID, ScriptingClassPtr type)
{
    // The script type plays no part for engine classes. For scripts a null type finds nothing,
    // rather than the first script at hand.
    if (classID != ClassID(MonoBehaviour))
        return gameObject.QueryComponentImplementation(classID);
    if (type == nullptr)
        return nullptr;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
            continue;
        Component* component = gameObject.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        // A script component that has no managed object is passed over, even if its class would
        // match.
        if (!GetScriptingHost().HasManagedObject(component))
            continue;
        if (IsScriptSubclass(ManagedClassOf(component), type))
            return component;
    }
    return nullptr;
}

Component* FindAncestorComponentExactType(GameObject& gameObject, int classID)
{
    // The climb runs over transforms, so a game object without one gives null at once, its own
    // components untested.
    Transform* transform = static_cast<Transform*>(gameObject.QueryComponentTransform());
    while (transform != nullptr)
    {
        if (GameObject* current = transform->GetGameObjectPtr())
        {
            if (Component* component = current->QueryComponentExactTypeImplementation(classID))
                return component;
        }
        transform = transform->GetParent();
    }
    return nullptr;
}

void CollectComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID,
                                 dynamic_array<Component*>& result)
{
    // Derived classes count and the root's own components are included, despite the name.
    CollectInHierarchy(gameObject, classID, false, true, includeInactive, result);
}

void CollectDerivedComponentsInHierarchy(GameObject& gameObject, int classID, dynamic_array<Component*>& result)
{
    // With the active test off, the includeInactive value has no effect here or in the next
    // function.
    CollectInHierarchy(gameObject, classID, false, false, true, result);
}

void CollectExactComponentsInHierarchy(GameObject& gameObject, int classID, dynamic_array<Component*>& result)
{
    CollectInHierarchy(gameObject, classID, true, false, true, result);
}

KavriStr GetComponentDisplayName(Component& component)
{
    if (component.GetClassID() == ClassID(MonoBehaviour))
    {
        // A script without a managed class is shown as " (Script)", with no name in front.
        KavriStr name(ScriptClassName(ManagedClassOf(&component)));
        name += " (Script)";
        return name;
    }
    return component.GetClassName();
}

KavriStr ObjectToString(Object* object)
{
    if (object == nullptr)
        return "null";
    KavriStr type;
    if (object->GetClassID() == ClassID(MonoBehaviour))
    {
        Component* component = static_cast<Component*>(object);
        ScriptingClassPtr klass = ManagedClassOf(component);
        const char* fullName = klass != nullptr ? GetScriptingHost().GetFullClassName(klass) : nullptr;
        // A light named Lamp becomes "Lamp (KavriEngine.Light)". A script whose class is unknown
        // gets empty parentheses instead of a null string.
        type = fullName != nullptr ? fullName : "";
    }
    else
    {
        type = "KavriEngine.";
        type += object->GetClassName();
    }
    return Format("%s (%s)", object->GetName(), type.c_str());
}
