// KavriEngine.ParticleEmitter, ParticleAnimator and ParticleRenderer: the legacy particle
// components. Sizes, energies, emission rates and the random angular velocity store negative values
// as 0; the other values are stored as given (the animator's damping is clamped only when loaded).
#include <cstring>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Particles/LegacyParticleAnimator.h"
#include "Runtime/Particles/LegacyParticleEmitter.h"
#include "Runtime/Renderers/LegacyParticleRenderer.h"

namespace
{
// The managed record of Emit3: position, velocity, size, energy, colour, rotation, angular velocity.
struct EmitParticleArguments
{
    // ParticleEmitter_Emit3 reads managed memory through this struct, so the order and types of
    // the fields must match the managed record exactly.
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy;
    ColorRGBAf color;
    float rotation;
    float angularVelocity;
};
// 3 + 3 + 1 + 1 + 4 + 1 + 1 = 14 floats, and 14 * 4 = 56 bytes. The check catches a changed size,
// but not two fields of the same type that trade places.
static_assert(sizeof(EmitParticleArguments) == 56, "the emit-one record is 14 floats");

// Only values below zero are changed: -2 becomes 0, while 0 and 3.5 pass through. It is applied on
// writing, so the getters return the field untouched.
float NotNegative(float value) { return value < 0.0f ? 0.0f : value; }

// The member pointer names which of the shared managed classes to fetch, so one helper serves
// particles, colours and rectangles. Without a scripting manager the result is null.
MonoClass* CommonClass(MonoClass* CommonScriptingClasses::*member)
{
    const ScriptingManager* manager = GetScriptingManagerPtr();
    return manager != nullptr ? manager->GetCommonClasses().*member : nullptr;
}

// Builds a new managed array from native values by copying raw bytes. T must therefore be plain
// data with the same size and layout as an element of the chosen managed class, which the compiler
// does not check.
template<class T> MonoArray* ValueArray(MonoClass* CommonScriptingClasses::*member, const T* values, size_t count)
{
    MonoArray* array = scripting_array_new(CommonClass(member), count);
    // An array that could not be created is returned as null, and an empty one is returned without
    // touching element 0, which it does not have.
    if (array != nullptr && count > 0)
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(T)), values, count * sizeof(T));
    return array;
}

// These three helpers are the entry point for the bindings below. None of them waits for particle
// jobs, unlike SyncedSystem for the newer particle system.
ParticleEmitter& Emitter(MonoObject* self) { return ScriptingSelf<ParticleEmitter>(self); }
ParticleAnimator& Animator(MonoObject* self) { return ScriptingSelf<ParticleAnimator>(self); }
ParticleRenderer& LegacyRenderer(MonoObject* self) { return ScriptingSelf<ParticleRenderer>(self); }
} // namespace

// --- ParticleEmitter ---

