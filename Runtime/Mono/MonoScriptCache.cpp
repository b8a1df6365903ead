/*
 * Builds and shares the record of which managed method answers each engine message for a script
 * class. GetOrCreateScriptCache hashes the class's names and asks the scripting manager for a
 * cache registered under that key. Failing that it makes one: ClassifyScript picks the kind, and
 * for a valid kind MethodTableBuilder fills the method table, logging script errors for signatures
 * that do not fit. A new cache enters the registry last, once it is complete, because other
 * threads can find it from then on. Release leaves the counting to the manager while there is one
 * and does it alone otherwise.
 */
#include "Runtime/Mono/MonoScriptCache.h"
#include <map>
#include "Runtime/Foundation/Hash/MurmurHash.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Messages/MessageDispatch.h"

namespace
{
// Hashes made with different seeds cannot be compared, so a key has to come from
// GetScriptCacheKeyHash.
const uint32_t kKeySeed = 0xD00DD00Du;
// "Script error" texts are script compile errors of the log.
const int kScriptErrorMode = kScriptCompileError | kLog;

// Indexed by ScriptMethodSlot, so the order must match that enum entry for entry. "Start" and
// "Main" stand here twice: slots 4 and 5 take the plain methods only, slots 10 and 11 take
// coroutines as well (see CheckFixedSlot).
const char* const kFixedSlotNames[kFixedMethodSlotCount] = {"Update",
                                                            "LateUpdate",
                                                            "FixedUpdate",
                                                            "Awake",
                                                            "Start",
                                                            "Main",
                                                            "OnRenderObject",
                                                            "OnEnable",
                                                            "OnDisable",
                                                            "OnDisableINTERNAL",
                                                            "Start",
                                                            "Main",
                                                            "OnRenderImage",
                                                            "OnDrawGizmos",
                                                            "OnGUI",
                                                            "OnValidate",
                                                            "OnSerializeNetworkView",
                                                            "OnNetworkInstantiate",
                                                            "OnDestroy",
                                                            "OnAudioFilterRead",
                                                            "OnDidApplyAnimationProperties",
                                                            "OnStateEnter",
                                                            "OnStateExit",
                                                            "OnStateUpdate",
                                                            "OnStateMove",
                                                            "OnStateIK",
                                                            "OnStateMachineEnter",
                                                            "OnStateMachineExit"};

// One method per name: emplace leaves an existing entry alone, and CollectInstanceMethods relies
// on that to settle hiding.
typedef std::map<KavriStr, ScriptingMethodMono> MethodsByName;

void ScriptError(const KavriStr& text, const Object* context)
{
    // Without a context object the message carries instance ID 0.
    DebugStringToFile(text, 0, "Runtime/Mono/MonoScriptCache", 0, kScriptErrorMode,
                      context != nullptr ? context->GetInstanceID() : 0);
}

// Null when the argument's type is not available; both callers treat that as a class of its own
// that they must test for.
MonoClass* ParameterClass(MonoMethod* method, int index)
{
    MonoType* type = scripting_method_get_argument_type(method, index);
    return type != nullptr ? scripting_class_from_type(type) : nullptr;
}

// Serves to recognise coroutines. The result is compared for identity with IEnumerator, so a
// method declared to return some other type that implements it does not count as one.
MonoClass* ReturnClass(MonoMethod* method)
{
    MonoType* type = scripting_method_get_return_type(method);
    return type != nullptr ? scripting_class_from_type(type) : nullptr;
}

// Each instance method of the class and its bases up to and including the engine's Object, by
// name: the first declaration in the most derived class hides overloads and base methods.
MethodsByName CollectInstanceMethods(MonoClass* klass, MonoClass* engineObject)
{
    MethodsByName methods;
    dynamic_array<ScriptingMethodMono> declared(kMemTempAlloc);
    // Runs from the derived class towards its bases. If B derives from A and both declare Update,
    // B's is entered first and the later emplace of A's changes nothing; walking the other way
    // would pick the base's method.
    for (MonoClass* current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        // Emptied for each class, so one buffer serves the whole walk.
        declared.resize(0);
        scripting_class_get_methods(current, declared);
        for (const ScriptingMethodMono& method : declared)
        {
            // Static methods are dropped before they reach the map, so a static method does not
            // hide an instance method of the same name in a base class.
            if (method.isInstance)
                methods.emplace(scripting_method_get_name(method.method), method);
        }
        // Tested after the class was collected, so the engine's Object still contributes its
        // methods while its own bases do not. With a null engineObject the walk runs on to the
        // root class.
        if (current == engineObject)
            break;
    }
    return methods;
}

// Fills the method table of one cache in a single Build call. It borrows the cache, the common
// classes, the manager and the context object, so it must not outlive them;
// BuildScriptCacheMethods makes and drops it within one statement.
class MethodTableBuilder
{
public:
    // Reads the class name from cache.klass, which must therefore not be null. That holds because
    // tables are built for valid kinds only, and ClassifyScript gives a null class
    // kScriptKindMissing.
    MethodTableBuilder(MonoScriptCache& cache, const CommonScriptingClasses& common, const ScriptingManager* manager,
                       const Object* context)
        : m_Cache(cache), m_Common(common), m_Manager(manager), m_Context(context),
          m_ClassName(scripting_class_get_name(cache.klass))
    {
    }

