#pragma once
// The game's asset bundles ("assetBundles"): each names some of the game's text assets and 2D
// textures by their resource paths, and is written as a content stream ("KavriWeb" compressed,
// "KavriRaw" when not) into the data folder's "StreamingAssets" folder, where scripts load it
// from the file, from its bytes or over the network. The bundle's one serialized file holds its
// index (an AssetBundle object whose container maps each asset's lower-case path to it, and the
// names of the bundles it depends on) and copies of the assets; the first asset is the bundle's
// main asset. A manifest of them all (names, hashes of their serialized files, dependencies) goes
// into one more bundle, "StreamingAssets" (uncompressed), as the asset "AssetBundleManifest".
#include <filesystem>
#include <string>
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"

// Reads the "assetBundles" array after the game's text assets and textures (each fault naming the
// bundle and the field; an asset path that is not the game's gets a "did you mean").
void ReadAssetBundles(const DescriptionReading::json& bundles, GameDescription& game);
// Writes every bundle into <dataFolder>/StreamingAssets; false with the reason.
bool WriteAssetBundles(const GameDescription& game, const std::filesystem::path& dataFolder, std::string& error);
