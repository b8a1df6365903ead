#pragma once
// The shadow step of a forward loop run: which shadowed lights its objects receive (the main
// directional light first, then the others in the order met), each light's receiver bounds, the
// maps rendered (or taken from the camera's cache) before the walk, and the receiver set-up of
// each pass during it (LightShadows.h). With shadows off nothing is shadowed.
#include <vector>
#include "Runtime/Foundation/Math/AABB.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"

struct ActiveLight;
struct ForwardLightsBlock;
struct ShadowCullData;
struct VisibleNode;
class Camera;
class RenderTexture;
namespace Tintral
{
class ShaderPassContext;
}

struct ForwardShadowMap
{
    const ActiveLight* light = nullptr;
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f matrix = Matrix4x4f::identity;
    MinMaxAABB receiverBounds;
};

class ForwardShadows
{
public:
    // possible: the run may shadow (opaque objects, shadows on, a cull with a shadow view).
    ForwardShadows(Camera& camera, const ShadowCullData* view, const Matrix4x4f& worldToCamera,
                   float shadowDistanceLimit, bool possible);

    bool Possible() const { return m_Possible; }
    // The node receives shadows here (its renderer receives them and it is in the shadow range).
    bool Receives(const VisibleNode& node) const;
    // Notes the node's lights: the block's main light and, when the sub-shader's additive passes
    // take shadows, its shadowed pixel lights.
    void AddReceiver(const VisibleNode& node, const ForwardLightsBlock& block, bool additiveShadows);
    // Renders the maps (before the walk) and restores the camera's target and matrices.
    void RenderMaps(Tintral::ShaderPassContext& context);
    bool HasShadows() const { return m_HasShadows; }
    // The receiver values of a base pass (its block's main light) or of one additive light; false
    // when the light has no map here.
    bool SetupBaseReceiver(const ForwardLightsBlock& block, Tintral::ShaderPassContext& context) const;
    bool SetupAddReceiver(const ActiveLight& light, Tintral::ShaderPassContext& context) const;
    void SetNoShadows(Tintral::ShaderPassContext& context) const;

    const ActiveLight* MainShadowLight() const { return m_MainLight; }
    const std::vector<ForwardShadowMap>& OtherShadows() const { return m_Others; }

private:
    void AddOther(const ActiveLight& light, const MinMaxAABB& bounds);
    const ForwardShadowMap* Find(const ActiveLight& light) const;

    Camera& m_Camera;
    const ShadowCullData* m_View;
    Matrix4x4f m_WorldToCamera;
    float m_DistanceLimit;
    bool m_Possible;
    bool m_HasShadows = false;
    const ActiveLight* m_MainLight = nullptr;
    ForwardShadowMap m_Main;
    std::vector<ForwardShadowMap> m_Others;
};
