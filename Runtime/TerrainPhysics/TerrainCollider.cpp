/*
 * Builds and tears down the physics height field that stands for a terrain's heightmap. In this
 * class only Create makes a shape, and it starts with CleanupShape, so a new asset and a heightmap
 * edit both end in a full rebuild. m_ListedWithDataID records whose heightmap holds this collider
 * in its user list, and LeaveHeightmap uses it to undo that entry. Moving the terrain takes the
 * cheaper path of UpdateStaticActorPose, which shifts the existing actors.
 */
#include "Runtime/TerrainPhysics/TerrainCollider.h"
#include <vector>
#include "External/PhysicsKit/KitActor.h"
#include "External/PhysicsKit/KitHeightField.h"
#include "External/PhysicsKit/KitPhysics.h"
#include "External/PhysicsKit/KitTypes.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/PhysicsMath.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/TerrainPhysics/TerrainTreeColliders.h"

namespace
{
// Heightmap samples run 0 .. this; the shape's height scale turns them into world units.
constexpr float kHeightmapSampleRange = 32766.0f;

// The cast relies on InitializeClass registering this handler under the TerrainCollider class ID.
void HandleTerrainChangedForCollider(Object* receiver, int, MessageData& data)
{
    static_cast<TerrainCollider*>(receiver)->OnTerrainChanged(data.GetInt());
}
} // namespace

TerrainCollider::TerrainCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

TerrainCollider::~TerrainCollider() = default;

void TerrainCollider::InitializeClass()
{
    Kavri::GameObject::RegisterMessageHandler(ClassID(TerrainCollider), kTerrainChanged,
                                              &HandleTerrainChangedForCollider, kIntMessageParameter);
}

void TerrainCollider::Reset()
{
    Super::Reset();
    m_EnableTreeColliders = true;
}

void TerrainCollider::MainThreadCleanup()
{
    // The heightmap calls its listed users back after an edit, so the entry has to go before the
    // collider does.
    LeaveHeightmap();
    Super::MainThreadCleanup();
}

void TerrainCollider::SetIsTrigger(bool)
{
    WarningStringObject("TerrainColliders can no longer act as triggers since Kavri 5.0", GetInstanceID());
}

TerrainData* TerrainCollider::GetTerrainData() const { return m_TerrainData; }

void TerrainCollider::SetTerrainData(PPtr<TerrainData> data)
{
    if (data.GetInstanceID() == m_TerrainData.GetInstanceID())
        return;
    m_TerrainData = data;
    // m_TerrainData already names the new asset here, while the list entry still belongs to the
    // old one. Create's CleanupShape finds the old one through m_ListedWithDataID.
    Create(nullptr);
}

void TerrainCollider::OnTerrainChanged(int flags)
{
    // Height edits need no handling here, as they arrive through HeightmapChanged.
    if (flags == kTerrainChangedDestroyed)
        CleanupShape();
}

void TerrainCollider::HeightmapChanged() { Create(nullptr); }

void TerrainCollider::LeaveHeightmap()
{
    if (m_ListedWithDataID == 0)
        return;
    // An asset that is no longer in memory has no list to leave, so it is looked up without
    // loading it.
    if (Object* listed = PPtrToObjectDontLoad(m_ListedWithDataID))
        if (listed->IsDerivedFrom(ClassID(TerrainData)))
            static_cast<TerrainData*>(listed)->GetHeightmap().RemovePhysicsUser(*this);
    m_ListedWithDataID = 0;
}

void TerrainCollider::CleanupShape()
{
    // The base class does not know of the tree actors, so they are released here.
    ReleaseTerrainTreeColliders(m_TreeActors);
    Super::CleanupShape();
    LeaveHeightmap();
}

