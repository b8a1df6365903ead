#pragma once
// The hashes by which realtime GI notices change: of a light's values, of the ambient
// environment and of a material's stored properties. Each folds values into a running
// Hash128 with SpookyHash128 (the running value as the seed), starting from zero.
#include "Runtime/Foundation/Utility/Hash128.h"

class Light;
class RenderSettings;
namespace Kavri
{
class Material;
}

// Hashed last into every light hash and every environment hash that has one.
constexpr uint32_t kGIHashTag = 0x0C02ADB3u;

// Each float v becomes the integer (int)(v x 1000 + 0.5) (in double precision, truncated toward
// zero); the 16 or 3 integers are hashed from zero.
Hash128 HashQuantizedMatrix(const float values[16]);
Hash128 HashQuantizedVector3(const float values[3]);

// The light's type, its world matrix quantized (without translation for a directional light, so
// moving one changes nothing), range, spot angle, colour, intensity, bounce intensity, shadow
// type, then the tag.
Hash128 ComputeLightHash(const Light& light);
// The key a light has in the GI light state and the GUID it has in the kit: its hash together
// with its instance ID, so that two lights with equal values stay two lights.
Hash128 ComputeLightStateKey(const Hash128& lightHash, int instanceID);

// The render settings' ambient light: zero at intensity 0 or less; for a sky (mode 0 with a sky
// material) the material's hash, the quantized sun direction, the intensity and the colour space;
// for the gradient (mode 1) its three colours times the intensity when includeGradientColours,
// otherwise (and for any other mode) the sky colour times the intensity, zero when it is black.
Hash128 ComputeAmbientEnvironmentHash(const RenderSettings& settings, bool includeGradientColours, bool linearSpace);

// Over the material's stored texture scales and offsets (not the textures), floats and colours
// (each entry hashed by name and value, the entries sorted), its GI flags and its keywords; zero
// for null.
Hash128 ComputeMaterialPropertiesHash(const Kavri::Material* material);
