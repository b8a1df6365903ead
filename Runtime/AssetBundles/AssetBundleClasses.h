#pragma once
// The asset-bundle library's classes: fills the AssetBundle and AssetBundleManifest class-table rows
// (replacing the object model's stand-ins). Call before the classes are registered.
void RegisterAssetBundleClasses();
