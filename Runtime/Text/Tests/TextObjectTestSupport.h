#pragma once
// The object model brought up once with the text classes and those a text mesh works with (mesh,
// renderer, material, texture), and FreeType started.
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/Rendering/Tests/RenderingTestSupport.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/FreeTypeLibrary.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Textures/Texture.h"

namespace TextTestObjects
{
inline void EnsureTextClassesRegistered()
{
    RenderingTests::EnsureObjectModelWith([] {
        RegisterTextRenderingModule();
        RegisterRenderersCoreClasses();
        RegisterMeshesCoreClasses();
        RegisterRenderingCoreClasses();
        RegisterTextureClasses();
        RegisterPlayerManagerClasses();
        RegisterShaderClasses();
    });
    StartFreeType();
}
} // namespace TextTestObjects
