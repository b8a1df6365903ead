/*
 * Stamps out, from one macro, the pointer, getter and setter behind each declaration in the
 * header. A setter simply overwrites the pointer: it deletes nothing and does not reject a second
 * registration, so the last value set is what the getter answers. The pointers are plain, not
 * atomic, so a set must not overlap with reads on other threads.
 */
#include "Runtime/Foundation/Modules/ModuleInterface.h"

// One process-wide pointer per interface; zero-initialised before any code runs, so every
// getter answers null until its module registers.
#define KAVRI_MODULE_INTERFACE(Type, Getter, Setter) \
    static Type* s_##Type = nullptr; \
    Type* Getter() { return s_##Type; } \
    void Setter(Type* value) { s_##Type = value; }

// The macro pastes the type name into the variable's name, so a type can be listed once only.
KAVRI_MODULE_INTERFACE(IAnimation, GetIAnimation, SetIAnimation)
KAVRI_MODULE_INTERFACE(IAnimationStateNetworkProvider, GetIAnimationStateNetworkProvider,
                       SetIAnimationStateNetworkProvider)
KAVRI_MODULE_INTERFACE(IAudio, GetIAudio, SetIAudio)
KAVRI_MODULE_INTERFACE(IClusterRenderer, GetIClusterRenderer, SetIClusterRenderer)
KAVRI_MODULE_INTERFACE(IEnlighten, GetIEnlighten, SetIEnlighten)
KAVRI_MODULE_INTERFACE(INetwork, GetINetwork, SetINetwork)
KAVRI_MODULE_INTERFACE(IParticleSystem, GetIParticleSystem, SetIParticleSystem)
KAVRI_MODULE_INTERFACE(IPhysics, GetIPhysics, SetIPhysics)
KAVRI_MODULE_INTERFACE(IPhysics2D, GetIPhysics2D, SetIPhysics2D)
KAVRI_MODULE_INTERFACE(IRaycast, GetRaycastInterface, SetRaycastInterface)
KAVRI_MODULE_INTERFACE(ITerrainManager, GetITerrainManager, SetITerrainManager)
KAVRI_MODULE_INTERFACE(ITerrainPhysics, GetITerrainPhysics, SetITerrainPhysics)
KAVRI_MODULE_INTERFACE(ITextRendering, GetITextRendering, SetITextRendering)
KAVRI_MODULE_INTERFACE(IUmbra, GetIUmbra, SetIUmbra)

#undef KAVRI_MODULE_INTERFACE
