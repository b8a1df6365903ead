/*
 * Implements the placeholder classes a test program can use in place of engine classes it does not
 * link, and puts them into the class table where a row is still empty. The macro lines give each
 * class its implementation, the constant table pairs each class ID with a registration function,
 * and the function at the end walks that table. The state it changes is the program's class table,
 * read through GetClassRegistration and written through SetClassRegistrations. The order of calls
 * matters: the linked libraries fill their rows first, then this fill runs, and then the classes
 * are registered.
 */
#include "Tests/StandInClasses/StandInClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassTable.h"

namespace TestStandIns
{
IMPLEMENT_PLACEHOLDER_CLASS(Texture)
IMPLEMENT_PLACEHOLDER_CLASS(Texture2D)
IMPLEMENT_PLACEHOLDER_CLASS(Cubemap)
IMPLEMENT_PLACEHOLDER_CLASS(Texture3D)
IMPLEMENT_PLACEHOLDER_CLASS(Mesh)
IMPLEMENT_PLACEHOLDER_CLASS(Material)
IMPLEMENT_PLACEHOLDER_CLASS(Shader)
IMPLEMENT_PLACEHOLDER_CLASS(Renderer)
IMPLEMENT_PLACEHOLDER_CLASS(MeshRenderer)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleRenderer)
IMPLEMENT_PLACEHOLDER_CLASS(TrailRenderer)
IMPLEMENT_PLACEHOLDER_CLASS(LineRenderer)
IMPLEMENT_PLACEHOLDER_CLASS(SkinnedMeshRenderer)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleSystemRenderer)
IMPLEMENT_PLACEHOLDER_CLASS(SpriteRenderer)
IMPLEMENT_PLACEHOLDER_CLASS(BillboardRenderer)
IMPLEMENT_PLACEHOLDER_CLASS(MeshFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioManager)
IMPLEMENT_PLACEHOLDER_CLASS(Camera)
IMPLEMENT_PLACEHOLDER_CLASS(Light)
IMPLEMENT_PLACEHOLDER_CLASS(FlareLayer)
IMPLEMENT_PLACEHOLDER_CLASS(HaloLayer)
IMPLEMENT_PLACEHOLDER_CLASS(QualitySettings)
IMPLEMENT_PLACEHOLDER_CLASS(InputManager)
IMPLEMENT_PLACEHOLDER_CLASS(RenderSettings)
IMPLEMENT_PLACEHOLDER_CLASS(SceneSettings)
IMPLEMENT_PLACEHOLDER_CLASS(HaloManager)
IMPLEMENT_PLACEHOLDER_CLASS(LightmapSettings)
IMPLEMENT_PLACEHOLDER_CLASS(PhysicsManager)
IMPLEMENT_PLACEHOLDER_CLASS(Rigidbody)
IMPLEMENT_PLACEHOLDER_CLASS(Collider)
IMPLEMENT_PLACEHOLDER_CLASS(BoxCollider)
IMPLEMENT_PLACEHOLDER_CLASS(SphereCollider)
IMPLEMENT_PLACEHOLDER_CLASS(CapsuleCollider)
IMPLEMENT_PLACEHOLDER_CLASS(MeshCollider)
IMPLEMENT_PLACEHOLDER_CLASS(WheelCollider)
IMPLEMENT_PLACEHOLDER_CLASS(CharacterController)
IMPLEMENT_PLACEHOLDER_CLASS(TerrainCollider)
IMPLEMENT_PLACEHOLDER_CLASS(PhysicMaterial)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshAreas)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshSettings)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshData)
IMPLEMENT_PLACEHOLDER_CLASS(SubstanceArchive)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshAgent)
IMPLEMENT_PLACEHOLDER_CLASS(NavMeshObstacle)
IMPLEMENT_PLACEHOLDER_CLASS(OffMeshLink)
IMPLEMENT_PLACEHOLDER_CLASS(NetworkView)
IMPLEMENT_PLACEHOLDER_CLASS(NetworkManager)
IMPLEMENT_PLACEHOLDER_CLASS(Physics2DSettings)
IMPLEMENT_PLACEHOLDER_CLASS(PhysicsMaterial2D)
IMPLEMENT_PLACEHOLDER_CLASS(Rigidbody2D)
IMPLEMENT_PLACEHOLDER_CLASS(Collider2D)
IMPLEMENT_PLACEHOLDER_CLASS(CircleCollider2D)
IMPLEMENT_PLACEHOLDER_CLASS(PolygonCollider2D)
IMPLEMENT_PLACEHOLDER_CLASS(BoxCollider2D)
IMPLEMENT_PLACEHOLDER_CLASS(EdgeCollider2D)
IMPLEMENT_PLACEHOLDER_CLASS(PhysicsUpdateBehaviour2D)
IMPLEMENT_PLACEHOLDER_CLASS(ConstantForce2D)
IMPLEMENT_PLACEHOLDER_CLASS(Joint2D)
IMPLEMENT_PLACEHOLDER_CLASS(AnchoredJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(SpringJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(DistanceJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(HingeJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(SliderJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(WheelJoint2D)
IMPLEMENT_PLACEHOLDER_CLASS(Effector2D)
IMPLEMENT_PLACEHOLDER_CLASS(AreaEffector2D)
IMPLEMENT_PLACEHOLDER_CLASS(PointEffector2D)
IMPLEMENT_PLACEHOLDER_CLASS(PlatformEffector2D)
IMPLEMENT_PLACEHOLDER_CLASS(SurfaceEffector2D)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleSystem)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(EllipsoidParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(MeshParticleEmitter)
IMPLEMENT_PLACEHOLDER_CLASS(ParticleAnimator)
IMPLEMENT_PLACEHOLDER_CLASS(WorldParticleCollider)
IMPLEMENT_PLACEHOLDER_CLASS(LightProbeGroup)
IMPLEMENT_PLACEHOLDER_CLASS(ConstantForce)
IMPLEMENT_PLACEHOLDER_CLASS(MonoBehaviour)
IMPLEMENT_PLACEHOLDER_CLASS(MonoScript)
IMPLEMENT_PLACEHOLDER_CLASS(RuntimeInitializeOnLoadManager)
IMPLEMENT_PLACEHOLDER_CLASS(Font)
IMPLEMENT_PLACEHOLDER_CLASS(TextMesh)
IMPLEMENT_PLACEHOLDER_CLASS(Canvas)
IMPLEMENT_PLACEHOLDER_CLASS(CanvasGroup)
IMPLEMENT_PLACEHOLDER_CLASS(CanvasRenderer)
IMPLEMENT_PLACEHOLDER_CLASS(Joint)
IMPLEMENT_PLACEHOLDER_CLASS(HingeJoint)
IMPLEMENT_PLACEHOLDER_CLASS(FixedJoint)
IMPLEMENT_PLACEHOLDER_CLASS(CharacterJoint)
IMPLEMENT_PLACEHOLDER_CLASS(SpringJoint)
IMPLEMENT_PLACEHOLDER_CLASS(ConfigurableJoint)
IMPLEMENT_PLACEHOLDER_CLASS(GUILayer)
IMPLEMENT_PLACEHOLDER_CLASS(GUIElement)
IMPLEMENT_PLACEHOLDER_CLASS(GUITexture)
IMPLEMENT_PLACEHOLDER_CLASS(GUIText)

// Cloth: declared here, since no test program names the stand-in's type.
DECLARE_PLACEHOLDER_BEHAVIOUR(Cloth, REGISTER_SEALED_CLASS)
IMPLEMENT_PLACEHOLDER_CLASS(Cloth)

namespace
{
const ClassRegistration kStandInRegistrations[] = {
    {ClassID(Texture), &RegisterClass_Texture},
    {ClassID(Texture2D), &RegisterClass_Texture2D},
    {ClassID(Cubemap), &RegisterClass_Cubemap},
    {ClassID(Texture3D), &RegisterClass_Texture3D},
    {ClassID(Mesh), &RegisterClass_Mesh},
    {ClassID(Material), &RegisterClass_Material},
    {ClassID(Shader), &RegisterClass_Shader},
    {ClassID(Renderer), &RegisterClass_Renderer},
    {ClassID(MeshRenderer), &RegisterClass_MeshRenderer},
    {ClassID(ParticleRenderer), &RegisterClass_ParticleRenderer},
    {ClassID(TrailRenderer), &RegisterClass_TrailRenderer},
    {ClassID(LineRenderer), &RegisterClass_LineRenderer},
    {ClassID(SkinnedMeshRenderer), &RegisterClass_SkinnedMeshRenderer},
    {ClassID(ParticleSystemRenderer), &RegisterClass_ParticleSystemRenderer},
    {ClassID(SpriteRenderer), &RegisterClass_SpriteRenderer},
    {ClassID(BillboardRenderer), &RegisterClass_BillboardRenderer},
    {ClassID(MeshFilter), &RegisterClass_MeshFilter},
    {ClassID(AudioManager), &RegisterClass_AudioManager},
    {ClassID(Camera), &RegisterClass_Camera},
    {ClassID(Light), &RegisterClass_Light},
    {ClassID(FlareLayer), &RegisterClass_FlareLayer},
    {ClassID(HaloLayer), &RegisterClass_HaloLayer},
    {ClassID(QualitySettings), &RegisterClass_QualitySettings},
    {ClassID(InputManager), &RegisterClass_InputManager},
    {ClassID(RenderSettings), &RegisterClass_RenderSettings},
    {ClassID(SceneSettings), &RegisterClass_SceneSettings},
    {ClassID(HaloManager), &RegisterClass_HaloManager},
    {ClassID(LightmapSettings), &RegisterClass_LightmapSettings},
    {ClassID(PhysicsManager), &RegisterClass_PhysicsManager},
    {ClassID(Rigidbody), &RegisterClass_Rigidbody},
    {ClassID(Collider), &RegisterClass_Collider},
    {ClassID(BoxCollider), &RegisterClass_BoxCollider},
    {ClassID(SphereCollider), &RegisterClass_SphereCollider},
    {ClassID(CapsuleCollider), &RegisterClass_CapsuleCollider},
    {ClassID(MeshCollider), &RegisterClass_MeshCollider},
    {ClassID(WheelCollider), &RegisterClass_WheelCollider},
    {ClassID(CharacterController), &RegisterClass_CharacterController},
    {ClassID(TerrainCollider), &RegisterClass_TerrainCollider},
    {ClassID(PhysicMaterial), &RegisterClass_PhysicMaterial},
    {ClassID(NavMeshAreas), &RegisterClass_NavMeshAreas},
    {ClassID(NavMeshSettings), &RegisterClass_NavMeshSettings},
    {ClassID(NavMeshData), &RegisterClass_NavMeshData},
    {ClassID(SubstanceArchive), &RegisterClass_SubstanceArchive},
    {ClassID(NavMeshAgent), &RegisterClass_NavMeshAgent},
    {ClassID(NavMeshObstacle), &RegisterClass_NavMeshObstacle},
    {ClassID(OffMeshLink), &RegisterClass_OffMeshLink},
    {ClassID(NetworkView), &RegisterClass_NetworkView},
    {ClassID(NetworkManager), &RegisterClass_NetworkManager},
    {ClassID(Physics2DSettings), &RegisterClass_Physics2DSettings},
    {ClassID(PhysicsMaterial2D), &RegisterClass_PhysicsMaterial2D},
    {ClassID(Rigidbody2D), &RegisterClass_Rigidbody2D},
    {ClassID(Collider2D), &RegisterClass_Collider2D},
    {ClassID(CircleCollider2D), &RegisterClass_CircleCollider2D},
    {ClassID(PolygonCollider2D), &RegisterClass_PolygonCollider2D},
    {ClassID(BoxCollider2D), &RegisterClass_BoxCollider2D},
    {ClassID(EdgeCollider2D), &RegisterClass_EdgeCollider2D},
    {ClassID(PhysicsUpdateBehaviour2D), &RegisterClass_PhysicsUpdateBehaviour2D},
    {ClassID(ConstantForce2D), &RegisterClass_ConstantForce2D},
    {ClassID(Joint2D), &RegisterClass_Joint2D},
    {ClassID(AnchoredJoint2D), &RegisterClass_AnchoredJoint2D},
    {ClassID(SpringJoint2D), &RegisterClass_SpringJoint2D},
    {ClassID(DistanceJoint2D), &RegisterClass_DistanceJoint2D},
    {ClassID(HingeJoint2D), &RegisterClass_HingeJoint2D},
    {ClassID(SliderJoint2D), &RegisterClass_SliderJoint2D},
    {ClassID(WheelJoint2D), &RegisterClass_WheelJoint2D},
    {ClassID(Effector2D), &RegisterClass_Effector2D},
    {ClassID(AreaEffector2D), &RegisterClass_AreaEffector2D},
    {ClassID(PointEffector2D), &RegisterClass_PointEffector2D},
    {ClassID(PlatformEffector2D), &RegisterClass_PlatformEffector2D},
    {ClassID(SurfaceEffector2D), &RegisterClass_SurfaceEffector2D},
    {ClassID(ParticleSystem), &RegisterClass_ParticleSystem},
    {ClassID(ParticleEmitter), &RegisterClass_ParticleEmitter},
    {ClassID(EllipsoidParticleEmitter), &RegisterClass_EllipsoidParticleEmitter},
    {ClassID(MeshParticleEmitter), &RegisterClass_MeshParticleEmitter},
    {ClassID(ParticleAnimator), &RegisterClass_ParticleAnimator},
    {ClassID(WorldParticleCollider), &RegisterClass_WorldParticleCollider},
    {ClassID(LightProbeGroup), &RegisterClass_LightProbeGroup},
    {ClassID(ConstantForce), &RegisterClass_ConstantForce},
    {ClassID(MonoBehaviour), &RegisterClass_MonoBehaviour},
    {ClassID(MonoScript), &RegisterClass_MonoScript},
    {ClassID(RuntimeInitializeOnLoadManager), &RegisterClass_RuntimeInitializeOnLoadManager},
    {ClassID(Font), &RegisterClass_Font},
    {ClassID(TextMesh), &RegisterClass_TextMesh},
    {ClassID(Canvas), &RegisterClass_Canvas},
    {ClassID(CanvasGroup), &RegisterClass_CanvasGroup},
    {ClassID(CanvasRenderer), &RegisterClass_CanvasRenderer},
    {ClassID(Joint), &RegisterClass_Joint},
    {ClassID(HingeJoint), &RegisterClass_HingeJoint},
    {ClassID(FixedJoint), &RegisterClass_FixedJoint},
    {ClassID(CharacterJoint), &RegisterClass_CharacterJoint},
    {ClassID(SpringJoint), &RegisterClass_SpringJoint},
    {ClassID(ConfigurableJoint), &RegisterClass_ConfigurableJoint},
    {ClassID(GUILayer), &RegisterClass_GUILayer},
    {ClassID(GUIElement), &RegisterClass_GUIElement},
    {ClassID(GUITexture), &RegisterClass_GUITexture},
    {ClassID(GUIText), &RegisterClass_GUIText},
    {ClassID(Cloth), &RegisterClass_Cloth},
};
} // namespace
} // namespace TestStandIns

void FillEmptyClassRowsWithStandIns()
{
    for (const ClassRegistration& registration : TestStandIns::kStandInRegistrations)
    {
        if (GetClassRegistration(registration.classID) == nullptr)
            SetClassRegistrations({registration});
    }
}
