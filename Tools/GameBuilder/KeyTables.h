/*
 * Gives the builder's key tables names that any source file can refer to, without constructing a
 * table in the files that include it. An extern line names one constant table defined in a single
 * source file, and AllKeyTables() offers tables together as one array. A reader goes straight to
 * the table of the object it is reading, while code that needs them together walks the array: it
 * passes a size_t, gets the number of entries back in it, and dereferences entries 0 to count - 1.
 * The array holds pointers, so both paths reach the same objects and not copies.
 */
#pragma once
// The key tables of every JSON object kind the builder reads: the readers check an object's keys
// against its table (DescriptionReading::CheckKeys) and `kavri-game-builder --keys` prints the same
// tables as the key reference (Docs/GameBuilderKeys.md), so the two cannot drift apart. A new kind
// of object gets a table here and an entry at the end of AllKeyTables(); a component kind read
// through a typed field table (FieldTable.h) defines its table beside its reader, as the field
// table's Keys().
#include <cstddef>
#include "Tools/GameBuilder/KeyTable.h"

namespace KeyTables
{
// A const object at namespace scope has internal linkage by default, so its definition must see
// the extern declaration first; otherwise it stays private to its file and users fail to link.
// Initialisation order between source files is not fixed either: a table filled at run time must
// not be read from another file's static initialiser, though taking its address there is fine.
extern const KeyTable kGame;
extern const KeyTable kSettings;
extern const KeyTable kScripts;
extern const KeyTable kTextAsset;
extern const KeyTable kQuality;
extern const KeyTable kQualityLevel;
extern const KeyTable kScene;
extern const KeyTable kGameObject;
extern const KeyTable kTransform;
extern const KeyTable kScriptComponent;
extern const KeyTable kScriptFieldValue;
extern const KeyTable kGUIStyle;
extern const KeyTable kGUIStyleState;
extern const KeyTable kCurveValue;
extern const KeyTable kGradientValue;
extern const KeyTable kCamera;
extern const KeyTable kAudioListener;
extern const KeyTable kMeshFilter;
extern const KeyTable kMeshRenderer;
extern const KeyTable kSkinnedMeshRenderer;
extern const KeyTable kSpriteRenderer;
extern const KeyTable kMeshSkin;
extern const KeyTable kLight;
extern const KeyTable kLightProbes;
extern const KeyTable kLightProbeGroup;
extern const KeyTable kLightmaps;
// Separate from kLightmaps, one letter apart. The tables share one type, so passing the wrong one
// compiles and shows up only as a wrong key check.
extern const KeyTable kLightmap;
extern const KeyTable kRenderSettings;
extern const KeyTable kProjector;
extern const KeyTable kReflectionProbe;
extern const KeyTable kTextMesh;
extern const KeyTable kGUILayer;
extern const KeyTable kGUIText;
extern const KeyTable kGUITexture;
extern const KeyTable kAnimation;
extern const KeyTable kAnimationClip;
extern const KeyTable kClipCurve;
extern const KeyTable kClipEvent;
extern const KeyTable kTexture;
extern const KeyTable kRenderTexture;
extern const KeyTable kMesh;
extern const KeyTable kSubMesh;
extern const KeyTable kBlendShape;
extern const KeyTable kBlendShapeFrame;
extern const KeyTable kShader;
extern const KeyTable kSprite;
extern const KeyTable kMaterial;
extern const KeyTable kMaterialTexture;
extern const KeyTable kBillboard;
extern const KeyTable kBillboardRenderer;
extern const KeyTable kLineRenderer;
extern const KeyTable kTrailRenderer;
extern const KeyTable kLODGroup;
extern const KeyTable kLOD;
extern const KeyTable kFlare;
extern const KeyTable kFlareElement;
extern const KeyTable kLensFlare;
extern const KeyTable kHalo;
extern const KeyTable kFlareLayer;
extern const KeyTable kOcclusionPortal;
extern const KeyTable kOcclusion;
extern const KeyTable kOcclusionGrid;
extern const KeyTable kOcclusionSight;
extern const KeyTable kOcclusionCell;
extern const KeyTable kOcclusionPortalRecord;
extern const KeyTable kOcclusionRenderer;
extern const KeyTable kPhysics;
// Spelled without the "s" that kPhysicsMaterial2D has, so a text search for one spelling misses
// the other.
extern const KeyTable kPhysicMaterial;
extern const KeyTable kRigidbody;
extern const KeyTable kBoxCollider;
extern const KeyTable kSphereCollider;
extern const KeyTable kCapsuleCollider;
extern const KeyTable kMeshCollider;
extern const KeyTable kConstantForce;
extern const KeyTable kPhysics2D;
extern const KeyTable kPhysicsMaterial2D;
// A line's position here has no effect: this one stands among 2D physics names, and the printed
// order comes from AllKeyTables() alone.
extern const KeyTable kAssetBundle;
extern const KeyTable kRigidbody2D;
extern const KeyTable kBoxCollider2D;
extern const KeyTable kCircleCollider2D;
extern const KeyTable kEdgeCollider2D;
extern const KeyTable kConstantForce2D;
extern const KeyTable kCharacterController;
extern const KeyTable kWheelCollider;
extern const KeyTable kFrictionCurve;
extern const KeyTable kJointSpring;
extern const KeyTable kJointMotor;
extern const KeyTable kJointLimits;
// kJointLimits, kJointLimit and kJointLimitSpring are three tables; check which one a reader means
// before editing its keys.
extern const KeyTable kJointLimit;
extern const KeyTable kJointLimitSpring;
extern const KeyTable kJointDrive;
extern const KeyTable kCloth;
extern const KeyTable kClothCoefficient;
extern const KeyTable kAudioSettings;
extern const KeyTable kAudioClip;
extern const KeyTable kAudioSource;
extern const KeyTable kAudioMixer;
extern const KeyTable kAudioMixerGroup;
extern const KeyTable kAudioMixerEffect;
extern const KeyTable kAudioMixerSnapshot;
extern const KeyTable kAudioMixerExposed;
extern const KeyTable kFont;
extern const KeyTable kInput;
extern const KeyTable kInputAxis;
extern const KeyTable kFixedJoint;
extern const KeyTable kHingeJoint;
extern const KeyTable kSpringJoint;
extern const KeyTable kCharacterJoint;
extern const KeyTable kConfigurableJoint;
extern const KeyTable kAudioLowPassFilter;
extern const KeyTable kAudioHighPassFilter;
extern const KeyTable kAudioEchoFilter;
extern const KeyTable kAudioDistortionFilter;
extern const KeyTable kAudioChorusFilter;
extern const KeyTable kAudioReverbFilter;
extern const KeyTable kAudioReverbZone;
extern const KeyTable kMovieTexture;
extern const KeyTable kAnimatorController;
extern const KeyTable kAnimatorParameter;
extern const KeyTable kAnimatorLayer;
extern const KeyTable kAnimatorMaskEntry;
extern const KeyTable kAnimatorStateMachine;
extern const KeyTable kAnimatorState;
extern const KeyTable kAnimatorTransition;
extern const KeyTable kAnimatorSelectorTransition;
extern const KeyTable kAnimatorCondition;
extern const KeyTable kAnimatorBlendTree;
// A declaration without a definition still compiles; the linker asks for the definition once
// something uses the name, such as an entry that takes its address in AllKeyTables().
extern const KeyTable kAnimatorBlendChild;

// Every table, in the order the reference prints them; count receives their number.
const KeyTable* const* AllKeyTables(size_t& count);
} // namespace KeyTables
