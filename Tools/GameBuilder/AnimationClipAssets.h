#pragma once
// Animation clips of the description, stored among the game's resources after the physic
// materials and written by the engine's own clip class:
//
//   "animationClips": [{"path": "Anim/Spin", "legacy": true, "frameRate": 30, "wrapMode": "loop",
//                       "compressed": false,
//                       "curves": [{"path": "Arm", "type": "Transform", "property": "localPosition.x",
//                                   "keys": [[0, 0], [1, 2, 0.5, 0.5]], "preWrap": "clamp", "postWrap": "loop"}],
//                       "events": [{"time": 0.5, "function": "Step", "string": "left", "float": 1,
//                                   "int": 2}]}]
//
// A key is [time, value] (flat tangents) or [time, value, inSlope, outSlope]; keys come in
// increasing time. "type" names an engine component class; transform curves name one component
// ("localPosition.x", "m_LocalRotation.w", "localEulerAngles.y") and merge into the clip's
// position, rotation or scale curve of their path, the components left unkeyed holding the
// animated object's values (ClipTransformCurves.h); another component's property is one the
// player binds on that class (AnimatableProperties.h). A script field's curve is {"type": "Script", "class":
// "Game.Mover", "property": "speed"} (a float or bool field, or a dotted path to one inside a struct field;
// ClipScriptCurveChecks.h checks it against the compiled classes). Object-reference curves have
// keys [time, resource path] (null: none) in increasing time, each object held until the next
// key: a sprite swap {"type": "SpriteRenderer", "property": "m_Sprite", "keys": [[0, "Art/Idle"],
// [0.5, null]]} names sprites, a material swap {"type": "MeshRenderer", "property":
// "m_Materials.Array.data[1]", "keys": [[0, "Mats/Red"]]} (any renderer, that slot) materials, and
// a script's object field {"type": "Script", "class": "Game.Skin", "property": "look", "keys":
// [[0, "Mats/Red"]]} assets of the field's kind (an Animator's clips only).
// A humanoid clip's curves are {"type": "Animator", "property": "Left Lower Leg Stretch"}, one
// per humanoid value it animates (the body's root and motion, the IK goals, the muscles and the
// fingers, by their curve names). A non-legacy clip's "motion" ({"loopBlend": true,
// "loopBlendPositionY": true, "keepOriginalPositionY": false, "heightFromFeet": true, "level": 0,
// "orientationOffsetY": 0, "cycleOffset": 0, "mirror": false, ...}) sets how an Animator takes root
// motion from its body and how its pose loops; a legacy clip's is refused.
// Faults name the description, the clip, the curve or event and the field.
#include <cstdint>
#include "Tools/GameBuilder/DescriptionReading.h"

class SerializedFileWriter;
struct GameDescription;
struct ScriptAssetTable;

void ReadAnimationClipAssets(const DescriptionReading::json& given, GameDescription& game);
// Script curves refer to their script assets in "mainData" (added to the file's externals when
// a clip has one), object-reference curves to the assets of the same file.
void WriteAnimationClipAssets(const GameDescription& game, const ScriptAssetTable& scripts, SerializedFileWriter& file);
