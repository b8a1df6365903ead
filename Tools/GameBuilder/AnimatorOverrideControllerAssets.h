#pragma once
// Override controllers of the description, read after the controllers and written after the
// controllers' behaviours' objects by the engine's own override controller class:
//
//   "animatorOverrideControllers": [{"path": "Anim/HeroFast", "controller": "Anim/Hero",
//     "clips": {"Anim/Walk": "Anim/Run", "Anim/Idle": null}}]
//
// The controller is an animator controller or an earlier override controller (so no chain leads
// back); each original is a clip that controller plays, each override a clip of the game or null
// (the original plays). Faults name the description, the override controller and the field.
#include <cstddef>
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"

class SerializedFileWriter;
struct GameDescription;

void ReadAnimatorOverrideControllerAssets(const DescriptionReading::json& given, GameDescription& game);
void WriteAnimatorOverrideControllerAssets(const GameDescription& game, SerializedFileWriter& file);
int64_t AnimatorOverrideControllerAssetPathID(const GameDescription& game, size_t index);
// The path ID of the controller or override controller with the path; 0 when none has it.
int64_t AnyAnimatorControllerPathID(const GameDescription& game, const std::string& path);