    void Build()
    {
        const MessageHandler* handler = GetMessageHandlerPtr();
        const int messageCount = handler != nullptr ? handler->GetMessageCount() : 0;
        // Each slot starts out empty and stays so where no method fits, so a user of the table has
        // to test IsValid. With 28 fixed slots, message 3 lies at index 31. The message count is
        // read once, here: a message registered afterwards has no slot in this cache.
        m_Cache.methods.resize(kFixedMethodSlotCount + messageCount, ScriptingMethodMono());
        const MethodsByName methods = CollectInstanceMethods(m_Cache.klass, m_Common.engineObject);
        for (int slot = 0; slot < kFixedMethodSlotCount; ++slot)
        {
            // From slot 21 on the name map is not used: it reaches up to the engine's Object and
            // could therefore also offer the methods that StateMachineBehaviour itself declares.
            if (slot >= kSlotStateEnter)
            {
                m_Cache.methods[slot] = StateMachineMethod(slot);
                continue;
            }
            const MethodsByName::const_iterator found = methods.find(kFixedSlotNames[slot]);
            if (found != methods.end())
                m_Cache.methods[slot] = CheckFixedSlot(slot, found->second);
        }
        for (int messageID = 0; messageID < messageCount; ++messageID)
        {
            const MessageIdentifier identifier = handler->MessageIDToMessageIdentifier(messageID);
            // A message that does not go to scripts keeps its empty slot, so the indexes of the
            // messages after it do not shift.
            if ((identifier.options & MessageIdentifier::kMessageToScripts) == 0)
                continue;
            const MethodsByName::const_iterator found = methods.find(identifier.name);
            // Only the parameters decide here. Unlike CheckFixedSlot, this path does not look at
            // the return type.
            if (found != methods.end() && CheckMessage(identifier, found->second.method))
                m_Cache.methods[kFixedMethodSlotCount + messageID] = found->second;
        }
    }

private:
    // Returns the method if its signature suits the slot and an empty one if not. Slots whose
    // callbacks take parameters are settled inside the switch; those that get past it must take
    // none.
    ScriptingMethodMono CheckFixedSlot(int slot, const ScriptingMethodMono& method)
    {
        MonoMethod* m = method.method;
        switch (slot)
        {
            case kSlotSerializeNetworkView:
                // This callback has a short and a long form. A count other than 1, such as 0 or 3,
                // goes on to the two-parameter check and fails there.
                if (scripting_method_get_argument_count(m) == 1)
                    return CheckParameters(method, {m_Common.bitStream});
                return CheckParameters(method, {m_Common.bitStream, m_Common.networkMessageInfo});
            case kSlotRenderImage: return CheckParameters(method, {m_Common.renderTexture, m_Common.renderTexture});
            case kSlotNetworkInstantiate: return CheckParameters(method, {m_Common.networkMessageInfo});
            case kSlotAudioFilterRead: return CheckParameters(method, {m_Common.floatSingleArray, m_Common.int32});
            default: break;
        }
        const char* name = kFixedSlotNames[slot];
        if (scripting_method_get_argument_count(m) != 0)
        {
            ScriptError(Format("Script error (%s): %s() can not take parameters.", m_ClassName.c_str(), name),
                        m_Context);
            return ScriptingMethodMono();
        }
        // A Start that returns IEnumerator is refused for slot 4 and accepted for slot 10, while a
        // plain Start fills both. So an empty slot 4 beside a filled slot 10 marks a coroutine;
        // Main works the same way with slots 5 and 11.
        const bool coroutine = m_Common.iEnumerator != nullptr && ReturnClass(m) == m_Common.iEnumerator;
        if (!coroutine || slot == kSlotCoroutineStart || slot == kSlotCoroutineMain)
            return method;
        // Start and Main are refused without a message, since their coroutine form is allowed and
        // finds its place in the other slot. For the rest, such as Update, returning IEnumerator
        // is an error the user has to hear about.
        if (slot != kSlotStart && slot != kSlotMain)
            ScriptError(Format("Script error (%s): %s() can not be a coroutine.", m_ClassName.c_str(), name),
                        m_Context);
        return ScriptingMethodMono();
    }

