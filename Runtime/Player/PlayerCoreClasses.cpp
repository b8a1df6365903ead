#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/AssetBundles/AssetBundleClasses.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Animator/Controller/AnimatorClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/MonoCoreClasses.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/CameraImageFilters.h"
#include "Runtime/DelayedCalls/DelayedCallClasses.h"
#include "Runtime/GI/GIClasses.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/TextRenderingModule.h"

void RegisterPlayerCoreClasses()
{
    RegisterMonoCoreClasses();
    RegisterAssetBundleClasses();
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
    RegisterPhysics2DClasses();
    RegisterGIClasses();
    RegisterAnimationClasses();
    RegisterAnimatorClasses();
    // Legacy animation advances in both of its slots' calls: each fixed step and the frame update.
    gPlayerLoopCallbacks.legacyAnimationSpare = &AnimationManagerUpdate;
    gPlayerLoopCallbacks.legacyAnimationUpdate = &AnimationManagerUpdate;
    // The frame reaches the physics step, the interpolation and the pre-step through its hooks.
    const PhysicsFrameHooks physics = GetPhysicsFrameHooks();
    gPlayerLoopCallbacks.physicsFixedUpdate = physics.simulate;
    gPlayerLoopCallbacks.physicsInterpolate = physics.interpolate;
    gPlayerLoopCallbacks.physicsFirstFixedStep = physics.firstFixedStep;
    gPlayerLoopCallbacks.physicsPreRender = physics.cloth;
    gPlayerLoopCallbacks.physics2DFixedUpdate = &Physics2DFixedUpdateHook;
    gPlayerLoopCallbacks.physics2DInterpolate = &Physics2DInterpolateHook;
    // The text module starts with the modules; the frame counts its frames and forgets the text
    // layouts nothing drew lately.
    RegisterTextRenderingModule();
    gPlayerLoopCallbacks.textRenderingFrameStart = &TextRenderingFrameStart;
    // Script behaviours with "OnRenderImage" register with their camera's render loop.
    InstallImageFilterHooks();
}
