#pragma once
// The one routine that draws a textured quad in screen pixels: optionally nine-sliced (borders
// kept at their pixel size while the middle stretches), tinted by a vertex colour and drawn with
// every pass of a material (the GUI texture material by default, "Hidden/Internal-GUITexture":
// the texture times the colour, alpha blended). Graphics.DrawTexture and the immediate-mode GUI's
// styles draw through it, as the GUI texture elements will. It draws in the device's current
// matrices (a caller that wants pixels loads a pixel matrix first).
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"

class Texture;
namespace Kavri
{
class Material;
}
namespace Tintral
{
class PropertySheet;
}

// A quad's borders in pixels of both the screen and the texture.
struct GUITextureBorders
{
    int left = 0, right = 0, top = 0, bottom = 0;
    bool Any() const { return left != 0 || right != 0 || top != 0 || bottom != 0; }
};

// One vertex of a GUI quad, in the dynamic vertex buffer's layout (24 bytes).
struct GUITextureVertex
{
    float x, y, z; // pixels; z 0
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24, "a GUI vertex is 24 bytes");

// The quad's vertices and triangle indices into the arrays (at least 16 and 54 entries): 4 and 6
// without borders, the 4 x 4 grid of the nine slices and 54 with any. The screen rectangle's edges
// round to the nearest pixel each; its larger y takes the source rectangle's bottom (the image
// stays upright). Returns the vertex count; indexCount receives the index count.
int BuildGUITextureQuad(const Rectf& screen, const Rectf& source, const GUITextureBorders& borders, int textureWidth,
                        int textureHeight, ColorRGBA32 color, GUITextureVertex* vertices, uint16_t* indices,
                        int& indexCount);

// The 16 vertices and 54 indices of the nine-slice grid whatever the borders (a GUITexture always
// draws the grid); the rest as BuildGUITextureQuad.
int BuildGUITextureGrid(const Rectf& screen, const Rectf& source, const GUITextureBorders& borders, int textureWidth,
                        int textureHeight, ColorRGBA32 color, GUITextureVertex* vertices, uint16_t* indices,
                        int& indexCount);

// Makes the texture the material's "_MainTex", with the scale the texture's data needs and no
// offset, as DrawGUITexture draws it (values already held are not set again).
void SetGUITextureMaterialTexture(Kavri::Material& material, Texture& texture);

// Draws the texture over the screen rectangle with every pass of the material (null: the GUI
// texture material). A null texture logs "DrawGUITexture: texture is null" and draws nothing.
void DrawGUITexture(const Rectf& screen, Texture* texture, const Rectf& source, const GUITextureBorders& borders,
                    ColorRGBA32 color, Kavri::Material* material);

// Draws the triangles with every pass of the material in the device's current matrices (the text
// of GUI styles, and every quad of DrawGUITexture), with the material's values or, when given,
// another sheet of its shader.
void DrawGUITriangles(const GUITextureVertex* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                      Kavri::Material& material, const Tintral::PropertySheet* properties = nullptr);

// Fills count vertices straight into the device's dynamic buffer (context: the writer's data).
using GUIVertexWriter = void (*)(GUITextureVertex* target, int count, const void* context);

// As DrawGUITriangles, with the vertices written by a writer into each pass's buffer chunk rather
// than copied from an array (a text's vertices are moved to their place on the way).
void DrawGUITrianglesWith(GUIVertexWriter write, const void* context, int vertexCount, const uint16_t* indices,
                          int indexCount, Kavri::Material& material,
                          const Tintral::PropertySheet* properties = nullptr);

// The GUI texture material, made on first use; null while its shader is missing.
Kavri::Material* GetGUITextureMaterial();
