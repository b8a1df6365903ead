#pragma once
// The clip-texture matrix: what cuts GUI drawing to a rectangle in the GUI clip materials. It maps
// the rectangle (screen pixels) onto the inner 14 x 14 texels of the 16 x 16 clip texture, whose
// outer ring is transparent, and lives in the device's built-in "_GUIClipTextureMatrix".
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Rect.h"

// The matrix for a rectangle (0.0625 to 0.9375 across it); an empty side scales by infinity.
Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& rect);
// Stores the rectangle's matrix in the device (no device: nothing).
void WriteGUIClipTextureMatrix(const Rectf& rect);
