#pragma once
// Animator controllers of the description, stored among the game's resources after the movie
// textures' sound clips and written by the engine's own controller class, their constant
// compiled by AnimatorControllerCompiler.h:
//
//   "animatorControllers": [{"path": "Anim/Hero",
//     "parameters": [{"name": "Speed", "type": "float", "default": 0}, {"name": "Jump", "type": "trigger"}],
//     "layers": [{"name": "Base", "stateMachine": {
//         "defaultState": "Idle",
//         "states": [{"name": "Idle", "motion": "Anim/Idle",
//                     "transitions": [{"destination": "Move", "duration": 0.1,
//                                      "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.1}]}]},
//                    {"name": "Move", "motion": {"type": "1D", "parameter": "Speed",
//                                                "children": [{"motion": "Anim/Walk", "threshold": 0},
//                                                             {"motion": "Anim/Run", "threshold": 1}]}}],
//         "stateMachines": [{"name": "Air", "states": [{"name": "Fall", "motion": "Anim/Fall"}],
//                            "exitTransitions": [{"destination": "Idle"}]}],
//         "anyStateTransitions": [{"destination": "Air", "conditions": [{"parameter": "Jump", "mode": "if"}]}]}},
//       {"name": "Upper", "syncedLayer": "Base", "motions": {"Idle": "Anim/Wave"}, "weight": 0.5}]}]
//
// Motions are clip paths of "animationClips" or blend trees of the five kinds; destinations are
// state or sub-state machine paths below the layer, or "Exit". Faults name the description, the
// controller, the layer, the state (or machine, transition, blend tree child) and the field.
//
// A state's "behaviours" name StateMachineBehaviour classes of the game's scripts: each becomes a
// script object of its own in the resources, after every controller (controller by controller,
// layer by layer, state by state in the layer's order), referred to by the controller with the
// state's key; a controller with behaviours runs its state machines on the main thread.
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"

class SerializedFileWriter;
struct GameDescription;
struct ScriptAssetTable;

// Reads after the animation clips, whose paths motions name.
void ReadAnimatorControllerAssets(const DescriptionReading::json& given, GameDescription& game);
void WriteAnimatorControllerAssets(const GameDescription& game, const ScriptAssetTable& scripts,
                                   SerializedFileWriter& file);
