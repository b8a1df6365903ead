#include "Runtime/Renderers/Renderer.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

void Renderer::SetLocalAABB(const AABB& bounds)
{
    m_TransformInfo.localAABB = bounds;
    m_BoundsDirty = true;
}

Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), BaseRenderer(type), m_Materials(label)
{
    m_LightProbeMode = kLightProbeModeBlend;
    m_ReflectionProbeUsage = kReflectionProbesBlend;
}

int Renderer::GetLayer() const { return m_GameObject != nullptr ? int(m_GameObject->GetLayer()) : 0; }

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    if (m_GameObject != nullptr)
        SendMessage(kBecameVisible);
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    if (m_GameObject != nullptr)
        SendMessage(kBecameInvisible);
}

void Renderer::UpdateTransformInfo()
{
    Transform* transform =
        m_GameObject != nullptr ? static_cast<Transform*>(m_GameObject->QueryComponentTransform()) : nullptr;
    if (transform != nullptr)
    {
        m_TransformInfo.transformType = transform->CalculateTransformMatrix(m_TransformInfo.worldMatrix);
    }
    else
    {
        m_TransformInfo.worldMatrix = Matrix4x4f::identity;
        m_TransformInfo.transformType = kScaleNone;
    }
    TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
}

namespace
{
void OnRendererTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Renderer*>(receiver)->SetTransformDirty();
}
} // namespace

void Renderer::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(Renderer), kTransformChanged, &OnRendererTransformChanged,
                                              kIntMessageParameter);
}

template<class TransferFunction> void Renderer::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS_HAS_INIT(Renderer)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)
