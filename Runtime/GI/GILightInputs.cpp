#include "Runtime/GI/GILightInputs.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

bool BuildGIKitLight(const Light& light, GIKit::Light& out)
{
    const int type = light.GetType();
    if (type != 1 && type != 2)
        return false;
    const Kavri::GameObject* gameObject = light.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return false;
    GIKit::Light built;
    if (type == 1)
    {
        const Vector3f forward = Normalize(transform->TransformDirection(Vector3f(0, 0, 1)));
        built.type = GIKit::LightType::kDirectional;
        built.direction = {forward.x, forward.y, forward.z};
    }
    else
    {
        const Vector3f position = transform->GetPosition();
        built.type = GIKit::LightType::kPoint;
        built.position = {position.x, position.y, position.z};
    }
    const ColorRGBAf linear =
        GammaToLinearSpaceColor(light.GetColor() * (light.GetIntensity() * light.GetBounceIntensity()));
    built.color = {linear.r, linear.g, linear.b};
    out = built;
    return true;
}
