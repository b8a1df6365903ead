#pragma once
// The outline generator behind sprites and 2D colliders: the opaque pixels of a texture's
// rectangle outlined (SpriteOutline.h), as collider paths, a tight sprite mesh, bounds and the
// texture-coordinate transform of its vertices.
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Foundation/Math/Vector4.h"
#include "Runtime/GfxDevice/DrawUtil.h"

class Polygon2D;
class Texture2D;

// Every output that is null is not computed. Points leave in world units relative to the pivot.
struct SpriteOutlineOutputs
{
    Polygon2D* polygon = nullptr;
    dynamic_array<SpriteVertex>* vertices = nullptr;
    dynamic_array<uint16_t>* indices = nullptr;
    Rectf* bounds = nullptr;
    Vector4f* uvTransform = nullptr;
};

// Logs an error when the pixels cannot be read; a missing texture or a rectangle outside it
// computes nothing. Extrusions are taken between 1 and 32 pixels; a detail of 0 or more is
// turned into the simplification's (1 - detail), below 0 it is chosen from the outlines.
void GenerateSpriteOutline(const Texture2D* texture, float pixelsToUnits, const Rectf& rect, const Vector2f& offset,
                           float detail, int alphaTolerance, bool holeDetection, unsigned extrude, int mode,
                           const SpriteOutlineOutputs& outputs);
