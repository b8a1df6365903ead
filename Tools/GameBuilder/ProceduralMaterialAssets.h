#pragma once
// Procedural materials of a game description, placed among the game's resources after the tree
// winds ("resources.assets"): each is a graph of generator nodes compiled into a package
// (SubstanceArchive), the ProceduralMaterial that runs it and one ProceduralTexture per output.
//
//   "proceduralMaterials": [
//     {"path": "Materials/Rust", "shader": "Kavri/Unlit Texture", "loadingBehavior": "generate",
//      "size": [64, 64], "seed": 7, "readable": false,
//      "inputs": [{"name": "tint", "type": "color", "value": [1, 0, 0, 1], "minimum": 0, "maximum": 1}],
//      "nodes": [{"name": "spots", "kind": "cellularNoise", "params": [8, 3]},
//                {"name": "paint", "kind": "constant", "bindings": [{"param": 0, "input": "tint", "component": 0},
//                ...]},
//                {"name": "mix", "kind": "blend", "sources": ["spots", "paint"], "params": [3, 1]}],
//      "outputs": [{"name": "albedo", "node": "mix", "property": "_MainTex", "format": "raw"}]}
//   ]
//
// Node kinds and their parameters are the kit's (External/ProceduralKit/GeneratorNodes.h), named
// "constant", "gradient", "valueNoise", "perlinNoise", "cellularNoise", "shape", "tile", "blend",
// "levels", "blur", "warp", "heightToNormal", "channelShuffle" and "imageInput" (whose "image"
// names an image input). Sources and outputs name nodes; bindings take a parameter from a
// component of an input. Input types: "float", "float2", "float3", "float4", "color", "int",
// "int2", "int3", "int4", "boolean", "image"; an input given a minimum and maximum is clamped to
// them. Sizes are powers of two from 1 to 4096. The loading behaviours: "doNothing", "generate",
// "bakeAndKeep", "bakeAndDiscard", "cache", "doNothingAndCache". A graph that cannot be compiled
// (a name used twice, a source, input or node that does not exist, a cycle, a parameter out of
// range) is refused naming the description, the material, the node and the field.
#include <cstdint>
#include <string>
#include <vector>
#include "Tools/GameBuilder/DescriptionReading.h"

struct GameDescription;
struct ProceduralMaterialAssetDescription;
class SerializedFileWriter;

// Reads the "proceduralMaterials" array (resource paths must differ from every other resource's).
void ReadProceduralMaterialAssets(const DescriptionReading::json& materials, GameDescription& game);
// Checks every material's shader and the properties its outputs fill (after the shaders' files
// are read); false with a one-line error naming the place.
bool CheckProceduralMaterialAssets(const std::string& descriptionPath, const GameDescription& game, std::string& error);

// The package the material's graph compiles to ($outputsize and $randomseed first, then the
// inputs in order; output i has UID kFirstOutputUID + i).
constexpr uint32_t kFirstProceduralOutputUID = 100;
std::vector<uint8_t> CompileProceduralPackage(const ProceduralMaterialAssetDescription& material);

// The archives, materials and textures at their path IDs; builtinResourcesFile is the resources
// file's external index of the built-in resources (for built-in shaders).
void WriteProceduralMaterialAssets(const GameDescription& game, int32_t builtinResourcesFile,
                                   SerializedFileWriter& file);
