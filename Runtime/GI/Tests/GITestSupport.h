#pragma once
// Helpers of the GI tests: the object model brought up once with the real GI, light, renderer,
// terrain, texture and shader classes (the light probe group's row filled by the GI library).
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GI/GIClasses.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Terrain/TerrainClasses.h"

namespace GITests
{
inline void EnsureGIClassesRegistered()
{
    RunStaticInitializers();
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterGIClasses();
    RegisterTerrainClasses();
    RegisterMeshesCoreClasses();
    RegisterRenderersCoreClasses();
    LightingTests::EnsureLightingClassesRegistered();
}
} // namespace GITests