    // State machine callbacks count only where a class below StateMachineBehaviour declares them.
    ScriptingMethodMono StateMachineMethod(int slot)
    {
        if (m_Common.stateMachineBehaviour == nullptr)
            return ScriptingMethodMono();
        // Stops before StateMachineBehaviour, whose own declarations would otherwise fill the
        // slots of each derived class. The first declaration found decides even when its check
        // fails: a wrong override is not replaced by a base class's good one.
        for (MonoClass* current = m_Cache.klass; current != nullptr && current != m_Common.stateMachineBehaviour;
             current = scripting_class_get_parent(current))
        {
            // Searches this one class, so that the loop controls how far up the search goes, and
            // accepts any argument count, so that a method with the wrong number is found and
            // reported instead of overlooked.
            const ScriptingMethodMono method = scripting_method_find_by_name(
                current, kFixedSlotNames[slot], kAnyArgumentCount, kScriptingMethodDeclaredOnly);
            if (!method.IsValid())
                continue;
            // The two state machine callbacks get no state info, hence two parameters instead of
            // three.
            if (slot >= kSlotStateMachineEnter)
                return CheckParameters(method, {m_Common.animator, m_Common.int32});
            return CheckParameters(method, {m_Common.animator, m_Common.animatorStateInfo, m_Common.int32});
        }
        return ScriptingMethodMono();
    }

    // Compares the declared parameters with the classes the engine will pass, in order. A
    // parameter may be declared as the expected class, as a base of it or as System.Object, since
    // each of these can hold the argument; a class derived from the expected one is refused.
    ScriptingMethodMono CheckParameters(const ScriptingMethodMono& method, std::initializer_list<MonoClass*> expected)
    {
        for (MonoClass* klass : expected)
        {
            // A module whose classes are missing offers no signature to match.
            if (klass == nullptr)
                return ScriptingMethodMono();
        }
        const char* methodName = scripting_method_get_name(method.method);
        // Has to come before the loop below, which asks for one argument per expected class and
        // relies on the method having that many.
        if (scripting_method_get_argument_count(method.method) != static_cast<int>(expected.size()))
        {
            ScriptError(Format("Script error (%s): %s.\nThe function must have exactly %i parameters.\nThe function "
                               "will be ignored.",
                               m_ClassName.c_str(), methodName, static_cast<int>(expected.size())),
                        m_Context);
            return ScriptingMethodMono();
        }
        int index = 0;
        for (MonoClass* klass : expected)
        {
            MonoClass* declared = ParameterClass(method.method, index++);
            if (declared == m_Common.systemObject ||
                (declared != nullptr && scripting_class_is_subclass_of(klass, declared)))
                continue;
            // The text lists all the expected classes, not just the one that failed, joined as
            // "First and Second". One mismatch ends the check, so a method gets a single report
            // however many parameters are wrong.
            KavriStr names;
            for (MonoClass* name : expected)
            {
                if (!names.empty())
                    names += " and ";
                names += scripting_class_get_name(name);
            }
            ScriptError(Format("Script error(%s): %s.\nThe function parameters have to be of type: %s.\nThe function "
                               "will be ignored.",
                               m_ClassName.c_str(), methodName, names.c_str()),
                        m_Context);
            return ScriptingMethodMono();
        }
        return method;
    }

