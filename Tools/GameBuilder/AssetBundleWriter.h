#pragma once
// The game's asset bundles ("assetBundles"): each names some of the game's text assets and 2D
// textures by their resource paths and may hold prefabs (game objects with their components), or
// holds one scene; it is written as a content stream ("KavriWeb" compressed, "KavriRaw" when not)
// into the data folder's "StreamingAssets" folder, where scripts load it from the file, from its
// bytes or over the network. An asset bundle's one serialized file holds its index (an AssetBundle
// object whose container maps each asset's lower-case path, and "prefabs/<name>" for each
// prefab, to it, and the names of the bundles it depends on), copies of the assets and the
// prefabs' objects; the first asset (else the first prefab) is the bundle's main asset. A scene
// bundle holds "BuildPlayer-<scene>.sharedAssets" (its index) and "BuildPlayer-<scene>" (the
// scene), which Application.LoadLevel finds by the scene's name once the bundle is loaded. A manifest of them all
// (names, hashes of their serialized files, dependencies) goes into one more bundle, "StreamingAssets" (uncompressed),
// as the asset "AssetBundleManifest".
#include <filesystem>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/SceneWriter.h"

// Reads the "assetBundles" array after the game's text assets and textures (each fault naming the
// bundle and the field; an asset path that is not the game's gets a "did you mean").
void ReadAssetBundles(const DescriptionReading::json& bundles, GameDescription& game);
// Writes every bundle into <dataFolder>/StreamingAssets; false with the reason.
// The prefabs' and scenes' script components refer to the script assets in "mainData".
bool WriteAssetBundles(const GameDescription& game, const ScriptAssetTable& scripts,
                       const std::filesystem::path& dataFolder, std::string& error);
