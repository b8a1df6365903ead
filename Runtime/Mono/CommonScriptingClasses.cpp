/*
 * Looks up by name the managed classes and methods that native code uses and writes them into one
 * CommonScriptingClasses table. FillCommonScriptingClasses builds a Filler around the manager and
 * hands it, with the table, to five functions that each fill one group of entries. A failed lookup
 * leaves its entry null or empty and the pass goes on, so one missing name does not cost the
 * others. The groups are not independent: the Single[] entry is derived from the Single class that
 * the corlib group has stored before it. ClearCommonScriptingClasses puts the whole table back to
 * its empty state.
 */
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// These two are the defaults of the lookups below, so a call that names neither an assembly nor a
// namespace searches the main engine namespace. The assembly names carry their ".dll" suffix
// because they go to the manager exactly as written here.
const char* const kEngine = "KavriEngine.dll";
const char* const kEngineNamespace = "KavriEngine";
const char* const kRendering = "KavriEngine.Rendering";
const char* const kCorlib = "mscorlib.dll";
const char* const kSystem = "System";
const char* const kCollections = "System.Collections";

// One pass of lookups against one manager.
class Filler
{
public:
    // Only a reference to the manager is kept, so the manager must outlive the Filler.
    explicit Filler(const MonoManager& manager) : m_Manager(manager) {}

    // A class that must exist; a missing one is logged.
    MonoClass* Required(const char* name, const char* nameSpace = kEngineNamespace,
                        const char* assembly = kEngine) const
    {
        // The arguments run name, namespace, assembly, while the message prints the assembly
        // first: a missing IList is logged as "Unable to find type
        // [mscorlib.dll]System.Collections.IList".
        MonoClass* klass = Find(name, nameSpace, assembly);
        if (klass == nullptr)
            ErrorString(Format("Unable to find type [%s]%s.%s", assembly, nameSpace, name));
        // Null is still returned after the message; the caller stores it like any other result, so
        // even a required entry can be null.
        return klass;
    }
    // A class of a module that may be stripped: no message.
    MonoClass* Optional(const char* name, const char* nameSpace = kEngineNamespace) const
    {
        // There is no assembly parameter: a class outside the engine assembly cannot be looked up
        // as optional.
        return Find(name, nameSpace, kEngine);
    }
    // A class of the engine image, reported by the built-in lookup when missing.
    MonoClass* Builtin(const char* name, const char* nameSpace = kEngineNamespace) const
    {
        // Asks the manager's built-in lookup instead of Find, which is why no assembly name is
        // passed.
        return m_Manager.GetBuiltinMonoClass(name, nameSpace, false);
    }
    // The class is found again by its name rather than taken from the table, so a method entry
    // does not depend on its class having an entry or on that entry being filled first.
    ScriptingMethodMono Method(const char* className, const char* methodName, const char* nameSpace = kEngineNamespace,
                               const char* assembly = kEngine) const
    {
        MonoClass* klass = Find(className, nameSpace, assembly);
        // The class is tested before the method search, and a missing class gives the empty
        // method. The search goes by name whatever the number of parameters, so a name with
        // several overloads would not say which one is meant.
        const ScriptingMethodMono method =
            klass != nullptr ? scripting_method_find_any(klass, methodName, kAnyArgumentCount) : ScriptingMethodMono();
        // One message serves both failures: it names the method even when it was the class that
        // could not be found.
        if (!method.IsValid())
            ErrorString(Format("Unable to find method %s in [%s]%s.%s", methodName, assembly, nameSpace, className));
        return method;
    }

private:
    MonoClass* Find(const char* name, const char* nameSpace, const char* assembly) const
    {
        // The one place where the manager is asked by assembly name; Required, Optional and Method
        // all come through here and differ only in what they do with a null result.
        return m_Manager.GetMonoClassWithAssemblyName(KavriStr(name), KavriStr(nameSpace), KavriStr(assembly));
    }

    const MonoManager& m_Manager;
};

