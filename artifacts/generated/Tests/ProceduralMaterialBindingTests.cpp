// Procedural materials and their textures through their bindings on the real runtime: a
// material made in memory, found and driven by a script.
#include <gtest/gtest.h>
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/ProceduralMaterials/Tests/TintMaterial.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

TEST(ProceduralMaterialBindings, ScriptsReadAndSetInputsRebuildAndReadTheGeneratedPixels)
{
    // The test host initialises the classes without their post-initialisation, which makes the
    // system in the player.
    const bool made = GetSubstanceSystem() == nullptr;
    if (made)
        CreateSubstanceSystem();
    {
        ProceduralTests::TintMaterial tint;
        tint.material->AwakeFromLoad(kDefaultAwakeFromLoad);
        GetSubstanceSystem()->WaitForMaterial(tint.material);
        EXPECT_EQ("True False | (1, 0, 0, 1) | 3 inputs: $outputsize tint | generated True 16 (255, 0, 0, 255) | "
                  "(0, 1, 0, 1) clamped (0, 255, 0, 0) | cache 1 | rate 42 | True 1 | preset 1,3",
                  BindingTests::RunManaged("KavriBindingTests.ProceduralMaterialTests::Inputs"));
    }
    if (made)
        DestroySubstanceSystem();
}
