#pragma once
// Grab passes: a pass that copies what the current camera has drawn so far into a texture, which
// the passes after it sample under the pass's texture name ("_GrabTexture" when it names none).
//
// Rules, per camera render (the render loops call ReleaseGrabPassTextures once a camera has
// rendered, and once more at the frame's end for grabs made outside a camera's render):
// - a named grab copies the screen the first time its name is applied; every later grab of the
//   same name reuses that texture until the release;
// - the unnamed grab copies the screen every time it is applied, giving the texture of its
//   previous copy back to the pool first;
// - without a current camera, or when the pool gives no texture, nothing is grabbed and the
//   name keeps whatever texture it held before.
//
// The textures are temporary render textures, sized and filled by the camera layer, which sits
// above this one: it fills GrabPassHooks when it registers its classes. Textures are held by
// instance ID, so one destroyed meanwhile (a scene unload, a script) is skipped, never touched.
// Main thread only.
#include <cstddef>
#include <cstdint>

class RuntimePass;

struct GrabPassHooks
{
    // Whether a camera is current (a grab copies that camera's render rectangle).
    bool (*hasCurrentCamera)() = nullptr;
    // A temporary render texture for the current camera, named "GrabPass Temp", with the camera's
    // rectangle of the current target copied into it; its instance ID, or 0 when the pool gives
    // none.
    int (*grabScreen)() = nullptr;
    // Gives a grabbed texture back to the temporary pool (a texture that no longer exists: nothing).
    void (*releaseTexture)(int instanceID) = nullptr;
    // Makes the texture, bilinear filtered, the global shader texture of the property name.
    void (*setGlobalTexture)(int instanceID, int32_t propertyName) = nullptr;
    // Whether rendering into textures is switched on (grab passes need it).
    bool (*renderTexturesEnabled)() = nullptr;
};

GrabPassHooks& GetGrabPassHooks();

// The property name a grab pass writes: its own, or "_GrabTexture".
int32_t GrabPassTextureName(const RuntimePass& pass);
// The texture for a grab under the name (-1: the unnamed grab), grabbing the screen when the
// rules above ask for it; 0 without a camera or a texture.
int GrabPassTexture(int32_t name);
// Applies a grab pass: grabs (GrabPassTexture) and binds the texture globally under the pass's
// name. Nothing without the camera layer's hooks.
void ApplyGrabPass(const RuntimePass& pass);
// Gives every grabbed texture back to the pool and forgets them.
void ReleaseGrabPassTextures();
// Forgets every grabbed texture without giving any back (they were destroyed with all objects).
void ResetGrabPassTextures();
// How many textures are held: the named ones plus the unnamed one.
size_t GetGrabPassTextureCount();
