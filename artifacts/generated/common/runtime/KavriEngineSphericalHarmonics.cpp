// KavriEngine.Rendering.SphericalHarmonicsL2: the value's light sums, done in place on the
// managed struct (its 27 floats are the engine's layout).
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/SphericalHarmonics.h"
#include "Runtime/Foundation/Math/Vector3.h"

namespace
{
void SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_ClearInternal(SphericalHarmonicsL2& sh) { sh.SetZero(); }

void SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_AddAmbientLightInternal(const ColorRGBAf& color,
                                                                       SphericalHarmonicsL2& sh)
{
    sh.AddAmbient(color);
}

void SphericalHarmonicsL2_CUSTOM_INTERNAL_CALL_AddDirectionalLightInternal(const Vector3f& direction,
                                                                           const ColorRGBAf& color,
                                                                           SphericalHarmonicsL2& sh)
{
    sh.AddDirectionalLight(direction, color);
}
} // namespace
