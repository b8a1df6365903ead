#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/AssetBundles/AssetBundleClasses.h"
#include "Runtime/Animation/Legacy/AnimationManager.h"
#include "Runtime/Animator/Component/AnimatorManager.h"
#include "Runtime/Animator/Controller/AnimatorClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/MonoCoreClasses.h"
#include "Runtime/Navigation/NavigationClasses.h"
#include "Runtime/Navigation/NavMeshLocalBounds.h"
#include "Runtime/Navigation/NavMeshManager.h"
#include "Runtime/Network/NetworkClasses.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/CameraImageFilters.h"
#include "Runtime/DelayedCalls/DelayedCallClasses.h"
#include "Runtime/GI/GIClasses.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterialsClasses.h"
#include "Runtime/GI/GIManagerList.h"
#include "Runtime/Physics/PhysicsClasses.h"
#include "Runtime/Particles/ParticleClasses.h"
#include "Runtime/Physics2D/Physics2DClasses.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/PlayerLoopCallbacks.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererBounds.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/SpeedTreeWindManager.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/UI/CanvasFrameHooks.h"
#include "Runtime/TerrainPhysics/TerrainCollider.h"
#include "Runtime/UI/UIClasses.h"
#include "Runtime/Particles/ForceModules.h"
#include "Runtime/Player/SceneWindZones.h"

namespace
{
// The navigation manager's two frame passes, with the frame's delta time.
void NavMeshUpdateAgentsHook()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UpdateAgents(GetTimeManager().GetDeltaTime());
}

void NavMeshUpdateObstaclesHook()
{
    if (NavMeshManager* manager = GetNavMeshManager())
        manager->UpdateObstaclesAndCarving(GetTimeManager().GetDeltaTime());
}
} // namespace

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
    RegisterTerrainClasses();
    // Tree wind moves once per frame, before the behaviours' "Update".
    gPlayerLoopCallbacks.windUpdate = &UpdateTreeWind;
    RegisterTerrainPhysicsClasses();
    RegisterNavigationClasses();
    // Agents move before "Update", obstacles are looked at after it; the navigation components
    // fit themselves to the renderers' bounds.
    gPlayerLoopCallbacks.navMeshUpdate = &NavMeshUpdateAgentsHook;
    gPlayerLoopCallbacks.navMeshLateUpdate = &NavMeshUpdateObstaclesHook;
    SetNavMeshLocalBoundsFunction(&CalculateLocalAABB);
    RegisterNetworkClasses();
    RegisterParticleClasses();
    // The particles' external forces read the terrain library's wind zones.
    Particles::SetWindZoneCollector(&CollectSceneWindZones);
    RegisterUIClasses();
    RegisterGIClasses();
    RegisterProceduralMaterialsClasses();
    RegisterAnimationClasses();
    RegisterAnimatorClasses();
    // The Animators' passes: the physics list's inside each fixed step, the frame list's once
    // per frame, each an evaluation hook and a finishing hook around the legacy animation.
    gPlayerLoopCallbacks.animatorFixedUpdate = &AnimatorFixedStepEvaluateHook;
    gPlayerLoopCallbacks.animatorFixedUpdateLate = &AnimatorFixedStepFinishHook;
    gPlayerLoopCallbacks.animatorUpdate = &AnimatorFrameEvaluateHook;
    gPlayerLoopCallbacks.animatorUpdateLate = &AnimatorFrameFinishHook;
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
    // Particle systems are prepared and simulated as jobs before "LateUpdate" and finished at
    // the end of the update.
    gPlayerLoopCallbacks.particleSystemUpdate = &ParticleSystemUpdateHook;
    gPlayerLoopCallbacks.particleSystemEndUpdate = &ParticleSystemEndUpdateHook;
    // The legacy emitters advance after the late script update, the delayed calls and the audio.
    gPlayerLoopCallbacks.legacyParticlesUpdate = &LegacyParticlesUpdateHook;
    // The text module starts with the modules; the frame counts its frames and forgets the text
    // layouts nothing drew lately.
    RegisterTextRenderingModule();
    gPlayerLoopCallbacks.textRenderingFrameStart = &TextRenderingFrameStart;
    // The canvases: fitted to the screen in the preparation; at the end of the update phase the
    // camera canvases are placed, the managed UI builds its geometry and the world and camera
    // canvases are queued for the cameras (slots 15, 16, 19 and 20 in the order the frame calls
    // them); the overlay canvases are drawn after the cameras. A camera rendered from a script
    // queues the canvases it sees for itself.
    gPlayerLoopCallbacks.canvasFrameStart = &UpdateAllCanvasRectTransforms;
    gPlayerLoopCallbacks.canvasUpdate = &PlaceScreenSpaceCameraCanvases;
    gPlayerLoopCallbacks.canvasLateUpdate = &InvokeSendWillRenderCanvases;
    gPlayerLoopCallbacks.canvasPrepareRender = &QueueWorldSpaceCanvases;
    gPlayerLoopCallbacks.canvasSendWillRender = &QueueScreenSpaceCameraCanvases;
    gPlayerLoopCallbacks.canvasBeforeRender = &RenderOverlayCanvases;
    CameraPtrCallbackArray& scriptedRender = GlobalCallbacks::Get().beforeStandaloneCameraRender;
    if (!scriptedRender.IsRegistered(&QueueCanvasesForCamera))
        scriptedRender.Register(&QueueCanvasesForCamera);
    // Realtime GI after the renderers' update: changed lights, a changed environment, then the GI
    // kit's update and its textures.
    gPlayerLoopCallbacks.giUpdate = &GIManagerListUpdate;
    // Script behaviours with "OnRenderImage" register with their camera's render loop.
    InstallImageFilterHooks();
}
