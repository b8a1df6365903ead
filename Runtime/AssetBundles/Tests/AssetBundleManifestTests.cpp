// The manifest's queries: names by index, sorted lists, direct and all dependencies with cycles,
// and names it does not know.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/AssetBundles/AssetBundleClasses.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/Serialization/Tests/PersistentManagerTestSupport.h"

namespace
{
std::vector<std::string> ManifestTexts(const std::vector<KavriStr>& texts)
{
    return std::vector<std::string>(texts.begin(), texts.end());
}

AssetBundleInfo Depending(std::vector<int> dependencies, uint8_t hashByte = 0)
{
    AssetBundleInfo info;
    info.AssetBundleHash.hashData.bytes[0] = hashByte;
    info.AssetBundleDependencies = std::move(dependencies);
    return info;
}
} // namespace

TEST(AssetBundleManifestQueries, NamesHashesAndDependencies)
{
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
        RegisterAssetBundleClasses();
    EnsurePersistentTestClasses();
    AssetBundleManifest* manifest = static_cast<AssetBundleManifest*>(Object::Produce(ClassID(AssetBundleManifest)));
    // Indices out of name order: c 0, a 1, b 2, d 3, loop 4 (which depends on itself through e 5).
    manifest->AssetBundleNames = {{0, "c"}, {1, "a"}, {2, "b"}, {3, "d"}, {4, "loop"}, {5, "e"}};
    manifest->AssetBundleInfos = {
        {1, Depending({2}, 7)}, {2, Depending({0})}, {3, Depending({9})}, {4, Depending({5})}, {5, Depending({4})}};
    manifest->AssetBundlesWithVariant = {2, 0};

    std::vector<KavriStr> names;
    manifest->GetAllAssetBundles(names);
    EXPECT_EQ(ManifestTexts(names), (std::vector<std::string>{"a", "b", "c", "d", "e", "loop"}));
    manifest->GetAllAssetBundlesWithVariant(names);
    EXPECT_EQ(ManifestTexts(names), (std::vector<std::string>{"b", "c"}));
    manifest->GetDirectDependencies("a", names);
    EXPECT_EQ(ManifestTexts(names), (std::vector<std::string>{"b"}));
    manifest->GetAllDependencies("a", names);
    EXPECT_EQ(ManifestTexts(names), (std::vector<std::string>{"c", "b"})); // by index: c is 0, b is 2
    manifest->GetAllDependencies("loop", names);
    EXPECT_EQ(ManifestTexts(names), (std::vector<std::string>{"loop", "e"}));
    EXPECT_EQ(manifest->GetAssetBundleHash("a").hashData.bytes[0], 7);
    // A name that differs only in case is unknown.
    EXPECT_EQ(manifest->GetAssetBundleHash("A"), Hash128());
    manifest->GetAllDependencies("A", names);
    EXPECT_TRUE(names.empty());
    // A dependency index without a name gives an empty name and adds one to the manifest.
    manifest->GetDirectDependencies("d", names);
    EXPECT_EQ(ManifestTexts(names), (std::vector<std::string>{""}));
    EXPECT_EQ(manifest->AssetBundleNames.size(), 7u);
    DestroySingleObject(manifest);
}
