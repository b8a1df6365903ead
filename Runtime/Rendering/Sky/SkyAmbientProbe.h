#pragma once
// The ambient light of a sky material as order-2 spherical harmonics: the sky drawn into the six
// faces of a small square target, each face read back and projected onto the nine basis
// functions. The probe holds the sky's diffuse light (each coefficient times the evaluation
// constant kSHNormalization, which carries the cosine lobe), so a sky of one colour gives that
// colour in every direction, as a stored ambient probe does.
//
// Faces follow the cube order +X, -X, +Y, -Y, +Z, -Z; face i is seen through a 90-degree
// view whose rows are its right axis a, its down axis b and its axis c (it looks along -c). The
// projection weighs each texel by its solid angle, 4 / (q sqrt q) with q = 1 + u^2 + v^2.
#include <vector>
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/Foundation/Math/Vector3.h"

class ImageReference;
namespace Kavri
{
class Material;
}

// The face's axes (a: right, b: down, c: the face looks along -c), and the sky pass drawn on it
// for a six-pass sky (its passes run +z, -z, +x, -x, +y, -y).
struct SkyCubeFace
{
    Vector3f right, down, back;
    int skyPass;
};
const SkyCubeFace& GetSkyCubeFace(int face);

// Adds the face image (rows bottom first, n x n texels of kTexFormatRGBAFloat or
// kTexFormatARGB32) to the probe: 1/6 of the face's weighted mean times 4 pi. Each channel is
// raised to an exponent first: floats read in linear colour space are linear (1 for linear
// coefficients, 1/2.2 for gamma ones); anything else is gamma-encoded (2.2 for linear, 1 for
// gamma). Bytes count as value / 255. Other formats add nothing.
void ProjectCubeFace(const ImageReference& image, const SkyCubeFace& face, bool linearCoefficients,
                     bool linearColorSpace, SphericalHarmonicsL2& probe);

// The six faces of a sky as drawn and read back: faceSize x faceSize texels each, of
// kTexFormatRGBAFloat (floats: true) or kTexFormatARGB32, rows as ProjectCubeFace reads them.
struct SkyCubeFaceImages
{
    int faceSize = 0;
    bool floats = false;
    std::vector<float> pixels[6]; // floats: 4 a texel; bytes: the first faceSize^2 floats' bytes
    ImageReference GetFace(int face) const;
};

// Draws the sky into the six faces of a faceSize target (half floats where the device renders
// and reads them back, bytes on OpenGL ES and elsewhere), with its procedural sun along
// sunDirection and no sun colour, and reads each face back into faces. False without a
// material, without render textures or when the device cannot draw or read a face back.
bool RenderSkyboxCubeFaces(Kavri::Material* sky, int faceSize, const Vector3f& sunDirection, SkyCubeFaceImages& faces);

// Draws the sky into a faceSize target (half floats where the device renders and reads them back,
// bytes on OpenGL ES and elsewhere),
// with its procedural sun along sunDirection and no sun colour, and projects the faces into both
// probes (zeroed first). False without a material, without render textures or when the device
// cannot draw; the probes are then zero.
bool RenderSkyboxToSphericalHarmonics(Kavri::Material* sky, int faceSize, const Vector3f& sunDirection,
                                      SphericalHarmonicsL2& linear, SphericalHarmonicsL2& gamma);