    bool CheckMessage(const MessageIdentifier& identifier, MonoMethod* method)
    {
        const int count = scripting_method_get_argument_count(method);
        // A method without parameters fits each message, including those that carry an argument.
        if (count == 0)
            return true;
        const KavriStr prefix = KavriStr("Script error: ") + identifier.name + "\n";
        if (count > 1)
        {
            ScriptError(prefix + "The message must have 0 or 1 parameters.\nThe message will be ignored.", m_Context);
            return false;
        }
        const int code = identifier.parameterClassID;
        // Tested after the zero-parameter case, so what is refused here is a method that declares
        // one parameter for a message that brings none.
        if (code == kNoMessageParameter)
        {
            ScriptError(prefix + "The message may not have any parameters.\nThe message will be ignored.", m_Context);
            return false;
        }
        MonoClass* declared = ParameterClass(method, 0);
        if (AcceptsParameter(identifier, declared))
            return true;
        KavriStr typeName;
        // The name comes from the first source that knows the code: the two collision codes by
        // hand, then the engine's class table, then the message's own script type. If none
        // applies, the text ends without a type name.
        if (code == kCollisionMessageParameter)
            typeName = "Collision";
        else if (code == kCollision2DMessageParameter)
            typeName = "Collision2D";
        else if (Object::ClassIDToRTTI(code) != nullptr)
            typeName = Object::ClassIDToString(code);
        else if (identifier.scriptParameterType != nullptr)
            typeName = identifier.scriptParameterType;
        ScriptError(prefix + "This message parameter has to be of type: " + typeName + "\nThe message will be ignored.",
                    m_Context);
        return false;
    }

    // Goes through the ways an argument can match, from the named script type down to plain
    // numbers; the first that fits accepts the method.
    bool AcceptsParameter(const MessageIdentifier& identifier, MonoClass* declared) const
    {
        if (declared == nullptr)
            return false;
        const int code = identifier.parameterClassID;
        // The class is looked up by name and compared for identity, so here a base class of the
        // named type does not match. It may still be accepted by the tests below.
        if (identifier.scriptParameterType != nullptr && m_Common.engineImage != nullptr &&
            scripting_class_from_name(m_Common.engineImage, "KavriEngine", identifier.scriptParameterType) == declared)
            return true;
        // System.Object can hold whatever is sent, and a script object message leaves the choice
        // of class to the script.
        if (declared == m_Common.systemObject || code == kScriptObjectMessageParameter)
            return true;
        if ((code == kCollisionMessageParameter && declared == m_Common.collision && declared != nullptr) ||
            (code == kCollision2DMessageParameter && declared == m_Common.collision2D && declared != nullptr))
            return true;
        // The message carries an engine object of class code, so the parameter may be that class
        // or an engine base of it: where the class sent derives from Component, a parameter of
        // type Component fits too. A declared class without an engine class ID yields a negative
        // number and is refused.
        if (Object::ClassIDToRTTI(code) != nullptr && m_Manager != nullptr)
        {
            const int declaredID = m_Manager->ClassIDForScriptingClass(declared);
            if (declaredID >= 0 && Object::IsDerivedFromClassID(code, declaredID))
                return true;
        }
        // Plain values must match exactly: an int message does not fit a float parameter.
        return (declared == m_Common.int32 && code == kIntMessageParameter) ||
               (declared == m_Common.boolean && code == kBoolMessageParameter) ||
               (declared == m_Common.floatSingle && code == kFloatMessageParameter);
    }

    MonoScriptCache& m_Cache;
    const CommonScriptingClasses& m_Common;
    const ScriptingManager* m_Manager;
    const Object* m_Context;
    KavriStr m_ClassName;
};

// The order decides which kind is reported. An abstract class derived from MonoBehaviour is
// kScriptKindAbstract (-4), not 0, because an instance of it could not be made. Only a class that
// passes the first three tests is judged by its base.
int ClassifyScript(MonoClass* klass, const CommonScriptingClasses& common)
{
    if (klass == nullptr)
        return kScriptKindMissing;
    if (scripting_class_is_abstract(klass))
        return kScriptKindAbstract;
    // The first test finds the open definition, such as Foo<T>, the second a closed form of it,
    // such as Foo<int>.
    if (scripting_class_is_generic(klass) || MonoApi::mono_class_is_inflated(klass))
        return kScriptKindGeneric;
    if (common.monoBehaviour != nullptr && scripting_class_is_subclass_of(klass, common.monoBehaviour))
        return kScriptKindMonoBehaviour;
    if (common.scriptableObject != nullptr && scripting_class_is_subclass_of(klass, common.scriptableObject))
        return kScriptKindScriptableObject;
    return kScriptKindWrongBaseClass;
}

// The text behind the registry key. A class in the global namespace leaves the middle part empty,
// as in "Game::Player". All missing classes share the text "ClassNotFound", and with it one key.
KavriStr KeyText(MonoClass* klass)
{
    if (klass == nullptr)
        return "ClassNotFound";
    return Format("%s:%s:%s", scripting_class_get_image_name(klass), scripting_class_get_namespace(klass),
                  scripting_class_get_name(klass));
}

// The method slots and the animator flags of a cache of a valid script class.
void BuildScriptCacheMethods(MonoScriptCache& cache, const CommonScriptingClasses& common, ScriptingManager* manager,
                             const Object* contextObject)
{
    MonoClass* klass = cache.klass;
    MethodTableBuilder(cache, common, manager, contextObject).Build();
    // Networking: report the names of the class's instance methods marked [RPC], up to the
    // engine's Object class, to the remote-call registry (the network module, once built).
    cache.isStateMachineBehaviour =
        common.stateMachineBehaviour != nullptr && scripting_class_is_subclass_of(klass, common.stateMachineBehaviour);
    // Like the flag above, it stays false when the common class it depends on is missing.
    cache.sharedBetweenAnimators = common.sharedBetweenAnimatorsAttribute != nullptr &&
                                   scripting_class_has_attribute(klass, common.sharedBetweenAnimatorsAttribute);
}
} // namespace

