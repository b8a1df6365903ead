/*
 * Keeps one shared table of the engine and core library classes, methods and the field offset that
 * script serialization looks up by name. GetScriptDataClasses compares the engine image loaded now
 * with the one the table was filled for and refills it when they differ, because Mono class
 * pointers belong to their image. Callers get a reference to the shared table, so its contents
 * change with the next refill.
 */
#include "Runtime/Mono/Serialization/ScriptDataClasses.h"
#include <atomic>
#include <mutex>
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Serialization/ScriptRuntimeCalls.h"

using namespace MonoApi;

namespace
{
ScriptDataClasses s_Classes{};
// Starts null, which equals the result while no engine assembly is loaded, so such early calls
// return the zeroed table without locking.
std::atomic<MonoImage*> s_FilledFor{nullptr};
std::mutex s_FillMutex;

MonoClass* EngineClass(MonoImage* image, const char* name, const char* nameSpace = "KavriEngine")
{
    return mono_class_from_name(image, nameSpace, name);
}

// The 0 asks for the overload without parameters. A missing interface gives a null method.
MonoMethod* InterfaceMethod(MonoClass* klass, const char* name)
{
    return klass != nullptr ? ScriptRuntimeCalls::ClassGetMethodFromName(klass, name, 0) : nullptr;
}

void Fill(ScriptDataClasses& classes, MonoImage* image)
{
    MonoImage* corlib = mono_get_corlib();
    classes = ScriptDataClasses{};
    classes.engineImage = image;
    classes.engineObject = EngineClass(image, "Object");
    classes.monoBehaviour = EngineClass(image, "MonoBehaviour");
    classes.scriptableObject = EngineClass(image, "ScriptableObject");
    classes.systemObject = mono_class_from_name(corlib, "System", "Object");
    classes.multicastDelegate = mono_class_from_name(corlib, "System", "MulticastDelegate");
    MonoClassField* instanceID = classes.engineObject != nullptr
                                     ? mono_class_get_field_from_name(classes.engineObject, "m_InstanceID")
                                     : nullptr;
    // 0 stands for a missing field. Mono counts offsets from the start of the object, header
    // included, so no real instance field is at 0.
    classes.instanceIDOffset = instanceID != nullptr ? mono_field_get_offset(instanceID) : 0;
    classes.serializeField = EngineClass(image, "SerializeField");
    classes.serializePrivateVariables = EngineClass(image, "SerializePrivateVariables");
    classes.formerlySerializedAs = EngineClass(image, "FormerlySerializedAsAttribute", "KavriEngine.Serialization");
    classes.serializationCallbackReceiver = EngineClass(image, "ISerializationCallbackReceiver");
    classes.onBeforeSerialize = InterfaceMethod(classes.serializationCallbackReceiver, "OnBeforeSerialize");
    classes.onAfterDeserialize = InterfaceMethod(classes.serializationCallbackReceiver, "OnAfterDeserialize");
    classes.vector2 = EngineClass(image, "Vector2");
    classes.vector3 = EngineClass(image, "Vector3");
    classes.vector4 = EngineClass(image, "Vector4");
    classes.quaternion = EngineClass(image, "Quaternion");
    classes.rect = EngineClass(image, "Rect");
    classes.matrix4x4 = EngineClass(image, "Matrix4x4");
    classes.bounds = EngineClass(image, "Bounds");
    classes.color = EngineClass(image, "Color");
    classes.color32 = EngineClass(image, "Color32");
    classes.layerMask = EngineClass(image, "LayerMask");
    classes.animationCurve = EngineClass(image, "AnimationCurve");
    classes.gradient = EngineClass(image, "Gradient");
    classes.rectOffset = EngineClass(image, "RectOffset");
    classes.guiStyle = EngineClass(image, "GUIStyle");
}

// Null means that the manager, the engine assembly or its image isn't there yet.
MonoImage* CurrentEngineImage()
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoAssembly* assembly = manager != nullptr ? manager->GetAssembly(MonoManager::kEngineAssembly) : nullptr;
    return assembly != nullptr ? mono_assembly_get_image(assembly) : nullptr;
}
} // namespace

const ScriptDataClasses& GetScriptDataClasses()
{
    MonoImage* image = CurrentEngineImage();
    // The acquire pairs with the release store below: a thread that sees the current image here
    // also sees the table filled for it.
    if (s_FilledFor.load(std::memory_order_acquire) != image)
    {
        std::lock_guard<std::mutex> lock(s_FillMutex);
        // Another thread may have filled the table while this one waited for the lock. The mutex
        // already orders the accesses, so a relaxed load is enough.
        if (s_FilledFor.load(std::memory_order_relaxed) != image)
        {
            if (image != nullptr)
                Fill(s_Classes, image);
            else
                s_Classes = ScriptDataClasses{};
            // Has to come after the fill, or other threads would skip the lock and read a
            // half-filled table.
            s_FilledFor.store(image, std::memory_order_release);
        }
    }
    return s_Classes;
}
