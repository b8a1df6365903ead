#pragma once
// The repaint's draw list. Styles append their quads (backgrounds, images, cursors, selections)
// and their texts' glyph quads instead of drawing each through the device; entries that follow
// one another with the same material, texture and clip-texture rectangle merge into one batch, and
// each batch is one draw (a material of several passes never merges: its passes must keep their
// order quad by quad). Nothing is reordered: the batches are drawn in the order of their entries.
//
// The list is sent at the end of every dispatched event, and before anything else reaches the
// device: while it holds entries it is the device's held-draws sender (GfxDeviceSetup.h), so the
// clip stack's next device change, a script's own drawing, a texture upload or a texture's release
// first draws what the list holds, under the device state the entries were appended in. Sending
// sets each batch's texture on its material and the clip-texture matrix to its rectangle, and
// leaves both materials' textures and the clip-texture matrix as direct draws would have left
// them (values a script set since the last entry are put back). Main thread only.
#include <cstdint>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Rendering/Drawing/GUITextureQuad.h"

class Texture;
namespace Kavri
{
class Material;
}

// Makes the rectangle the current clip-texture rectangle, which the entries appended from now on
// take, and stores its matrix in the device's built-in "_GUIClipTextureMatrix" (GUIClipTextureMatrix.h;
// no device: nothing; while the list holds entries, when they are sent).
void SetGUIClipTextureRect(const Rectf& rect);
// The current clip-texture rectangle (the last one set).
const Rectf& GetGUIClipTextureRect();

// A textured quad through the GUI clip material, cut by the current clip-texture rectangle
// (GetGUIClipTextureRect), as DrawGUITexture draws it: nine-sliced by the borders, the whole
// texture, the colour in the device's byte order. A null texture logs DrawGUITexture's error.
void AppendGUITextureQuad(const Rectf& screen, Texture* texture, const GUITextureBorders& borders, ColorRGBA32 color);

// A text's triangles through the clip text material with the font texture, cut by the current
// clip-texture rectangle; the writer fills the vertices (moved to the text's place on the way).
void AppendGUIText(GUIVertexWriter write, const void* context, int vertexCount, const uint16_t* indices, int indexCount,
                   Texture& fontTexture, Kavri::Material& material);

// True while entries wait to be drawn.
bool IsGUIDrawListHolding();
// Draws every batch in order and empties the list (without a device it is emptied only).
void SendGUIDrawList();