bool ParticleEmitter_Get_emit(MonoObject* self) { return Emitter(self).IsEmitting(); }
// The bindings from here on stand outside the unnamed namespace, so their names are visible to the
// whole program and must stay unique in it. Emission is switched through SetEmit and read through
// IsEmitting, not through a public field.
void ParticleEmitter_Set_emit(MonoObject* self, bool value) { Emitter(self).SetEmit(value); }
float ParticleEmitter_Get_minSize(MonoObject* self) { return Emitter(self).minSize; }
// The minimum and the maximum are stored independently, and neither setter looks at the other. A
// script may therefore change them in either order without one assignment altering the other
// value.
void ParticleEmitter_Set_minSize(MonoObject* self, float value) { Emitter(self).minSize = NotNegative(value); }
float ParticleEmitter_Get_maxSize(MonoObject* self) { return Emitter(self).maxSize; }
void ParticleEmitter_Set_maxSize(MonoObject* self, float value) { Emitter(self).maxSize = NotNegative(value); }
float ParticleEmitter_Get_minEnergy(MonoObject* self) { return Emitter(self).minEnergy; }
void ParticleEmitter_Set_minEnergy(MonoObject* self, float value) { Emitter(self).minEnergy = NotNegative(value); }
float ParticleEmitter_Get_maxEnergy(MonoObject* self) { return Emitter(self).maxEnergy; }
void ParticleEmitter_Set_maxEnergy(MonoObject* self, float value) { Emitter(self).maxEnergy = NotNegative(value); }
float ParticleEmitter_Get_minEmission(MonoObject* self) { return Emitter(self).minEmission; }
void ParticleEmitter_Set_minEmission(MonoObject* self, float value) { Emitter(self).minEmission = NotNegative(value); }
float ParticleEmitter_Get_maxEmission(MonoObject* self) { return Emitter(self).maxEmission; }
void ParticleEmitter_Set_maxEmission(MonoObject* self, float value) { Emitter(self).maxEmission = NotNegative(value); }
float ParticleEmitter_Get_emitterVelocityScale(MonoObject* self) { return Emitter(self).emitterVelocityScale; }
void ParticleEmitter_Set_emitterVelocityScale(MonoObject* self, float value)
{
    Emitter(self).emitterVelocityScale = value;
}
void ParticleEmitter_Get_worldVelocity(MonoObject* self, Vector3f& value) { value = Emitter(self).worldVelocity; }
void ParticleEmitter_Set_worldVelocity(MonoObject* self, const Vector3f& value) { Emitter(self).worldVelocity = value; }
void ParticleEmitter_Get_localVelocity(MonoObject* self, Vector3f& value) { value = Emitter(self).localVelocity; }
void ParticleEmitter_Set_localVelocity(MonoObject* self, const Vector3f& value) { Emitter(self).localVelocity = value; }
void ParticleEmitter_Get_rndVelocity(MonoObject* self, Vector3f& value) { value = Emitter(self).rndVelocity; }
void ParticleEmitter_Set_rndVelocity(MonoObject* self, const Vector3f& value) { Emitter(self).rndVelocity = value; }
bool ParticleEmitter_Get_useWorldSpace(MonoObject* self) { return Emitter(self).useWorldSpace; }
void ParticleEmitter_Set_useWorldSpace(MonoObject* self, bool value) { Emitter(self).useWorldSpace = value; }
bool ParticleEmitter_Get_rndRotation(MonoObject* self) { return Emitter(self).rndRotation; }
void ParticleEmitter_Set_rndRotation(MonoObject* self, bool value) { Emitter(self).rndRotation = value; }
float ParticleEmitter_Get_angularVelocity(MonoObject* self) { return Emitter(self).angularVelocity; }
void ParticleEmitter_Set_angularVelocity(MonoObject* self, float value) { Emitter(self).angularVelocity = value; }
float ParticleEmitter_Get_rndAngularVelocity(MonoObject* self) { return Emitter(self).rndAngularVelocity; }
void ParticleEmitter_Set_rndAngularVelocity(MonoObject* self, float value)
{
    // The random part is kept at 0 or above, whereas angularVelocity keeps its sign.
    Emitter(self).rndAngularVelocity = NotNegative(value);
}

MonoArray* ParticleEmitter_Get_particles(MonoObject* self)
{
    ParticleEmitter& emitter = Emitter(self);
    // The count is taken once and used for both the array size and the read, so the two cannot
    // disagree.
    const int count = int(emitter.GetParticles().size());
    MonoArray* array = scripting_array_new(CommonClass(&CommonScriptingClasses::particle), size_t(count));
    // Both conditions guard the element address: a null array has no elements, and neither does
    // one made for 0 particles. In those cases the array is returned as it is.
    if (array != nullptr && count > 0)
        emitter.ReadParticles(
            static_cast<ManagedParticle*>(scripting_array_element_ptr(array, 0, sizeof(ManagedParticle))), 0, count);
    return array;
}
void ParticleEmitter_Set_particles(MonoObject* self, MonoArray* particles)
{
    ParticleEmitter& emitter = Emitter(self);
    const uintptr_t length = mono_array_length_safe_wrapper(particles);
    // The managed length can be wider than an int, so it is limited before the conversion, which
    // keeps the count from turning negative.
    const int count = int(std::min<uintptr_t>(length, INT32_MAX));
    // An empty array has no first element to address, so it is passed on as a null pointer with a
    // count of 0. WriteParticles must not read through the pointer in that case.
    const ManagedParticle* values =
        count > 0
            ? static_cast<const ManagedParticle*>(scripting_array_element_ptr(particles, 0, sizeof(ManagedParticle)))
            : nullptr;
    emitter.WriteParticles(values, count);
}
int ParticleEmitter_Get_particleCount(MonoObject* self) { return int(Emitter(self).GetParticles().size()); }
void ParticleEmitter_Call_ClearParticles(MonoObject* self) { Emitter(self).ClearParticles(); }
void ParticleEmitter_Emit2(MonoObject* self, int count)
{
    ParticleEmitter& emitter = Emitter(self);
    // The reset comes before the emission and also happens when nothing is emitted: a count of -5
    // resets the position and then skips Emit. The test below matters for the cast too, since -5
    // as uint32_t would be 4294967291.
    emitter.ResetEmitterPos();
    // A negative count emits nothing.
    if (count > 0)
        emitter.Emit(uint32_t(count), 0.0f);
}
void ParticleEmitter_Emit3(MonoObject* self, const EmitParticleArguments& arguments)
{
    // The record is copied out of the caller's memory once, and both the colour conversion and the
    // emission read from that copy.
    const EmitParticleArguments given = arguments;
    // Each channel goes through LegacyFloatToByte, not through the ColorRGBA32 conversion that
    // ParticleSystem_Set_startColor uses. Swapping one for the other could change how colours are
    // rounded.
    const ColorRGBA32 color(LegacyFloatToByte(given.color.r), LegacyFloatToByte(given.color.g),
                            LegacyFloatToByte(given.color.b), LegacyFloatToByte(given.color.a));
    // Size and energy are passed on as given: the clamping to 0 belongs to the property setters
    // and is not applied to a single emitted particle.
    Emitter(self).EmitParticle(given.position, given.velocity, given.size, given.energy, color, given.rotation,
                               given.angularVelocity);
}
// The caller's time step goes straight to the emitter's update, so a script decides how far the
// particles advance.
void ParticleEmitter_Simulate(MonoObject* self, float deltaTime) { Emitter(self).UpdateParticleSystem(deltaTime); }
bool ParticleEmitter_Get_enabled(MonoObject* self) { return Emitter(self).GetEnabled(); }
void ParticleEmitter_Set_enabled(MonoObject* self, bool value) { Emitter(self).SetEnabled(value); }

