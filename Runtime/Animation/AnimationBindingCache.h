#pragma once
// The process-wide table of custom bindings: the values that other libraries own and animation
// reaches only through their IAnimationBinding (blend-shape weights of skinned meshes, materials
// and material properties of renderers, sprites, the enabled state of scripts). They register
// through IAnimation::RegisterIAnimationBinding at their class initialisation, after the
// animation module's setup.
//
// The table lives from the first registration (or the module's setup) to the module's clean-up.
// The per-class field lists that the Animator binds its values through are not kept here: the
// legacy binding reaches stored fields through its own per-class layouts (LegacyPropertyBinding.h).
// Main thread only.
#include <cstdint>
#include "Runtime/Foundation/Containers/dynamic_array.h"

class IAnimationBinding;

// The custom binding types; 25 slots, 20 to 24 used.
enum AnimationCustomBindingType
{
    kBlendShapeWeightBinding = 20,  // SkinnedMeshRenderer (137): "blendShape.<name>", float
    kMaterialReferenceBinding = 21, // Renderer (25): "m_Materials.Array.data[<i>]", object reference
    kMaterialPropertyBinding = 22,  // Renderer (25): "material.<name>[.<x|y|z|w|r|g|b|a>]", float
    kSpriteBinding = 23,            // SpriteRenderer (212): "m_Sprite", object reference (Sprite, 213)
    kScriptEnabledBinding = 24,     // MonoBehaviour (114): "m_Enabled", float
    kCustomBindingSlotCount = 25
};

struct CustomBindingRegistration
{
    int classID;
    int customType;
};

struct AnimationBindingCache
{
    dynamic_array<CustomBindingRegistration> registrations; // in registration order
    IAnimationBinding* customBindings[kCustomBindingSlotCount] = {};
};

void InitializeAnimationBindingCache();
void CleanupAnimationBindingCache();
// Null before the first registration and after the clean-up.
AnimationBindingCache* GetAnimationBindingCache();

// Appends the registration and stores the binding in its type's slot (a later registration of
// the type replaces it; null empties the slot). A type outside 0..24 is ignored.
void RegisterCustomBinding(int classID, int customType, IAnimationBinding* binding);
// The binding registered for the type; null when none (or the type is outside 0..24).
IAnimationBinding* GetCustomBinding(int customType);
