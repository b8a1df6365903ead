// RegisterRenderingCoreClasses (Camera.h): the class-table rows of this library's classes and
// the hooks it fills in the layers below.
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/Rendering/Camera/GrabPassScreen.h"
#include "Runtime/Rendering/Camera/RenderManager.h"
#include "Runtime/Rendering/Flares/Flare.h"
#include "Runtime/Rendering/Occlusion/OcclusionClasses.h"
#include "Runtime/Rendering/Settings/QualitySettings.h"
#include "Runtime/Rendering/Sky/Skybox.h"

// Declarations are enough here, because the table below takes only the addresses of these
// functions. One that has a row but no definition fails at link time.
void RegisterClass_Camera();
void RegisterClass_QualitySettings();
void RegisterClass_RenderSettings();
void RegisterClass_GraphicsSettings();
void RegisterClass_Skybox();
void RegisterClass_Projector();
void RegisterClass_ReflectionProbe();
void RegisterClass_GUILayer();
void RegisterClass_GUIElement();
void RegisterClass_GUITexture();

void RegisterRenderingCoreClasses()
{
    // Hands over the whole list in one call and runs none of the functions itself. A new class
    // needs a declaration above and a row here: a declaration alone still compiles, and the class
    // is then missing from the list.
    SetClassRegistrations({
        {ClassID(Camera), &RegisterClass_Camera},
        {ClassID(QualitySettings), &RegisterClass_QualitySettings},
        {ClassID(RenderSettings), &RegisterClass_RenderSettings},
        {ClassID(GraphicsSettings), &RegisterClass_GraphicsSettings},
        {ClassID(Skybox), &RegisterClass_Skybox},
        {ClassID(Projector), &RegisterClass_Projector},
        {ClassID(ReflectionProbe), &RegisterClass_ReflectionProbe},
        {ClassID(GUILayer), &RegisterClass_GUILayer},
        {ClassID(GUIElement), &RegisterClass_GUIElement},
        {ClassID(GUITexture), &RegisterClass_GUITexture},
    });
    // Flares, halos and occlusion go through functions of their own instead of rows in the table
    // above.
    RegisterFlareAndHaloClasses();
    RegisterOcclusionModule();
    InstallRenderTextureHooks();
    InstallRenderObjectHooks();
    InstallGrabPassHooks();
}