// The scripts' base classes, the engine's value types (the physics and animation results
// optional), the camera, the render texture, the layer mask and the field attribute.
void FillEngineValueTypes(const Filler& f, CommonScriptingClasses& c)
{
    c.monoBehaviour = f.Required("MonoBehaviour");
    c.component = f.Required("Component");
    c.scriptableObject = f.Required("ScriptableObject");
    c.vector2 = f.Required("Vector2");
    c.vector3 = f.Required("Vector3");
    c.vector4 = f.Required("Vector4");
    c.rect = f.Required("Rect");
    c.rectOffset = f.Required("RectOffset");
    c.quaternion = f.Required("Quaternion");
    c.matrix4x4 = f.Required("Matrix4x4");
    c.bounds = f.Required("Bounds");
    c.resolution = f.Required("Resolution");
    c.particle = f.Required("Particle");
    c.color = f.Required("Color");
    c.color32 = f.Required("Color32");
    // Lives in the rendering namespace; with the default namespace this lookup would fail and log
    // an error.
    c.sphericalHarmonicsL2 = f.Required("SphericalHarmonicsL2", kRendering);
    // The physics and animation results may be absent without a message, so code that compares
    // against these four entries has to allow for null.
    c.raycastHit = f.Optional("RaycastHit");
    c.raycastHit2D = f.Optional("RaycastHit2D");
    c.animationState = f.Optional("AnimationState");
    c.collider = f.Optional("Collider");
    c.camera = f.Required("Camera");
    c.renderTexture = f.Required("RenderTexture");
    c.layerMask = f.Required("LayerMask");
    c.serializeField = f.Required("SerializeField");
}

// The engine image and the runtime's own classes (corlib).
void FillCorlibClasses(const Filler& f, CommonScriptingClasses& c)
{
    // The image and the enumeration base are read from what the runtime already has.
    MonoClass* engineObject = f.Optional("Object");
    // The image is read off the class, so without the class there is no image. The silent lookup
    // is enough here: a missing Object class is logged when the engineObject entry is filled.
    c.engineImage = engineObject != nullptr ? scripting_class_get_image(engineObject) : nullptr;
    // Read straight from the runtime's corlib image, not through the manager, so a failure here
    // logs nothing.
    c.enumClass = scripting_class_from_name(scripting_get_corlib(), kSystem, "Enum");
    // Both the namespace and the assembly must be given for corlib classes, since the defaults
    // point at the engine. The collection types are in System.Collections, the others of this
    // group in System.
    c.iEnumerator = f.Required("IEnumerator", kCollections, kCorlib);
    // The root class of all managed objects, not to be confused with the engine's own Object
    // class, which goes into engineObject.
    c.systemObject = f.Required("Object", kSystem, kCorlib);
    c.intPtr = f.Required("IntPtr", kSystem, kCorlib);
    c.uInt16 = f.Required("UInt16", kSystem, kCorlib);
    c.uInt32 = f.Required("UInt32", kSystem, kCorlib);
    c.int16 = f.Required("Int16", kSystem, kCorlib);
    c.int64 = f.Required("Int64", kSystem, kCorlib);
    c.boolean = f.Required("Boolean", kSystem, kCorlib);
    c.multicastDelegate = f.Required("MulticastDelegate", kSystem, kCorlib);
    c.hashtable = f.Required("Hashtable", kCollections, kCorlib);
    c.arrayList = f.Required("ArrayList", kCollections, kCorlib);
    c.dateTime = f.Required("DateTime", kSystem, kCorlib);
    c.iDictionary = f.Required("IDictionary", kCollections, kCorlib);
    c.iList = f.Required("IList", kCollections, kCorlib);
    c.byteClass = f.Required("Byte", kSystem, kCorlib);
    c.int32 = f.Required("Int32", kSystem, kCorlib);
    c.string = f.Required("String", kSystem, kCorlib);
    // Must be stored before FillModuleAndCallbackClasses runs, which builds the Single[] class
    // from it.
    c.floatSingle = f.Required("Single", kSystem, kCorlib);
    c.floatDouble = f.Required("Double", kSystem, kCorlib);
}

