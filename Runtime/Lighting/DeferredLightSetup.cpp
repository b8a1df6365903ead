/*
 * Gathers for the deferred passes the layers that some light leaves out, taken over the whole
 * light list, and one active light's keyword and values, read from its Light and Transform.
 */
#include "Runtime/Lighting/DeferredLightSetup.h"

#include "Runtime/Lighting/ForwardLightSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/Lights/ActiveLights.h"
#include "Runtime/Textures/Texture.h"

uint32_t CalculateExcludedLayersOfLights()
{
    uint32_t lit = 0xFFFFFFFFu;
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return 0; // no light manager yet: no lights, every layer lit alike
    for (const ListNode<Light>& node : manager->GetAllLights())
    {
        const uint32_t mask = node.GetData()->GetCullingMask();
        // A mask of 0 would clear lit and mark every layer as excluded, so such a light is left
        // out.
        if (mask != 0)
            lit &= mask;
    }
    // With masks 0xFFFFFFFF and 0xFFFFFEFF, lit ends as 0xFFFFFEFF and the result is 0x100, layer
    // 8 alone. With no light counted it is 0.
    return ~lit;
}

void SetupDeferredLight(const ActiveLight& active, Tintral::ShaderPassContext& context, DeferredLightValues& out)
{
    const Light& light = *active.light;
    SetLightKeywordBit(context, light.GetKeyword());
    out.type = light.GetType();
    // Identity stays in place when the light has no GameObject or no Transform.
    out.localToWorld = Matrix4x4f::identity;
    if (Kavri::GameObject* gameObject = light.GetGameObjectPtr())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            transform->GetLocalToWorldMatrixNoScale(out.localToWorld);
    out.worldToLight = light.GetWorldToLocalMatrix();
    out.range = light.GetRange();
    out.cotanHalfSpotAngle = light.GetCotanHalfSpotAngle();
    out.cookieSize = light.GetCookieSize();
    out.color = light.GetFinalColor();
    out.cookie = light.GetCookie();
    out.cullingMask = light.GetCullingMask();
    out.shadowType = light.GetShadows();
    out.shadowStrength = light.GetShadowStrength();
    out.bakeClass = GetLightBakeState(light);
}
