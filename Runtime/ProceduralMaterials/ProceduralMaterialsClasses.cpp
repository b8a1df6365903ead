/*
 * Connects the procedural-material classes to the class table and forwards the frame step to the
 * system when one exists.
 */
#include "Runtime/ProceduralMaterials/ProceduralMaterialsClasses.h"

#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"

// Declared by hand, so each must match its definition's namespace: the material's function lives
// in Kavri, the other two are global, and a mismatch fails at link time.
void RegisterClass_SubstanceArchive();
void RegisterClass_ProceduralTexture();
namespace Kavri
{
void RegisterClass_ProceduralMaterial();
}

void RegisterProceduralMaterialsClasses()
{
    SetClassRegistrations({
        {ClassID(SubstanceArchive), &RegisterClass_SubstanceArchive},
        {ClassID(ProceduralMaterial), &Kavri::RegisterClass_ProceduralMaterial},
        {ClassID(ProceduralTexture), &RegisterClass_ProceduralTexture},
    });
}

void UpdateProceduralMaterials()
{
    if (SubstanceSystem* system = GetSubstanceSystem())
        system->Update(false);
}
