#pragma once
// The managed classes, attributes and methods that native code needs by name, looked up once
// after the assemblies are loaded and then read as plain fields. Every entry is null (a method
// entry: the empty method) until the table is filled, after it is cleared, and wherever its
// lookup failed; readers test for null where a module's classes may be missing.
//
// Unless noted, entries live in "KavriEngine.dll", namespace "KavriEngine"; "corlib" ones in
// "mscorlib.dll". Declaration order is the fill order.
#include "Runtime/Mono/ScriptingMethod.h"

class MonoManager;

struct CommonScriptingClasses
{
    MonoClass* monoBehaviour = nullptr;
    MonoClass* component = nullptr;
    MonoClass* scriptableObject = nullptr;
    MonoClass* vector2 = nullptr;
    MonoClass* vector3 = nullptr;
    MonoClass* vector4 = nullptr;
    MonoClass* rect = nullptr;
    MonoClass* rectOffset = nullptr;
    MonoClass* quaternion = nullptr;
    MonoClass* matrix4x4 = nullptr;
    MonoClass* bounds = nullptr;
    MonoClass* resolution = nullptr;
    MonoClass* particle = nullptr;
    MonoClass* color = nullptr;
    MonoClass* color32 = nullptr;
    MonoClass* sphericalHarmonicsL2 = nullptr; // KavriEngine.Rendering
    MonoClass* raycastHit = nullptr;           // optional
    MonoClass* raycastHit2D = nullptr;         // optional
    MonoClass* animationState = nullptr;       // optional
    MonoClass* collider = nullptr;             // optional
    MonoClass* camera = nullptr;
    MonoClass* renderTexture = nullptr;
    MonoClass* layerMask = nullptr;
    MonoClass* serializeField = nullptr;
    MonoImage* engineImage = nullptr;  // the image of the managed Object class
    MonoClass* enumClass = nullptr;    // the runtime's enumeration base class
    MonoClass* iEnumerator = nullptr;  // corlib System.Collections
    MonoClass* systemObject = nullptr; // corlib System.Object
    MonoClass* intPtr = nullptr;
    MonoClass* uInt16 = nullptr;
    MonoClass* uInt32 = nullptr;
    MonoClass* int16 = nullptr;
    MonoClass* int64 = nullptr;
    MonoClass* boolean = nullptr;
    MonoClass* multicastDelegate = nullptr;
    MonoClass* hashtable = nullptr;
    MonoClass* arrayList = nullptr;
    MonoClass* dateTime = nullptr;
    MonoClass* iDictionary = nullptr;
    MonoClass* iList = nullptr;
    MonoClass* byteClass = nullptr;
    MonoClass* int32 = nullptr;
    MonoClass* string = nullptr;
    MonoClass* floatSingle = nullptr;
    MonoClass* floatDouble = nullptr;
    MonoClass* waitForSeconds = nullptr;
    MonoClass* waitForFixedUpdate = nullptr;
    MonoClass* waitForEndOfFrame = nullptr;
    MonoClass* characterInfo = nullptr;
    ScriptingMethodMono fontInvokeTextureRebuilt;
    MonoClass* assetBundleCreateRequest = nullptr;
    MonoClass* www = nullptr;  // optional
    MonoClass* mesh = nullptr; // optional
    MonoClass* coroutine = nullptr;
    MonoClass* collision = nullptr;               // optional
    MonoClass* contactPoint = nullptr;            // optional
    MonoClass* controllerColliderHit = nullptr;   // optional
    MonoClass* collision2D = nullptr;             // optional
    MonoClass* contactPoint2D = nullptr;          // optional
    MonoClass* clothSphereColliderPair = nullptr; // optional
    MonoClass* event = nullptr;
    MonoClass* engineObject = nullptr; // KavriEngine.Object
    MonoClass* hideInInspector = nullptr;
    MonoClass* formerlySerializedAsAttribute = nullptr; // KavriEngine.Serialization
    MonoClass* serializePrivateVariables = nullptr;
    MonoClass* iSerializationCallbackReceiver = nullptr;
    ScriptingMethodMono onBeforeSerialize;
    ScriptingMethodMono onAfterDeserialize;
    MonoClass* rpc = nullptr;                // optional, networking
    MonoClass* hostData = nullptr;           // optional, networking
    MonoClass* bitStream = nullptr;          // optional, networking
    MonoClass* networkPlayer = nullptr;      // optional, networking
    MonoClass* networkViewID = nullptr;      // optional, networking
    MonoClass* networkMessageInfo = nullptr; // optional, networking
    MonoClass* guiStyle = nullptr;
    MonoClass* textGenerator = nullptr;
    MonoClass* animationCurve = nullptr;
    MonoClass* keyframe = nullptr;
    MonoClass* boneWeight = nullptr;
    ScriptingMethodMono invokeMember;        // SetupCoroutine
    ScriptingMethodMono invokeStatic;        // SetupCoroutine
    ScriptingMethodMono checkIsEditorScript; // AttributeHelperEngine
    ScriptingMethodMono extractStackTrace;   // StackTraceUtility
    ScriptingMethodMono extractStringFromExceptionInternal;
    ScriptingMethodMono postprocessStacktrace;
    ScriptingMethodMono iEnumeratorMoveNext;   // corlib
    ScriptingMethodMono callLogCallback;       // Application
    ScriptingMethodMono iEnumeratorGetCurrent; // corlib
    ScriptingMethodMono iDisposableDispose;    // corlib
    ScriptingMethodMono getRequiredComponents; // AttributeHelperEngine
    ScriptingMethodMono getParentTypeDisallowingMultipleInclusion;
    ScriptingMethodMono beginGUI;              // GUIUtility
    ScriptingMethodMono endGUI;                // GUIUtility
    ScriptingMethodMono callGUIWindowDelegate; // GUI
    MonoClass* terrain = nullptr;              // optional
    MonoClass* detailPrototype = nullptr;      // optional
    MonoClass* treePrototype = nullptr;        // optional
    MonoClass* treeInstance = nullptr;         // optional
    MonoClass* splatPrototype = nullptr;       // optional
    MonoClass* animationEvent = nullptr;
    MonoClass* assetBundleRequest = nullptr;
    MonoClass* asyncOperation = nullptr;
    MonoClass* resourceRequest = nullptr;
    MonoClass* cacheIndex = nullptr;
    MonoClass* cachedFile = nullptr;                 // optional
    MonoClass* guiEvent = nullptr;                   // the same class as `event`
    MonoClass* imageEffectOpaque = nullptr;          // optional
    MonoClass* commandBuffer = nullptr;              // optional, KavriEngine.Rendering
    MonoClass* imageEffectTransformsToLDR = nullptr; // optional
    ScriptingMethodMono makeMasterEventCurrent;      // Event
    ScriptingMethodMono doSendMouseEvents;           // SendMouseEvents
    ScriptingMethodMono setProjectFolder;            // StackTraceUtility
    MonoClass* assemblyIsEditorAssembly = nullptr;
    MonoClass* gradient = nullptr;
    MonoClass* gradientColorKey = nullptr;
    MonoClass* gradientAlphaKey = nullptr;
    MonoClass* proceduralPropertyDescription = nullptr; // optional
    MonoClass* animator = nullptr;
    MonoClass* animatorStateInfo = nullptr;
    MonoClass* animatorTransitionInfo = nullptr;
    MonoClass* animatorClipInfo = nullptr;
    MonoClass* floatSingleArray = nullptr; // Single[] (rank 1)
    MonoClass* skeletonBone = nullptr;
    MonoClass* humanBone = nullptr;
    MonoClass* sharedBetweenAnimatorsAttribute = nullptr;
    MonoClass* stateMachineBehaviour = nullptr;
    MonoClass* uiVertex = nullptr;
    MonoClass* uiCharInfo = nullptr;
    MonoClass* uiLineInfo = nullptr;
    MonoClass* webCamDevice = nullptr;
    MonoClass* display = nullptr;
    ScriptingMethodMono recreateDisplayList; // Display
    ScriptingMethodMono fireDisplaysUpdated; // Display
    ScriptingMethodMono cameraFireOnPreCull;
    ScriptingMethodMono cameraFireOnPreRender;
    ScriptingMethodMono cameraFireOnPostRender;
    MonoClass* reflectionProbeBlendInfo = nullptr; // KavriEngine.Rendering
    // How coroutines are stepped: CoroutineStep.Step and the classes of its two outcomes that are
    // not yielded values (optional: without them each step calls MoveNext and Current apart).
    ScriptingMethodMono coroutineStep;
    MonoClass* coroutineStepEnd = nullptr;
    MonoClass* coroutineStepFailure = nullptr;
};

// Performs every lookup in one pass, writing each entry as it goes. A missing required class
// logs "Unable to find type [%s]%s.%s", a missing method "Unable to find method %s in
// [%s]%s.%s"; optional classes stay null silently, and every other entry still loads.
// The manager's lookups by assembly name serve the classes, its engine image the built-in ones.
void FillCommonScriptingClasses(const MonoManager& manager, CommonScriptingClasses& classes);
void ClearCommonScriptingClasses(CommonScriptingClasses& classes);
