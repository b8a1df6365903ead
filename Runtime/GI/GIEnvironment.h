#pragma once
// The environment realtime GI hands its kit: the sky's light as a small cube of radiance (the
// kit's EnvironmentCube: faces +X, -X, +Y, -Y, +Z, -Z, rows top to bottom, linear values), so a
// sky brighter on one side lights the surfaces facing that side more.
//
// With the render settings' ambient light from the sky (ambient mode skybox) and a sky material,
// the sky is drawn into the cube's faces (SkyAmbientProbe.h, the sun along the render settings'
// sun) and each face read back and made linear; otherwise every texel is the ambient sky colour
// times the ambient intensity in linear space. Main thread only (it may draw).
#include <vector>
#include "External/GIKit/GIKitTypes.h"

class ImageReference;

// The cube's resolution: 8 x 8 texels a face.
constexpr int kGIEnvironmentResolution = 8;

// Fills texels (resolution^2 x 6) from the render settings. False, leaving texels empty, without
// render settings, or when the sky cannot be drawn (no render textures, a device that cannot draw
// or read back).
bool FillGIEnvironment(int resolution, std::vector<GIKit::Rgb>& texels);

// One face read back from the sky (resolution^2 texels of kTexFormatRGBAFloat or
// kTexFormatARGB32) into the cube's texels, in linear space times the ambient intensity (made
// linear itself): floats read in linear colour space are taken as they are; anything else
// (bytes count as value / 255) is gamma-encoded and made linear. False, writing nothing, for
// another format or size.
bool CopySkyFaceToGIEnvironment(const ImageReference& face, int resolution, bool linearColorSpace,
                                float ambientIntensity, GIKit::Rgb* texels);
