#include "Runtime/ObjectModel/Modules/ModuleEntryPoints.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/Modules/ModuleBindingHooks.h"

// Until a module is built, its entry function enters only the registration of the module's
// classes (their rows of the class table: stand-ins of Runtime/ObjectModel/Classes, or the classes
// of the libraries that define them), so that every class reaches the class registry through the
// module manager as the module itself will do. Each module's own work replaces its entry function
// here with the full one (internal calls, setup, clean-up).

void RegisterModule_UI() { ModuleManager::Get().AddRegisterClassesCallback(&RegisterModuleClasses_UI); }

void RegisterModule_NScreen() { ModuleManager::Get().AddRegisterClassesCallback(&RegisterModuleClasses_NScreen); }

// The animation module's internal calls (the curve's, so far) are bound by the bindings layer.
static void RegisterAnimationInternalCalls() { RegisterModuleBindings("Animation"); }

AnimationModuleHooks& GetAnimationModuleHooks()
{
    static AnimationModuleHooks s_Hooks = {};
    return s_Hooks;
}

static void SetupAnimationModule()
{
    if (GetAnimationModuleHooks().setup != nullptr)
        GetAnimationModuleHooks().setup();
}

static void CleanupAnimationModule()
{
    if (GetAnimationModuleHooks().cleanup != nullptr)
        GetAnimationModuleHooks().cleanup();
}

void RegisterModule_Animation()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.AddRegisterClassesCallback(&RegisterModuleClasses_Animation);
    manager.AddRegisterICallsCallback(&RegisterAnimationInternalCalls);
    manager.AddSetupCallback(&SetupAnimationModule);
    manager.AddCleanupAllModulesCallback(&CleanupAnimationModule);
}

void RegisterModule_ParticleSystem()
{
    ModuleManager::Get().AddRegisterClassesCallback(&RegisterModuleClasses_ParticleSystem);
}

void RegisterModule_ParticlesLegacy()
{
    ModuleManager::Get().AddRegisterClassesCallback(&RegisterModuleClasses_ParticlesLegacy);
}

void RegisterModule_Terrain() { ModuleManager::Get().AddRegisterClassesCallback(&RegisterModuleClasses_Terrain); }

void RegisterModule_AI() { ModuleManager::Get().AddRegisterClassesCallback(&RegisterModuleClasses_AI); }

void RegisterModule_TerrainPhysics()
{
    ModuleManager::Get().AddRegisterClassesCallback(&RegisterModuleClasses_TerrainPhysics);
}

// The physics module's internal calls are bound by the bindings layer.
static void RegisterPhysicsInternalCalls() { RegisterModuleBindings("Physics"); }

PhysicsModuleHooks& GetPhysicsModuleHooks()
{
    static PhysicsModuleHooks s_Hooks = {};
    return s_Hooks;
}

static void SetupPhysicsModule()
{
    if (GetPhysicsModuleHooks().setup != nullptr)
        GetPhysicsModuleHooks().setup();
}

static void CleanupPhysicsModule()
{
    if (GetPhysicsModuleHooks().cleanup != nullptr)
        GetPhysicsModuleHooks().cleanup();
}

void RegisterModule_Physics()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.AddRegisterClassesCallback(&RegisterModuleClasses_Physics);
    manager.AddRegisterICallsCallback(&RegisterPhysicsInternalCalls);
    manager.AddSetupCallback(&SetupPhysicsModule);
    manager.AddCleanupAllModulesCallback(&CleanupPhysicsModule);
}

void RegisterModule_Physics2D() { ModuleManager::Get().AddRegisterClassesCallback(&RegisterModuleClasses_Physics2D); }

AudioModuleHooks& GetAudioModuleHooks()
{
    static AudioModuleHooks s_Hooks = {};
    return s_Hooks;
}

static void SetupAudioModule()
{
    if (GetAudioModuleHooks().setup != nullptr)
        GetAudioModuleHooks().setup();
}

static void CleanupAudioModule()
{
    if (GetAudioModuleHooks().cleanup != nullptr)
        GetAudioModuleHooks().cleanup();
}

// The audio module's internal calls are bound by the bindings layer.
static void RegisterAudioInternalCalls() { RegisterModuleBindings("Audio"); }

void RegisterModule_Audio()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.AddRegisterClassesCallback(&RegisterModuleClasses_Audio);
    manager.AddRegisterICallsCallback(&RegisterAudioInternalCalls);
    manager.AddSetupCallback(&SetupAudioModule);
    manager.AddCleanupAllModulesCallback(&CleanupAudioModule);
}

TextRenderingModuleHooks& GetTextRenderingModuleHooks()
{
    static TextRenderingModuleHooks s_Hooks = {};
    return s_Hooks;
}

static void SetupTextRenderingModule()
{
    if (GetTextRenderingModuleHooks().setup != nullptr)
        GetTextRenderingModuleHooks().setup();
}

static void CleanupTextRenderingModule()
{
    if (GetTextRenderingModuleHooks().cleanup != nullptr)
        GetTextRenderingModuleHooks().cleanup();
}

// The text module's internal calls (GUI text, text mesh, font) are bound by the bindings layer.
static void RegisterTextRenderingInternalCalls() { RegisterModuleBindings("TextRendering"); }

void RegisterModule_TextRendering()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.AddRegisterClassesCallback(&RegisterModuleClasses_TextRendering);
    manager.AddRegisterICallsCallback(&RegisterTextRenderingInternalCalls);
    manager.AddSetupCallback(&SetupTextRenderingModule);
    manager.AddCleanupAllModulesCallback(&CleanupTextRenderingModule);
}

OcclusionModuleHooks& GetOcclusionModuleHooks()
{
    static OcclusionModuleHooks s_Hooks = {};
    return s_Hooks;
}

// The occlusion module has no internal calls of its own.
static void RegisterOcclusionInternalCalls() {}

static void SetupOcclusionModule()
{
    if (GetOcclusionModuleHooks().setup != nullptr)
        GetOcclusionModuleHooks().setup();
}

static void CleanupOcclusionModule()
{
    if (GetOcclusionModuleHooks().cleanup != nullptr)
        GetOcclusionModuleHooks().cleanup();
}

void RegisterModule_Umbra()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.AddRegisterClassesCallback(&RegisterModuleClasses_Umbra);
    manager.AddRegisterICallsCallback(&RegisterOcclusionInternalCalls);
    manager.AddSetupCallback(&SetupOcclusionModule);
    manager.AddCleanupAllModulesCallback(&CleanupOcclusionModule);
}

// The fixed load order; every later Invoke reaches the modules in this order.
static const ModuleEntryFunction kPlayerModuleEntryFunctions[] = {
    &RegisterModule_UI,
    &RegisterModule_NScreen,
    &RegisterModule_Animation,
    &RegisterModule_ParticleSystem,
    &RegisterModule_ParticlesLegacy,
    &RegisterModule_Terrain,
    &RegisterModule_AI,
    &RegisterModule_TerrainPhysics,
    &RegisterModule_Physics,
    &RegisterModule_Physics2D,
    &RegisterModule_Audio,
    &RegisterModule_TextRendering,
    &RegisterModule_Umbra,
};

const ModuleEntryFunction* GetPlayerModuleEntryFunctions(int& count)
{
    count = static_cast<int>(sizeof(kPlayerModuleEntryFunctions) / sizeof(kPlayerModuleEntryFunctions[0]));
    return kPlayerModuleEntryFunctions;
}