// --- ParticleAnimator ---

bool ParticleAnimator_Get_doesAnimateColor(MonoObject* self) { return Animator(self).doesAnimateColor; }
void ParticleAnimator_Set_doesAnimateColor(MonoObject* self, bool value) { Animator(self).doesAnimateColor = value; }
void ParticleAnimator_Get_worldRotationAxis(MonoObject* self, Vector3f& value)
{
    value = Animator(self).worldRotationAxis;
}
void ParticleAnimator_Set_worldRotationAxis(MonoObject* self, const Vector3f& value)
{
    Animator(self).worldRotationAxis = value;
}
void ParticleAnimator_Get_localRotationAxis(MonoObject* self, Vector3f& value)
{
    value = Animator(self).localRotationAxis;
}
void ParticleAnimator_Set_localRotationAxis(MonoObject* self, const Vector3f& value)
{
    Animator(self).localRotationAxis = value;
}
float ParticleAnimator_Get_sizeGrow(MonoObject* self) { return Animator(self).sizeGrow; }
void ParticleAnimator_Set_sizeGrow(MonoObject* self, float value) { Animator(self).sizeGrow = value; }
void ParticleAnimator_Get_rndForce(MonoObject* self, Vector3f& value) { value = Animator(self).rndForce; }
void ParticleAnimator_Set_rndForce(MonoObject* self, const Vector3f& value) { Animator(self).rndForce = value; }
void ParticleAnimator_Get_force(MonoObject* self, Vector3f& value) { value = Animator(self).force; }
void ParticleAnimator_Set_force(MonoObject* self, const Vector3f& value) { Animator(self).force = value; }
float ParticleAnimator_Get_damping(MonoObject* self) { return Animator(self).damping; }
void ParticleAnimator_Set_damping(MonoObject* self, float value) { Animator(self).damping = value; }
bool ParticleAnimator_Get_autodestruct(MonoObject* self) { return Animator(self).GetAutodestruct(); }
// Unlike the fields around it, this one goes through accessor methods, so whatever they do happens
// for script changes too.
void ParticleAnimator_Set_autodestruct(MonoObject* self, bool value) { Animator(self).SetAutodestruct(value); }
MonoArray* ParticleAnimator_Get_colorAnimation(MonoObject* self)
{
    // The animation has exactly five colours. The size appears here, in the array built below and
    // in the setter's length check, and these must change together.
    ColorRGBAf colors[5];
    Animator(self).GetColorAnimation(colors);
    // The script receives a new array on every read. Changing an element of it has no effect on
    // the animator until the whole array is assigned back.
    return ValueArray(&CommonScriptingClasses::color, colors, 5);
}
void ParticleAnimator_Set_colorAnimation(MonoObject* self, MonoArray* colors)
{
    ParticleAnimator& animator = Animator(self);
    // The null check comes before the length is read, so a missing array and one of the wrong
    // length give different errors.
    Scripting::RaiseIfNull(colors);
    // The length must be exactly 5 because the copy below takes a fixed number of bytes: 5 colours
    // of 16 bytes, 80 in total. A shorter array would be read past its end, and a longer one would
    // silently lose colours.
    if (mono_array_length_safe_wrapper(colors) != 5)
        Scripting::RaiseFormattedException(" Array needs to contain exactly 5 Colors for colorAnimation.");
    ColorRGBAf values[5];
    // The colours are copied into a local array first, so SetColorAnimation works on native memory
    // and not on the managed array.
    std::memcpy(values, scripting_array_element_ptr(colors, 0, sizeof(ColorRGBAf)), sizeof(values));
    animator.SetColorAnimation(values);
}

