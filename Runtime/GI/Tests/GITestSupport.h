#pragma once
// Helpers of the GI tests: the object model brought up once with the real GI, light, renderer,
// texture and shader classes (the light probe group's row filled by the GI library).
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GI/GIClasses.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Renderers/Renderer.h"

namespace GITests
{
inline void EnsureGIClassesRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterGIClasses();
    RegisterRenderersCoreClasses();
    LightingTests::EnsureLightingClassesRegistered();
}
} // namespace GITests
