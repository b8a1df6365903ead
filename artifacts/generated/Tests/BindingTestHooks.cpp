#include "artifacts/generated/Tests/BindingTestHooks.h"
#include <string>
#include <vector>
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Foundation/Modules/IPhysics2D.h"
#include "Runtime/Foundation/Modules/ModuleInterface.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Renderers/LineRenderer.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Rendering/Culling/RendererScene.h"
#include "Runtime/Rendering/Culling/SceneCulling.h"
#include "artifacts/generated/CurrentMaterialPass.h"

namespace
{
MonoObject* Scene_CreateGameObject(ICallString name)
{
    return Scripting::ScriptingWrapperFor(&CreateGameObject(name.AsUTF8().c_str(), "Transform", nullptr));
}

MonoObject* Scene_TransformOf(MonoObject* gameObject)
{
    return Scripting::ScriptingWrapperFor(ScriptingSelf<Kavri::GameObject>(gameObject).QueryComponentTransform());
}

MonoObject* Scene_GameObjectOf(MonoObject* component)
{
    return Scripting::ScriptingWrapperFor(ScriptingSelf<Kavri::Component>(component).GetGameObjectPtr());
}

// The same wrapper under a managed declaration of another class: what a damaged object list or
// a cast through object can hand to a call typed for that class.
MonoObject* Scene_Unchecked(MonoObject* object) { return object; }

// Moves the component to index 0 of its game object's list, ahead of the transform.
void Scene_PutFirst(MonoObject* component)
{
    Kavri::Component& self = ScriptingSelf<Kavri::Component>(component);
    Kavri::GameObject& gameObject = self.GetGameObject();
    gameObject.SwapComponentsInternal(0, gameObject.GetComponentIndex(&self));
}

// Runs the physics manager's fixed step the given number of times (1/50 s each), messages and all.
void Scene_StepPhysics(int steps)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        for (int i = 0; i < steps; ++i)
            manager->SimulateStep(0.02f);
}

// Runs the 2D physics step the given number of times (the time manager's fixed step each).
void Scene_StepPhysics2D(int steps)
{
    if (IPhysics2D* physics = GetIPhysics2D())
        for (int i = 0; i < steps; ++i)
            physics->FixedUpdate();
}

// Takes the transform out of the game object's list and destroys it.
void Scene_RemoveTransform(MonoObject* gameObject)
{
    Kavri::Component* transform = ScriptingSelf<Kavri::GameObject>(gameObject).QueryComponentTransform();
    Kavri::GameObject::RemoveComponentFromGameObjectInternal(*transform);
    DestroySingleObject(transform);
}

// Tags by number: the test environment loads no tag names.
// Gives the test run a scene's manager of the slot (a fresh default manager each time), or takes
// it away (destroyed), as loading and leaving a scene would.
void UseSceneManager(int slot, bool use)
{
    if (Object* old = GetManagerPtrFromContext(slot))
        DestroySingleObject(old);
    SetManagerPtrInContext(slot, nullptr);
    if (use)
        SetManagerPtrInContext(slot, CreateDefaultManager(GetManagerContext().m_ManagerClassIDs[slot]));
}
void Scene_UseRenderSettings(bool use) { UseSceneManager(ManagerContext::kRenderSettings, use); }
void Scene_UseLightmapSettings(bool use) { UseSceneManager(ManagerContext::kLightmapSettings, use); }

MonoString* Scene_LineColors(MonoObject* line)
{
    const LineParameters& parameters = ScriptingSelf<LineRenderer>(line).GetParameters();
    const auto text = [](const ColorRGBA32& c) {
        return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
    };
    return scripting_string_new((text(parameters.startColor) + "|" + text(parameters.endColor)).c_str());
}

MonoString* Scene_LineState(MonoObject* line)
{
    const LineRenderer& renderer = ScriptingSelf<LineRenderer>(line);
    return scripting_string_new(
        (std::to_string(renderer.GetVertexCount()) + " " + (renderer.GetVisible() ? "visible" : "hidden")).c_str());
}

// The one-frame renderers queued for the camera (every camera's with null): their count, then the
// last one's layer, reflection-probe usage and whether it has its own values; the list is
// cleared, as the end of the frame would.
MonoString* Scene_TakeFrameRenderers(MonoObject* camera)
{
    Camera* native = ScriptingObjectArgument<Camera>(camera);
    IntermediateRenderers& list =
        native != nullptr ? native->GetIntermediateRenderers() : GetRendererScene().GetIntermediateRenderers();
    std::string text = std::to_string(list.Count());
    if (list.Count() > 0)
    {
        const BaseRenderer& last = *list.nodes[size_t(list.Count() - 1)].renderer;
        text += " " + std::to_string(list.nodes[size_t(list.Count() - 1)].layer) + " " +
                std::to_string(last.GetReflectionProbeUsage()) + " " +
                (last.GetCustomProperties() != nullptr ? "own" : "none");
    }
    list.Clear();
    return scripting_string_new(text.c_str());
}

// Forgets the pass Material.SetPass set up, as a run that set none.
void Scene_ForgetCurrentPass() { GetCurrentMaterialPass() = CurrentMaterialPass(); }

void Scene_SetTagNumber(MonoObject* gameObject, int tag)
{
    ScriptingSelf<Kavri::GameObject>(gameObject).SetTag(uint32_t(tag));
}

MonoString* Services_Echo(ICallString text) { return scripting_string_new(text.AsUTF8().c_str()); }

