/*
 * Registers the engine's classes, with the run-time type of GameObject serving as the mark that
 * the work is already done.
 */
#include "Tools/GameBuilder/EngineClasses.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animator/Controller/AnimatorClasses.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterialsClasses.h"
#include "Runtime/Terrain/TerrainClasses.h"
#include "Runtime/Textures/Texture.h"

void EnsureEngineClassesRegistered()
{
    RunStaticInitializers();
    // A second call finds GameObject's type and returns here, so no group is registered twice.
    if (Object::ClassIDToRTTI(ClassID(GameObject)) != nullptr)
        return;
    RegisterTextureClasses();
    RegisterMeshesCoreClasses();
    RegisterShaderClasses();
    RegisterAnimationClasses();
    RegisterAnimatorClasses();
    RegisterTerrainClasses();
    RegisterProceduralMaterialsClasses();
    RegisterAllCoreClasses();
    // Initialising comes last, after the groups above are registered.
    Object::InitializeAllClasses();
}
