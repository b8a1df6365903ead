#pragma once
// Tree wind assets of a game description, placed among the game's resources after the avatars
// ("resources.assets"), and the Tree component of a tree prefab that names one:
//
//   "treeWinds": [
//     {"path": "Trees/PineWind", "strengthResponse": 5, "directionResponse": 2.5,
//      "anchorOffset": 0, "anchorDistanceScale": 1, "globalHeight": 50, "globalHeightExponent": 2,
//      "globalDistance": [10 numbers], "globalDirectionAdherence": [10 numbers],
//      "oscillation": [[10 numbers], ...],
//      "branch1": {"distance": [10 numbers], "directionAdherence": [10 numbers], "whip": [10 numbers],
//                  "turbulence": 0.3, "twitch": 0.75, "twitchFreqScale": 0.3},
//      "branch2": {...}, "branchAnchor": [x, y, z], "maxBranchLevel1Length": 0,
//      "options": ["GLOBAL_WIND", "BRANCH_DIRECTIONAL_1"]}
//   ]
//   {"type": "Tree", "windAsset": "Trees/PineWind"}
//
// A wind asset is the wind behaviour of one tree model: how fast the tree follows the wind's
// strength and direction, the speed curves of its oscillators ("oscillation": one row of ten
// samples per oscillator, at most ten rows: global, branch 1, branch 2, leaf 1 ripple, tumble and
// twitch, leaf 2 ripple, tumble and twitch, frond ripple), the global sway and the two branch
// levels' motion curves (ten samples over the wind strength 0 .. 1), the branch anchor and the
// switches set ("options", by name). Every value not given keeps the default of a new asset; the
// leaf groups and fronds keep theirs. Numbers are finite, curves exactly ten numbers. A fault names
// the description, the wind asset ("tree wind #1 ('Trees/PineWind')") and the field.
//
// A Tree component's "windAsset" is the resource path of one of the game's tree winds (letter case
// aside; none when not given): trees drawn from the prefab then sway with that model's wind.
#include <cstdint>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"

struct GameDescription;
class SerializedFileWriter;

// Reads the "treeWinds" array; resource paths must differ from every other resource's.
void ReadTreeWindAssets(const DescriptionReading::json& winds, GameDescription& game);
// The tree winds at their path IDs.
void WriteTreeWindAssets(const GameDescription& game, SerializedFileWriter& file);
// The path ID of the i-th tree wind (after the avatars).
int64_t TreeWindAssetPathID(const GameDescription& game, size_t index);
// The index of the tree wind at the path (letter case aside), or -1.
int FindTreeWindIndex(const GameDescription& game, const std::string& path);
