#include "Runtime/ObjectModel/Classes/CameraClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"

namespace PlaceholderRendering
{
// The namespace keeps these types distinct from the rendering library's classes of the same names.
IMPLEMENT_PLACEHOLDER_CLASS(Camera)
IMPLEMENT_PLACEHOLDER_CLASS(QualitySettings)
IMPLEMENT_PLACEHOLDER_CLASS(GraphicsSettings)
IMPLEMENT_PLACEHOLDER_CLASS(RenderSettings)
IMPLEMENT_PLACEHOLDER_CLASS(Skybox)
IMPLEMENT_PLACEHOLDER_CLASS(Projector)
} // namespace PlaceholderRendering
IMPLEMENT_PLACEHOLDER_CLASS(Flare)
IMPLEMENT_PLACEHOLDER_CLASS(LensFlare)
IMPLEMENT_PLACEHOLDER_CLASS(FlareLayer)
IMPLEMENT_PLACEHOLDER_CLASS(Halo)
IMPLEMENT_PLACEHOLDER_CLASS(HaloLayer)
IMPLEMENT_PLACEHOLDER_CLASS(HaloManager)
IMPLEMENT_PLACEHOLDER_CLASS(OcclusionPortal)
IMPLEMENT_PLACEHOLDER_CLASS(OcclusionArea)
IMPLEMENT_PLACEHOLDER_CLASS(SceneSettings)

void RegisterModuleClasses_Umbra(ClassRegistrationContext& /*context*/) { RegisterClass_SceneSettings(); }