// --- ParticleRenderer ---

int ParticleRenderer_Get_particleRenderMode(MonoObject* self) { return LegacyRenderer(self).GetRenderMode(); }
// The mode is passed through the renderer's accessor, while the scales and the maximum size below
// are plain members written directly.
void ParticleRenderer_Set_particleRenderMode(MonoObject* self, int value) { LegacyRenderer(self).SetRenderMode(value); }
float ParticleRenderer_Get_lengthScale(MonoObject* self) { return LegacyRenderer(self).lengthScale; }
void ParticleRenderer_Set_lengthScale(MonoObject* self, float value) { LegacyRenderer(self).lengthScale = value; }
float ParticleRenderer_Get_velocityScale(MonoObject* self) { return LegacyRenderer(self).velocityScale; }
void ParticleRenderer_Set_velocityScale(MonoObject* self, float value) { LegacyRenderer(self).velocityScale = value; }
float ParticleRenderer_Get_cameraVelocityScale(MonoObject* self) { return LegacyRenderer(self).cameraVelocityScale; }
void ParticleRenderer_Set_cameraVelocityScale(MonoObject* self, float value)
{
    LegacyRenderer(self).cameraVelocityScale = value;
}
float ParticleRenderer_Get_maxParticleSize(MonoObject* self) { return LegacyRenderer(self).maxParticleSize; }
void ParticleRenderer_Set_maxParticleSize(MonoObject* self, float value)
{
    LegacyRenderer(self).maxParticleSize = value;
}
int ParticleRenderer_Get_uvAnimationXTile(MonoObject* self) { return LegacyRenderer(self).GetXTile(); }
// The tile counts and the cycles go through setters, so any limits on them belong to the renderer
// and not to this binding.
void ParticleRenderer_Set_uvAnimationXTile(MonoObject* self, int value) { LegacyRenderer(self).SetXTile(value); }
int ParticleRenderer_Get_uvAnimationYTile(MonoObject* self) { return LegacyRenderer(self).GetYTile(); }
void ParticleRenderer_Set_uvAnimationYTile(MonoObject* self, int value) { LegacyRenderer(self).SetYTile(value); }
float ParticleRenderer_Get_uvAnimationCycles(MonoObject* self) { return LegacyRenderer(self).GetCycles(); }
void ParticleRenderer_Set_uvAnimationCycles(MonoObject* self, float value) { LegacyRenderer(self).SetCycles(value); }
MonoArray* ParticleRenderer_Get_uvTiles(MonoObject* self)
{
    const ParticleRenderer& renderer = LegacyRenderer(self);
    // The frames are copied into a new array, so editing the result does not move the renderer's
    // own frames. With no frames the script gets an empty array.
    return ValueArray(&CommonScriptingClasses::rect, renderer.GetUVFrames(), size_t(renderer.GetUVFrameCount()));
}
void ParticleRenderer_Set_uvTiles(MonoObject* self, MonoArray* tiles)
{
    ParticleRenderer& renderer = LegacyRenderer(self);
    // Null is an error, but an empty array is accepted and reaches the renderer as 0 frames.
    Scripting::RaiseIfNull(tiles);
    const uintptr_t length = mono_array_length_safe_wrapper(tiles);
    const int count = int(std::min<uintptr_t>(length, INT32_MAX));
    // An empty array has no element 0, so a null pointer goes with the count of 0. Otherwise the
    // pointer leads straight into the managed array, with no local copy in between as there is for
    // the colour animation.
    renderer.SetUVFrames(
        count > 0 ? static_cast<const Rectf*>(scripting_array_element_ptr(tiles, 0, sizeof(Rectf))) : nullptr, count);
}
