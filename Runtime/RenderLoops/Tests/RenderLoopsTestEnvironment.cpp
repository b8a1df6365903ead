// Every test of this program runs with the lighting and rendering layers' classes and hooks as
// the player installs them (the real light and light manager, the light culling inside the cull,
// the image filters' scripting hooks), whichever helper registers the core classes first.
#include <gtest/gtest.h>
#include "Runtime/Lighting/Light.h"
#include "Runtime/RenderLoops/ImageFilters.h"
#include "Runtime/RenderLoops/CameraImageFilters.h"
#include "Runtime/Rendering/Camera/Camera.h"

namespace
{
class RenderLoopsEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterLightingCoreClasses();
        RegisterRenderingCoreClasses();
        InstallImageFilterHooks();
    }
};

const testing::Environment* const s_RenderLoopsEnvironment =
    testing::AddGlobalTestEnvironment(new RenderLoopsEnvironment());
} // namespace
