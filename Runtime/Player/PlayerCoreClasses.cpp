#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Mono/MonoCoreClasses.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/DelayedCalls/DelayedCallClasses.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture.h"

void RegisterPlayerCoreClasses()
{
    RegisterMonoCoreClasses();
    RegisterPlayerManagerClasses();
    RegisterAudioClasses();
    RegisterDelayedCallClasses();
    RegisterTextureClasses();
    RegisterMeshesCoreClasses();
    RegisterShaderClasses();
    RegisterLightingCoreClasses();
    RegisterRenderingCoreClasses();
    RegisterRenderersCoreClasses();
    // Script behaviours with "OnRenderImage" register with their camera's render loop.
    InstallImageFilterHooks();
}