// Yield instructions, the font's rebuild call, loading requests and coroutines, the collision
// messages' arguments (optional), events, the serialization attributes and callbacks, networking
// (optional) and the GUI style, text generator, curve and bone weight types.
void FillCoroutineAndMessageClasses(const Filler& f, CommonScriptingClasses& c)
{
    // Coroutine::HandleYieldedValue compares yielded objects with these three classes to choose
    // the wait; while one is null its test is skipped and such a value only waits for the next
    // frame.
    c.waitForSeconds = f.Required("WaitForSeconds");
    c.waitForFixedUpdate = f.Required("WaitForFixedUpdate");
    c.waitForEndOfFrame = f.Required("WaitForEndOfFrame");
    c.characterInfo = f.Required("CharacterInfo");
    c.fontInvokeTextureRebuilt = f.Method("Font", "InvokeTextureRebuilt_Internal");
    c.assetBundleCreateRequest = f.Required("AssetBundleCreateRequest");
    c.www = f.Optional("WWW");
    c.mesh = f.Optional("Mesh");
    // Also the class that CreateManagedCoroutine instantiates; without it no managed coroutine
    // object can be made.
    c.coroutine = f.Required("Coroutine");
    c.collision = f.Optional("Collision");
    c.contactPoint = f.Optional("ContactPoint");
    c.controllerColliderHit = f.Optional("ControllerColliderHit");
    c.collision2D = f.Optional("Collision2D");
    c.contactPoint2D = f.Optional("ContactPoint2D");
    c.clothSphereColliderPair = f.Optional("ClothSphereColliderPair");
    c.event = f.Required("Event");
    // The same class that supplied the engine image, this time with a message if it is missing.
    c.engineObject = f.Required("Object");
    c.hideInInspector = f.Builtin("HideInInspector");
    // The only entry of this group outside the default namespace, hence the explicit one.
    c.formerlySerializedAsAttribute = f.Builtin("FormerlySerializedAsAttribute", "KavriEngine.Serialization");
    c.serializePrivateVariables = f.Builtin("SerializePrivateVariables");
    c.iSerializationCallbackReceiver = f.Required("ISerializationCallbackReceiver");
    // Both callbacks are looked up on the interface itself, so the entries are the interface's
    // methods and not those of a script that implements it.
    c.onBeforeSerialize = f.Method("ISerializationCallbackReceiver", "OnBeforeSerialize");
    c.onAfterDeserialize = f.Method("ISerializationCallbackReceiver", "OnAfterDeserialize");
    c.rpc = f.Optional("RPC");
    c.hostData = f.Optional("HostData");
    c.bitStream = f.Optional("BitStream");
    c.networkPlayer = f.Optional("NetworkPlayer");
    c.networkViewID = f.Optional("NetworkViewID");
    c.networkMessageInfo = f.Optional("NetworkMessageInfo");
    c.guiStyle = f.Required("GUIStyle");
    c.textGenerator = f.Required("TextGenerator");
    c.animationCurve = f.Required("AnimationCurve");
    c.keyframe = f.Required("Keyframe");
    c.boneWeight = f.Required("BoneWeight");
}

// The managed methods native code calls: coroutine and member invocation, stack traces, the
// log callback, enumerators, required components and the GUI's frame.
void FillEngineMethods(const Filler& f, CommonScriptingClasses& c)
{
    // For the helper classes of this group only the methods are kept; the classes themselves have
    // no entry in the table.
    c.invokeMember = f.Method("SetupCoroutine", "InvokeMember");
    c.invokeStatic = f.Method("SetupCoroutine", "InvokeStatic");
    c.checkIsEditorScript = f.Method("AttributeHelperEngine", "CheckIsEditorScript");
    c.extractStackTrace = f.Method("StackTraceUtility", "ExtractStackTrace");
    c.extractStringFromExceptionInternal = f.Method("StackTraceUtility", "ExtractStringFromExceptionInternal");
    c.postprocessStacktrace = f.Method("StackTraceUtility", "PostprocessStacktrace");
    // The enumerator methods are the interface's own, and need the corlib namespace and assembly
    // spelled out because the defaults would search the engine.
    c.iEnumeratorMoveNext = f.Method("IEnumerator", "MoveNext", kCollections, kCorlib);
    c.callLogCallback = f.Method("Application", "CallLogCallback");
    // A property getter is found under its metadata name: the C# property Current is the method
    // get_Current.
    c.iEnumeratorGetCurrent = f.Method("IEnumerator", "get_Current", kCollections, kCorlib);
    c.iDisposableDispose = f.Method("IDisposable", "Dispose", kSystem, kCorlib);
    c.getRequiredComponents = f.Method("AttributeHelperEngine", "GetRequiredComponents");
    c.getParentTypeDisallowingMultipleInclusion =
        f.Method("AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion");
    c.beginGUI = f.Method("GUIUtility", "BeginGUI");
    c.endGUI = f.Method("GUIUtility", "EndGUI");
    c.callGUIWindowDelegate = f.Method("GUI", "CallWindowDelegate");
}

