#pragma once
// The asset-bundle library's classes: fills the AssetBundle class-table row (replacing the object
// model's stand-in). Call before the classes are registered.
void RegisterAssetBundleClasses();
