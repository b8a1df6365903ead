/*
 * Converts an engine light into the GI kit's light. BuildGIKitLight fills a local struct and
 * assigns it to the output as its last step, so a refused light leaves the caller's struct as it
 * was. Directional and spot lights get a direction, point and spot lights a position, range and
 * the shared falloff table, and spot lights their two cone angles as well.
 */
#include "Runtime/GI/GILightInputs.h"
#include <cmath>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
constexpr float kGIKitSpotPi = 3.1415927f;
// The engine's light types.
constexpr int kSpotLight = 0, kDirectionalLight = 1, kPointLight = 2;
} // namespace

float GIKitInnerSpotAngle(float spotAngleRadians)
{
    // The ratio applies to the tangent of the half angle, not to the angle: a 90 degree cone has
    // tan(45) = 1, and 2 atan(0.71875) is about 71.4 degrees.
    return 2.0f * std::atan(0.71875f * std::tan(spotAngleRadians * 0.5f));
}

const std::array<float, GIKit::Light::kFalloffEntries>& GIKitFalloffTable()
{
    static const std::array<float, GIKit::Light::kFalloffEntries> table = [] {
        std::array<float, GIKit::Light::kFalloffEntries> made = {};
        for (int k = 0; k < GIKit::Light::kFalloffSamples; ++k)
        {
            const float at = float(k) / float(GIKit::Light::kFalloffSamples - 1);
            // The attenuation takes the squared distance: for k = 6, at is 0.5, the argument is
            // 0.25 and the result goes to entry 8.
            made[size_t(2 + k)] = LightAttenuateNormalized(at * at);
        }
        return made;
    }();
    return table;
}

bool BuildGIKitLight(const Light& light, GIKit::Light& out)
{
    const int type = light.GetType();
    if (type != kSpotLight && type != kDirectionalLight && type != kPointLight)
        return false;
    const Kavri::GameObject* gameObject = light.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return false;
    GIKit::Light built;
    if (type == kDirectionalLight || type == kSpotLight)
    {
        const Vector3f forward = Normalize(transform->TransformDirection(Vector3f(0, 0, 1)));
        built.direction = {forward.x, forward.y, forward.z};
    }
    if (type == kPointLight || type == kSpotLight)
    {
        // A light of no range lights nothing (the kit would take range 0 as unbounded).
        if (!(light.GetRange() > 0.0f))
            return false;
        const Vector3f position = transform->GetPosition();
        built.position = {position.x, position.y, position.z};
        built.range = light.GetRange();
        built.falloff = GIKitFalloffTable();
    }
    built.type = type == kDirectionalLight ? GIKit::LightType::kDirectional
                 : type == kPointLight     ? GIKit::LightType::kPoint
                                           : GIKit::LightType::kSpot;
    if (type == kSpotLight)
    {
        built.spotAngle = light.GetSpotAngle() / 360.0f * 2.0f * kGIKitSpotPi;
        built.innerSpotAngle = GIKitInnerSpotAngle(built.spotAngle);
    }
    // Both intensities are multiplied in before the conversion, so they pass through the same
    // curve as the colour.
    const ColorRGBAf linear =
        GammaToLinearSpaceColor(light.GetColor() * (light.GetIntensity() * light.GetBounceIntensity()));
    built.color = {linear.r, linear.g, linear.b};
    out = built;
    return true;
}
