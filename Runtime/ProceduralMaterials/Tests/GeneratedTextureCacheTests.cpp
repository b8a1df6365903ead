// The generated-texture cache of materials generated at load with the cache (behaviour 4): what
// later objects of the same material are served, when they generate instead, and how the cache's
// folders take their share of the download cache's space. Each test keeps its download cache
// under a folder of its own ($XDG_CACHE_HOME).
#include <gtest/gtest.h>

#include <string>
#include "Runtime/AssetBundles/Cache.h"
#include "Runtime/AssetBundles/CachingManager.h"
#include "Runtime/ProceduralMaterials/Tests/TintMaterial.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tests/Support/ScopedEnvironmentVariable.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
using ProceduralTests::Channels;
using ProceduralTests::TintMaterial;

constexpr uint64_t kUnlimited = 0x7FFFFFFFFFFFFFFFull;
const std::array<int, 4> kRed = {255, 0, 0, 255}, kGreen = {0, 255, 0, 255};

class GeneratedTextureCache : public testing::Test
{
protected:
    void SetUp() override
    {
        ProceduralTests::EnsureClassesAndSystem();
        ASSERT_FALSE(m_Home.Path().empty());
        CreateFileSystem();
        GetCachingManager().OpenCache("game", kUnlimited);
        for (int i = 0; i < 500 && !Current().IsReady(); ++i)
            Thread::Sleep(0.01);
        ASSERT_TRUE(Current().IsReady());
    }
    void TearDown() override
    {
        Current().StopIndexThread();
        Current().SetMaximumBytes(kUnlimited);
        DestroyFileSystem();
    }

    static Cache& Current() { return GetCachingManager().GetCurrentCache(); }

    // Loads the tint material with the cache under the hash and generates it: its first pixel.
    static std::array<int, 4> LoadAndGenerate(TintMaterial& tint, uint64_t hash)
    {
        tint.material->SetStoredReferences(tint.archive, {tint.texture}, kSubstanceCache);
        tint.material->SetHash(Hash128(hash, 0));
        tint.material->AwakeFromLoad(kDefaultAwakeFromLoad);
        ProceduralTests::GenerateNow(tint.material);
        EXPECT_EQ(tint.texture->GetUploadState(), kProceduralGeneratedUploaded);
        return Channels(ProceduralTests::FirstPixelOf(tint.texture));
    }

    // The cache file of the tint material's one texture (authored UID 100).
    static std::string CacheFile(TintMaterial& tint)
    {
        return std::string(tint.material->GetCacheFolder().c_str()) + "/100.cache";
    }

    TemporaryFolder m_Home;
    ScopedEnvironmentVariable m_CacheHome{"XDG_CACHE_HOME", m_Home.Path().c_str()};
};

// Every texel of a cache file's pixels (after its 16 header bytes) becomes opaque green.
void PaintGreen(const std::string& path)
{
    std::string bytes = TemporaryFolder::ReadFile(path);
    ASSERT_GT(bytes.size(), 16u);
    for (size_t at = 16; at + 4 <= bytes.size(); at += 4)
        bytes.replace(at, 4, std::string{'\0', char(255), '\0', char(255)});
    TemporaryFolder::WriteFile(path, bytes);
}

TEST_F(GeneratedTextureCache, ServedUntilAnInputChangesAndADamagedFileIsGeneratedAgain)
{
    std::string file;
    {
        TintMaterial first;
        EXPECT_FALSE(first.material->IsCachedDataAvailable());
        EXPECT_EQ(LoadAndGenerate(first, 11), kRed);
        EXPECT_TRUE(first.material->IsCachedDataAvailable());
        file = CacheFile(first);
    }
    PaintGreen(file);
    {
        TintMaterial second;
        EXPECT_EQ(LoadAndGenerate(second, 11), kGreen) << "served from the cache";
        float blue[4] = {0, 0, 1, 1};
        second.material->SetProceduralVector("tint", blue);
        second.material->RebuildTextures();
        ProceduralTests::GenerateNow(second.material);
        EXPECT_EQ(Channels(ProceduralTests::FirstPixelOf(second.texture)), (std::array<int, 4>{0, 0, 255, 0}))
            << "a changed input is generated";
        EXPECT_EQ(TemporaryFolder::ReadFile(file).substr(16, 4), (std::string{'\0', char(255), '\0', char(255)}))
            << "and not written";
    }
    // One byte more than the stored size: the file is refused, deleted, and written afresh.
    TemporaryFolder::WriteFile(file, TemporaryFolder::ReadFile(file) + "x");
    TintMaterial third;
    EXPECT_FALSE(third.material->IsCachedDataAvailable());
    EXPECT_EQ(LoadAndGenerate(third, 11), kRed) << "generated again";
    EXPECT_TRUE(third.material->IsCachedDataAvailable());
}

TEST_F(GeneratedTextureCache, WrittenFoldersTakeTheirShareOfTheDownloadCache)
{
    {
        TintMaterial a;
        LoadAndGenerate(a, 21);
    }
    const uint64_t oneFolder = Current().GetUsedBytes();
    ASSERT_GT(oneFolder, 100u) << "the written folder is counted";

    // Room for one folder: the next material's write evicts the least recently used one.
    Current().SetMaximumBytes(oneFolder + oneFolder / 2);
    TintMaterial b;
    LoadAndGenerate(b, 22);
    EXPECT_TRUE(b.material->IsCachedDataAvailable());
    EXPECT_EQ(Current().GetUsedBytes(), oneFolder);
    TintMaterial a;
    a.material->SetHash(Hash128(21, 0));
    EXPECT_FALSE(a.material->IsCachedDataAvailable()) << "evicted";

    // Room for none: the write is skipped and the material's folder removed.
    Current().SetMaximumBytes(oneFolder / 2);
    TintMaterial c;
    EXPECT_EQ(LoadAndGenerate(c, 23), kRed);
    EXPECT_FALSE(c.material->IsCachedDataAvailable());
    EXPECT_LE(Current().GetUsedBytes(), oneFolder / 2);
}
} // namespace
