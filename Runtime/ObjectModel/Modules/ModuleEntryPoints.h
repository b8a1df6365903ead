#pragma once
// The entry functions of the player's optional modules. ModuleManager::Load calls each once, in
// the order of GetPlayerModuleEntryFunctions; each appends the module's callbacks (class
// registration, internal calls, setup, clean-up, as far as the module has them) to the module
// manager's lists. That order is the order in which every later Invoke reaches the modules.
#include "Runtime/ObjectModel/Modules/ModuleManager.h"

void RegisterModule_UI();
void RegisterModule_NScreen();
void RegisterModule_Animation();
void RegisterModule_ParticleSystem();
void RegisterModule_ParticlesLegacy();
void RegisterModule_Terrain();
void RegisterModule_AI();
void RegisterModule_TerrainPhysics();
void RegisterModule_Physics();
void RegisterModule_Physics2D();
void RegisterModule_Audio();
void RegisterModule_TextRendering();
void RegisterModule_Umbra();

// The occlusion module's work lives in the rendering library, which fills this table at its
// registration (RegisterRenderingCoreClasses): the module's setup (publishing its IUmbra object)
// and clean-up (withdrawing it). Empty entries leave the module absent: no IUmbra. The module's
// class, the scene settings, comes through its row of the class table like every other class.
struct OcclusionModuleHooks
{
    void (*setup)();
    void (*cleanup)();
};
OcclusionModuleHooks& GetOcclusionModuleHooks();

// The audio module's work lives in the audio library, which fills this table at its registration
// (RegisterAudioClasses): the module's setup (publishing its IAudio object) and clean-up
// (withdrawing it). Empty entries leave the module absent: no IAudio.
struct AudioModuleHooks
{
    void (*setup)();
    void (*cleanup)();
};
AudioModuleHooks& GetAudioModuleHooks();

// The text module's start and stop, filled by the text library when the player registers it.
struct TextRenderingModuleHooks
{
    void (*setup)();
    void (*cleanup)();
};
TextRenderingModuleHooks& GetTextRenderingModuleHooks();

// The 3D physics module's work lives in the physics library, which fills this table at its
// registration (RegisterPhysicsClasses): the module's setup (publishing its IPhysics object) and
// clean-up (withdrawing it). Empty entries leave the module absent: no IPhysics.
struct PhysicsModuleHooks
{
    void (*setup)();
    void (*cleanup)();
};
PhysicsModuleHooks& GetPhysicsModuleHooks();

// The animation module's work lives in the animation library, which fills this table at its
// registration (RegisterAnimationClasses): the module's setup (publishing its IAnimation object,
// before any class initialises, so that other libraries register their custom bindings with it)
// and clean-up (withdrawing it). Empty entries leave the module absent: no IAnimation.
struct AnimationModuleHooks
{
    void (*setup)();
    void (*cleanup)();
};
AnimationModuleHooks& GetAnimationModuleHooks();

// The 13 entry functions above, in the order the module manager loads them.
const ModuleEntryFunction* GetPlayerModuleEntryFunctions(int& count);
