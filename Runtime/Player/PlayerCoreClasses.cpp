#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoCoreClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/CameraImageFilters.h"
#include "Runtime/DelayedCalls/DelayedCallClasses.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontHooks.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Textures/Texture.h"

namespace
{
// Scripts hear of a rebuilt font texture through the managed font, when the font has one.
void RaiseFontTextureRebuilt(Font& font)
{
    const MonoManager* manager = GetMonoManagerPtr();
    MonoObject* wrapper = reinterpret_cast<MonoObject*>(font.GetCachedScriptingObject());
    if (manager == nullptr || wrapper == nullptr || !manager->GetCommonClasses().fontInvokeTextureRebuilt.IsValid())
        return;
    InvokeManagedMethodWithObject(manager->GetCommonClasses().fontInvokeTextureRebuilt, wrapper);
}
} // namespace

void RegisterPlayerCoreClasses()
{
    RegisterMonoCoreClasses();
    RegisterPlayerManagerClasses();
    RegisterInputClasses();
    RegisterAudioClasses();
    RegisterDelayedCallClasses();
    RegisterTextureClasses();
    RegisterMeshesCoreClasses();
    RegisterShaderClasses();
    RegisterLightingCoreClasses();
    RegisterRenderingCoreClasses();
    RegisterRenderersCoreClasses();
    RegisterPhysicsClasses();
    RegisterAnimationClasses();
    // Legacy animation advances in both of its slots' calls: each fixed step and the frame update.
    gPlayerLoopCallbacks.legacyAnimationSpare = &AnimationManagerUpdate;
    gPlayerLoopCallbacks.legacyAnimationUpdate = &AnimationManagerUpdate;
    // The frame reaches the physics step, the interpolation and the pre-step through its hooks.
    const PhysicsFrameHooks physics = GetPhysicsFrameHooks();
    gPlayerLoopCallbacks.physicsFixedUpdate = physics.simulate;
    gPlayerLoopCallbacks.physicsInterpolate = physics.interpolate;
    gPlayerLoopCallbacks.physicsFirstFixedStep = physics.firstFixedStep;
    gPlayerLoopCallbacks.physicsPreRender = physics.cloth;
    // The text module starts with the modules; the frame counts its frames and forgets the text
    // layouts nothing drew lately.
    RegisterTextRenderingModule();
    GetFontHooks().textureRebuilt = &RaiseFontTextureRebuilt;
    gPlayerLoopCallbacks.textRenderingFrameStart = &TextRenderingFrameStart;
    // Script behaviours with "OnRenderImage" register with their camera's render loop.
    InstallImageFilterHooks();
}