void TerrainCollider::Create(Rigidbody* excluded)
{
    CleanupShape();
    // Only an enabled collider on an active game object has a shape.
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || !GetEnabled())
        return;
    TerrainData* data = m_TerrainData;
    PhysicsKit::Physics* sdk = GetPhysicsSDK();
    if (data == nullptr || sdk == nullptr)
        return;
    Heightmap& heightmap = data->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // Set before the kit is asked for anything, so it is current even if the shape then fails. A
    // size of 64 x 20 x 64 gives (0.015625, 0.05, 0.015625).
    m_InverseTerrainSize =
        Vector3f(static_cast<float>(1.0 / size.x), static_cast<float>(1.0 / size.y), static_cast<float>(1.0 / size.z));
    // The heightmap's samples are stored x-major (sample (x, z) at x * height + z): rows run
    // along x, columns along z, as the kit lays them out.
    const dynamic_array<int16_t>& samples = heightmap.GetSamples();
    // Heights are copied as raw 16-bit samples; world units come in only with the scales given to
    // the geometry below.
    std::vector<PhysicsKit::HeightFieldSample> kitSamples(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        kitSamples[i].height = samples[i];
    PhysicsKit::HeightFieldDesc desc;
    // Rows must be the width and columns the height to match the sample order: with a height of
    // 65, sample (2, 3) is at 2 * 65 + 3 = 133.
    desc.nbRows = static_cast<uint32_t>(heightmap.GetWidth());
    desc.nbColumns = static_cast<uint32_t>(heightmap.GetHeight());
    desc.samples.data = kitSamples.data();
    desc.samples.stride = sizeof(PhysicsKit::HeightFieldSample);
    desc.samples.count = static_cast<uint32_t>(kitSamples.size());
    desc.diagonalFromFirstSample = true;
    PhysicsKit::HeightField* field = sdk->createHeightField(desc);
    if (field == nullptr)
        return;
    const Vector3f& scale = heightmap.GetScale();
    // With scale.y at 20, a sample of 16383 stands 16383 * 20 / 32766 = 10 units high.
    CreateShape(PhysicsKit::Geometry::Heights(*field, scale.y / kHeightmapSampleRange, scale.x, scale.z), excluded);
    field->release(); // the shape holds its own reference
    if (GetShape() == nullptr)
        return;
    // Listed only once a shape exists. After a failed build the collider hears of no further edits
    // until something else calls Create.
    heightmap.AddPhysicsUser(*this);
    m_ListedWithDataID = data->GetInstanceID();
    // Trees come after the terrain's shape because they copy its flags, offsets and filter data.
    if (m_EnableTreeColliders && Kavri::IsWorldPlaying)
        CreateTerrainTreeColliders(*this, *data, GetGameObject().QueryComponent<Transform>()->GetPosition(),
                                   m_TreeActors);
}

Matrix4x4f TerrainCollider::GetShapeMatrix(const Transform& transform) const
{
    Matrix4x4f matrix;
    matrix.SetTranslate(transform.GetPosition());
    return matrix;
}

void TerrainCollider::UpdateStaticActorPose()
{
    if (GetShape() == nullptr)
        return;
    const Transform& transform = *GetGameObject().QueryComponent<Transform>();
    GetShape()->getActor()->setGlobalPose(ToKit(transform.GetPosition(), Quaternionf::identity()), true);
    // Each tree shape holds its offset from the terrain in its local pose, so moving the actor
    // moves its trees with it. Cells without trees hold null.
    for (PhysicsKit::RigidStatic* actor : m_TreeActors)
        if (actor != nullptr)
            actor->setGlobalPose(ToKit(transform.GetPosition(), Quaternionf::identity()), true);
}

template<class TransferFunction> void TerrainCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    PPtr<TerrainData> data = m_TerrainData;
    transfer.Transfer(data, "m_TerrainData");
    // Written back only on reading, and directly rather than through SetTerrainData, so loading
    // the field does not itself build a shape.
    if (transfer.IsReading())
        m_TerrainData = data;
    transfer.Transfer(m_EnableTreeColliders, "m_EnableTreeColliders");
}

IMPLEMENT_REGISTER_CLASS_INIT_ONLY(TerrainCollider)
IMPLEMENT_OBJECT_SERIALIZE(TerrainCollider)
