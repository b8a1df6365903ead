#pragma once
// The module table: one row per module of the module list (ModuleList.h), indexed by module, each
// holding the module's setup and clean-up. The table belongs to the object model; the modules'
// work does not. The library that does a module's work fills the module's row in its own
// registration function (the class rows of its classes beside it), before the module manager
// runs the setups: the animation library (RegisterAnimationClasses), the physics library
// (RegisterPhysicsClasses), the audio library (RegisterAudioClasses), the text library
// (RegisterTextRenderingModule) and the rendering library for the occlusion module
// (RegisterOcclusionModule, from RegisterRenderingCoreClasses). Every module's entry function
// hands the module manager its row's setup and clean-up, so a library that comes to do a module's
// work only fills the row.
//
// A setup publishes the module's interface object (IAnimation, IPhysics, IAudio, ITextRendering,
// IUmbra), a clean-up withdraws it. A row nobody filled leaves the module absent: its setup and
// clean-up do nothing and no interface object is published. Main thread only; nothing is locked.
#include "Runtime/ObjectModel/Modules/ModuleList.h"

enum class PlayerModule
{
#define KAVRI_MODULE(name) name,
    KAVRI_MODULE_LIST
#undef KAVRI_MODULE
};

// The number of rows (13), one past the last module.
#define KAVRI_MODULE(name) +1
constexpr int kPlayerModuleCount = 0 KAVRI_MODULE_LIST;
#undef KAVRI_MODULE

// The module's name as the module list writes it ("Animation"); static text.
const char* GetModuleName(PlayerModule module);

// What a module's row holds: its setup, run once the manager context exists (the animation
// module's before any class initialises, so that other libraries register their custom bindings
// with it), and its clean-up, run at shut-down right after the classes are cleaned up. A null
// function does nothing.
typedef void ModuleFunction();
struct ModuleLifetime
{
    PlayerModule module;
    ModuleFunction* setup;
    ModuleFunction* cleanup;
};

// Fills the module's row. Filling it again with the same functions changes nothing, so running
// a library's registration function twice is harmless; different functions are reported as an
// error and replace the earlier ones; null functions empty the row.
void SetModuleLifetime(const ModuleLifetime& lifetime);
// The module's row; both functions null while nobody filled it.
ModuleLifetime GetModuleLifetime(PlayerModule module);

// Runs the row's setup or clean-up; nothing for an empty row. The module manager calls them
// through the module's entry; tests call them to publish or withdraw a module.
void SetupModule(PlayerModule module);
void CleanupModule(PlayerModule module);