// The terrain prototypes (optional), loading requests, events and mouse events, the image
// effect attributes, gradients, the animator and UI data types, displays, the camera's callbacks
// and the coroutine steps.
void FillModuleAndCallbackClasses(const Filler& f, CommonScriptingClasses& c)
{
    c.terrain = f.Optional("Terrain");
    c.detailPrototype = f.Optional("DetailPrototype");
    c.treePrototype = f.Optional("TreePrototype");
    c.treeInstance = f.Optional("TreeInstance");
    c.splatPrototype = f.Optional("SplatPrototype");
    c.animationEvent = f.Required("AnimationEvent");
    c.assetBundleRequest = f.Required("AssetBundleRequest");
    c.asyncOperation = f.Required("AsyncOperation");
    c.resourceRequest = f.Required("ResourceRequest");
    c.cacheIndex = f.Required("CacheIndex");
    c.cachedFile = f.Optional("CachedFile");
    // A second lookup of the class already stored in the event entry; both fields hold the same
    // result.
    c.guiEvent = f.Required("Event");
    c.imageEffectOpaque = f.Optional("ImageEffectOpaque");
    c.commandBuffer = f.Optional("CommandBuffer", kRendering);
    c.imageEffectTransformsToLDR = f.Optional("ImageEffectTransformsToLDR");
    c.makeMasterEventCurrent = f.Method("Event", "Internal_MakeMasterEventCurrent");
    c.doSendMouseEvents = f.Method("SendMouseEvents", "DoSendMouseEvents");
    c.setProjectFolder = f.Method("StackTraceUtility", "SetProjectFolder");
    c.assemblyIsEditorAssembly = f.Required("AssemblyIsEditorAssembly");
    c.gradient = f.Required("Gradient");
    c.gradientColorKey = f.Required("GradientColorKey");
    c.gradientAlphaKey = f.Required("GradientAlphaKey");
    c.proceduralPropertyDescription = f.Optional("ProceduralPropertyDescription");
    c.animator = f.Required("Animator");
    c.animatorStateInfo = f.Required("AnimatorStateInfo");
    c.animatorTransitionInfo = f.Required("AnimatorTransitionInfo");
    c.animatorClipInfo = f.Required("AnimatorClipInfo");
    // Rank 1 makes this the class of Single[]. The element class was stored by FillCorlibClasses;
    // if that lookup failed, this entry stays null as well.
    c.floatSingleArray = c.floatSingle != nullptr ? scripting_array_class_get(c.floatSingle, 1) : nullptr;
    c.skeletonBone = f.Required("SkeletonBone");
    c.humanBone = f.Required("HumanBone");
    c.sharedBetweenAnimatorsAttribute = f.Required("SharedBetweenAnimatorsAttribute");
    c.stateMachineBehaviour = f.Required("StateMachineBehaviour");
    c.uiVertex = f.Required("UIVertex");
    c.uiCharInfo = f.Required("UICharInfo");
    c.uiLineInfo = f.Required("UILineInfo");
    c.webCamDevice = f.Required("WebCamDevice");
    c.display = f.Required("Display");
    c.recreateDisplayList = f.Method("Display", "RecreateDisplayList");
    c.fireDisplaysUpdated = f.Method("Display", "FireDisplaysUpdated");
    c.cameraFireOnPreCull = f.Method("Camera", "FireOnPreCull");
    c.cameraFireOnPreRender = f.Method("Camera", "FireOnPreRender");
    c.cameraFireOnPostRender = f.Method("Camera", "FireOnPostRender");
    c.reflectionProbeBlendInfo = f.Required("ReflectionProbeBlendInfo", kRendering);
    // Kept in a local because the table stores only its Step method. Neither a missing class nor a
    // missing method is logged here, unlike a lookup through Method, because coroutines can be
    // stepped without them.
    MonoClass* coroutineStep = f.Optional("CoroutineStep");
    c.coroutineStep =
        coroutineStep != nullptr ? scripting_method_find_any(coroutineStep, "Step", 1) : ScriptingMethodMono();
    // Coroutine::SetStepMethods uses the single-call step only when both of these classes were
    // found.
    c.coroutineStepEnd = f.Optional("CoroutineStepEnd");
    c.coroutineStepFailure = f.Optional("CoroutineStepFailure");
}
} // namespace

// In the table's declaration order.
void FillCommonScriptingClasses(const MonoManager& manager, CommonScriptingClasses& c)
{
    // Lives for this one call, so its reference to the manager cannot outlast the argument.
    const Filler f(manager);
    // Keep the corlib group ahead of the module group, which reads an entry the former has
    // written.
    FillEngineValueTypes(f, c);
    FillCorlibClasses(f, c);
    FillCoroutineAndMessageClasses(f, c);
    FillEngineMethods(f, c);
    FillModuleAndCallbackClasses(f, c);
}

// Assigning a freshly built table resets every entry to its default, so a field added to the
// struct with an initializer is cleared without a change here.
void ClearCommonScriptingClasses(CommonScriptingClasses& classes) { classes = CommonScriptingClasses(); }
