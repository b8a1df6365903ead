#pragma once
// The materials UI elements draw with unless they name their own: "Default UI Material" of the
// built-in shader "UI/Default" and "Default Text Material" of "UI/Default Font", made on first
// request (hide flags 61) and kept for the rest of the run; made again should one be destroyed.
// Null while the shader cannot be found (no built-in resources loaded).
namespace Kavri
{
class Material;
}

Kavri::Material* GetDefaultCanvasMaterial();
Kavri::Material* GetDefaultCanvasTextMaterial();