bool Services_IsNull(ICallString text) { return text.IsNull(); }

MonoString* Services_InvalidUtf8(bool withLength)
{
    static const char kInvalid[] = "ok\xff\xfe";
    return withLength ? scripting_string_new_len(kInvalid, 4) : scripting_string_new(kInvalid);
}

void Services_Raise(int kind, ICallString text)
{
    // The message is formatted from a format holding "%s" with "it", or is the text itself when
    // the text has no "%s" (the long-message case).
    const KavriStr format = text.AsUTF8();
    switch (kind)
    {
        case 0: Scripting::RaiseNullException(format.c_str(), "it");
        case 1: Scripting::RaiseArgumentException(format.c_str(), "it");
        case 2: Scripting::RaiseOutOfRangeException(format.c_str(), "it");
        case 3: Scripting::RaiseFormattedException(format.c_str(), "it");
        case 4: RaiseSecurityException(format.c_str(), "it");
        case 5: Scripting::RaiseIfNull(nullptr); return;
        case 6: Scripting::RaiseNullExceptionObject(nullptr);
        default: Scripting::RaiseIfNull(&kind); return;
    }
}

int Services_CopyObjects(MonoArray* target, MonoArray* source, int start)
{
    std::vector<Object*> objects;
    for (uintptr_t i = 0; i < mono_array_length_safe_wrapper(source); ++i)
        objects.push_back(ScriptingObjectArgument<Object>(*scripting_array_ref_ptr(source, i)));
    return CopyObjectArrayToManaged(target, objects.data(), static_cast<int>(objects.size()), start);
}

int Services_InstanceIDOf(MonoObject* object) { return GetInstanceIDFromScriptingWrapper(object); }

struct Hook
{
    const char* name;
    const void* function;
};
} // namespace

void RegisterBindingTestHooks()
{
    const Hook hooks[] = {
        {"KavriBindingTests.Scene::CreateGameObject", reinterpret_cast<const void*>(&Scene_CreateGameObject)},
        {"KavriBindingTests.Scene::TransformOf", reinterpret_cast<const void*>(&Scene_TransformOf)},
        {"KavriBindingTests.Scene::GameObjectOf", reinterpret_cast<const void*>(&Scene_GameObjectOf)},
        {"KavriBindingTests.Scene::AsTransform", reinterpret_cast<const void*>(&Scene_Unchecked)},
        {"KavriBindingTests.Scene::AsComponent", reinterpret_cast<const void*>(&Scene_Unchecked)},
        {"KavriBindingTests.Scene::AsBehaviour", reinterpret_cast<const void*>(&Scene_Unchecked)},
        {"KavriBindingTests.Scene::AsMonoBehaviour", reinterpret_cast<const void*>(&Scene_Unchecked)},
        {"KavriBindingTests.Scene::AsGameObject", reinterpret_cast<const void*>(&Scene_Unchecked)},
        {"KavriBindingTests.Scene::AsTextAsset", reinterpret_cast<const void*>(&Scene_Unchecked)},
        {"KavriBindingTests.Scene::PutFirst", reinterpret_cast<const void*>(&Scene_PutFirst)},
        {"KavriBindingTests.Scene::StepPhysics", reinterpret_cast<const void*>(&Scene_StepPhysics)},
        {"KavriBindingTests.Scene::StepPhysics2D", reinterpret_cast<const void*>(&Scene_StepPhysics2D)},
        {"KavriBindingTests.Scene::SetTagNumber", reinterpret_cast<const void*>(&Scene_SetTagNumber)},
        {"KavriBindingTests.Scene::RemoveTransform", reinterpret_cast<const void*>(&Scene_RemoveTransform)},
        {"KavriBindingTests.Scene::UseRenderSettings", reinterpret_cast<const void*>(&Scene_UseRenderSettings)},
        {"KavriBindingTests.Scene::UseLightmapSettings", reinterpret_cast<const void*>(&Scene_UseLightmapSettings)},
        {"KavriBindingTests.Scene::LineColors", reinterpret_cast<const void*>(&Scene_LineColors)},
        {"KavriBindingTests.Scene::LineState", reinterpret_cast<const void*>(&Scene_LineState)},
        {"KavriBindingTests.Scene::TakeFrameRenderers", reinterpret_cast<const void*>(&Scene_TakeFrameRenderers)},
        {"KavriBindingTests.Scene::ForgetCurrentPass", reinterpret_cast<const void*>(&Scene_ForgetCurrentPass)},
        {"KavriBindingTests.Services::Echo", reinterpret_cast<const void*>(&Services_Echo)},
        {"KavriBindingTests.Services::IsNull", reinterpret_cast<const void*>(&Services_IsNull)},
        {"KavriBindingTests.Services::InvalidUtf8", reinterpret_cast<const void*>(&Services_InvalidUtf8)},
        {"KavriBindingTests.Services::Raise", reinterpret_cast<const void*>(&Services_Raise)},
        {"KavriBindingTests.Services::CopyObjects", reinterpret_cast<const void*>(&Services_CopyObjects)},
        {"KavriBindingTests.Services::InstanceIDOf", reinterpret_cast<const void*>(&Services_InstanceIDOf)},
    };
    for (const Hook& hook : hooks)
        MonoApi::mono_add_internal_call(hook.name, hook.function);
    RegisterRenderingExtrasTestHooks();
    RegisterInputTestHooks();
    RegisterGUITestHooks();
    RegisterUITestHooks();
}
