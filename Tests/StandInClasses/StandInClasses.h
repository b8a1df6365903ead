#pragma once
// Stand-ins for classes that libraries above the object model define, for test programs that do
// not link those libraries. Each has only what lets it be registered, produced and transferred:
// its identity, a constructor and its base's transfer body. A test program fills the rows its
// own libraries left empty (FillEmptyClassRowsWithStandIns) before it registers the classes, so a
// stand-in never replaces the class of a library the program has; each family (textures,
// renderers, ...) is filled by one library as a whole, so a stand-in never derives from another
// library's C++ type either.
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/Behaviour/Behaviour.h"
#include "Runtime/ObjectModel/Classes/PlaceholderClass.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/Managers/GameManager.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"

namespace TestStandIns
{
// Textures, meshes, materials and shaders.
DECLARE_PLACEHOLDER_CLASS(Texture, NamedObject, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(Texture2D, Texture, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Cubemap, Texture2D, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Texture3D, Texture, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Mesh, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Material, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Shader, TextAsset, REGISTER_CLASS)

// The renderer family (every class derived from the renderer base) and the mesh filter.
DECLARE_PLACEHOLDER_CLASS(Renderer, Kavri::Component, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(MeshRenderer, Renderer, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(ParticleRenderer, Renderer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(TrailRenderer, Renderer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(LineRenderer, Renderer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(SkinnedMeshRenderer, Renderer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(ParticleSystemRenderer, Renderer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(SpriteRenderer, Renderer, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(BillboardRenderer, Renderer, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(MeshFilter, Kavri::Component, REGISTER_CLASS)

// The audio manager.
DECLARE_PLACEHOLDER_CLASS(AudioManager, GlobalGameManager, REGISTER_CLASS)

// Cameras, lights and the rendering and lightmap settings.
DECLARE_PLACEHOLDER_BEHAVIOUR(Camera, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Light, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(FlareLayer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(HaloLayer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(QualitySettings, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(InputManager, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(RenderSettings, LevelGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(SceneSettings, LevelGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(HaloManager, LevelGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(LightmapSettings, LevelGameManager, REGISTER_CLASS)

// 3D physics: the manager, rigid bodies, the collider family, physic materials and constant
// forces.
DECLARE_PLACEHOLDER_CLASS(PhysicsManager, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Rigidbody, Kavri::Component, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(Collider, Kavri::Component, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(BoxCollider, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SphereCollider, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(CapsuleCollider, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(MeshCollider, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(WheelCollider, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(CharacterController, Collider, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(TerrainCollider, Collider, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(PhysicMaterial, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(ConstantForce, REGISTER_CLASS)

// Navigation: the areas, the scene's settings, the baked data and the components.
DECLARE_PLACEHOLDER_CLASS(NavMeshAreas, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(NavMeshSettings, LevelGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(NavMeshData, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(NavMeshAgent, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(NavMeshObstacle, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(OffMeshLink, REGISTER_CLASS)

// Procedural materials: the package archive.
DECLARE_PLACEHOLDER_CLASS(SubstanceArchive, NamedObject, REGISTER_CLASS)
// Networking: the network view and the network manager.
DECLARE_PLACEHOLDER_BEHAVIOUR(NetworkView, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(NetworkManager, GlobalGameManager, REGISTER_CLASS)

// 2D physics: the settings, the 2D physics materials, 2D rigid bodies, the collider family, the
// constant force with its base, the joints and the effectors.
DECLARE_PLACEHOLDER_CLASS(Physics2DSettings, GlobalGameManager, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(PhysicsMaterial2D, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(Rigidbody2D, Kavri::Component, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Collider2D, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(CircleCollider2D, Collider2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(PolygonCollider2D, Collider2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(BoxCollider2D, Collider2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(EdgeCollider2D, Collider2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(PhysicsUpdateBehaviour2D, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(ConstantForce2D, PhysicsUpdateBehaviour2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Joint2D, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(AnchoredJoint2D, Joint2D, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(SpringJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(DistanceJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(HingeJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SliderJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(WheelJoint2D, AnchoredJoint2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(Effector2D, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(AreaEffector2D, Effector2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(PointEffector2D, Effector2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(PlatformEffector2D, Effector2D, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SurfaceEffector2D, Effector2D, REGISTER_SEALED_CLASS)

// Particle systems.
DECLARE_PLACEHOLDER_CLASS(ParticleSystem, Kavri::Component, REGISTER_CLASS)
// The legacy particle components.
DECLARE_PLACEHOLDER_CLASS(ParticleEmitter, Kavri::Component, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(EllipsoidParticleEmitter, ParticleEmitter, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(MeshParticleEmitter, ParticleEmitter, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(ParticleAnimator, Kavri::Component, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(WorldParticleCollider, Kavri::Component, REGISTER_CLASS)
// Realtime GI: light probe groups.
DECLARE_PLACEHOLDER_BEHAVIOUR(LightProbeGroup, REGISTER_CLASS)

// Script behaviours, scripts and the run-on-load manager.
DECLARE_PLACEHOLDER_BEHAVIOUR(MonoBehaviour, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(MonoScript, TextAsset, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(RuntimeInitializeOnLoadManager, GlobalGameManager, REGISTER_CLASS)

// Fonts and text meshes.
DECLARE_PLACEHOLDER_CLASS(Font, NamedObject, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(TextMesh, Kavri::Component, REGISTER_CLASS)

// The UI canvas, its renderers and groups.
DECLARE_PLACEHOLDER_BEHAVIOUR(Canvas, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(CanvasGroup, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(CanvasRenderer, Kavri::Component, REGISTER_SEALED_CLASS)

// Joints.
DECLARE_PLACEHOLDER_CLASS(Joint, Kavri::Component, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(HingeJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(FixedJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(CharacterJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(SpringJoint, Joint, REGISTER_SEALED_CLASS)
DECLARE_PLACEHOLDER_CLASS(ConfigurableJoint, Joint, REGISTER_SEALED_CLASS)

// The legacy GUI layer and its elements.
DECLARE_PLACEHOLDER_BEHAVIOUR(GUILayer, REGISTER_CLASS)
DECLARE_PLACEHOLDER_BEHAVIOUR(GUIElement, REGISTER_ABSTRACT_CLASS)
DECLARE_PLACEHOLDER_CLASS(GUITexture, GUIElement, REGISTER_CLASS)
DECLARE_PLACEHOLDER_CLASS(GUIText, GUIElement, REGISTER_CLASS)
} // namespace TestStandIns

// Fills every row of the stand-ins above that no library of the program has filled. Call before
// RegisterAllCoreClasses.
void FillEmptyClassRowsWithStandIns();