// The method table is allocated under the same memory label as the cache itself.
MonoScriptCache::MonoScriptCache() : methods(kMemScriptManager) {}

void MonoScriptCache::Retain()
{
    // Counts first and registers second, so by the time the registry sees the cache the caller's
    // reference is already included. Registration is asked for on each call, not just the first.
    refCount.fetch_add(1);
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->RegisterScriptCache(this);
}

void MonoScriptCache::Release()
{
    // The manager takes over the whole step, and it may free the cache, so nothing here may touch
    // a member after the call.
    if (ScriptingManager* manager = GetScriptingManagerPtr())
    {
        manager->ReleaseScriptCacheReference(this);
        return;
    }
    // Without a registry the first reference is nobody's: one more left means none.
    if (refCount.fetch_sub(1) <= 2)
        KAVRI_DELETE(this, kMemScriptManager);
}

uint32_t GetScriptCacheKeyHash(const KavriStr& keyText)
{
    return MurmurHash2A(keyText.data(), keyText.size(), kKeySeed);
}

MonoScriptCache* GetOrCreateScriptCache(MonoClass* klass, const Object* contextObject)
{
    // Read once and used for the lookup and the common classes alike, so both come from the same
    // manager.
    ScriptingManager* manager = GetScriptingManagerPtr();
    const uint32_t key = GetScriptCacheKeyHash(KeyText(klass));
    if (manager != nullptr)
    {
        // A cache of another class under the same key would hand out the wrong methods.
        if (MonoScriptCache* existing = manager->RetainRegisteredScriptCache(key, klass))
            return existing;
    }
    // Stands in for the manager's common classes when there is no manager. It is static because
    // common is a reference that must stay valid through the whole build.
    static const CommonScriptingClasses kNoClasses;
    const CommonScriptingClasses& common = manager != nullptr ? manager->GetCommonClasses() : kNoClasses;
    MonoScriptCache* cache = KAVRI_NEW(MonoScriptCache, kMemScriptManager)();
    cache->keyHash = key;
    cache->klass = klass;
    cache->scriptType = ClassifyScript(klass, common);
    // Other kinds keep an empty method table, without even the fixed slots, so check scriptType
    // before indexing into methods.
    if (IsValidScriptKind(cache->scriptType))
        BuildScriptCacheMethods(*cache, common, manager, contextObject);
    // Raises the count from 1 to 2: the first is the registry's, the second the caller's. It has
    // to follow the filling above, since it makes the cache visible to other threads.
    cache->Retain();
    return cache;
}

KavriStr GetScriptErrorMessage(int kind, const KavriStr& fullClassName)
{
    // Points into fullClassName unless that is empty, so it is good for the length of this call
    // only.
    const char* name = fullClassName.empty() ? "Unknown" : fullClassName.c_str();
    switch (kind)
    {
        case kScriptKindNotInitialized: return Format("The class named '%s' is not yet initialized!", name);
        case kScriptKindWrongBaseClass:
            return Format("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name);
        case kScriptKindClassNotFound: return Format("The class named '%s' does not exist!", name);
        case kScriptKindAbstract:
            return Format("The class named '%s' is abstract. The script class can't be abstract!", name);
        case kScriptKindInterface:
            return Format("The class named '%s' is an interface. The script can't be an interface!", name);
        case kScriptKindGeneric:
            return Format("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name);
        case kScriptKindMissing: return "The referenced script on this Behaviour is missing!";
        // Reached by the valid kinds and by numbers outside the enum; an empty text means there is
        // nothing to report.
        default: return KavriStr();
    }
}
