/*
 * Checks the on-disk form of one generated texture by writing a tiny known result and then
 * inspecting the raw bytes, reading it back, or damaging it first. The tests share a fixture that
 * gives each one a folder and a live file system, which the cache file functions are called under.
 * Each read is tried in two modes: a check that leaves the data null, and a full read that
 * allocates it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/ProceduralMaterials/GeneratedTextureCacheFile.h"
#include "Runtime/SerializationTransfer/FileSystem/FileSystem.h"
#include "Tests/Support/TemporaryFolder.h"

namespace
{
class GeneratedTextureCacheFile : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Folder.Path().empty());
        CreateFileSystem();
    }
    void TearDown() override { DestroyFileSystem(); }

    KavriStr At(const char* name) const { return KavriStr((m_Folder / name).c_str()); }
    // Writes a 2 x 1 RGBA8 result of two levels (12 bytes) and returns its path.
    KavriStr WriteSample(const char* name)
    {
        // Level 0 takes 2 x 1 x 4 = 8 bytes and level 1 takes 4, hence the 12. The result only
        // borrows the fixture's array, so nothing here frees it.
        SubstanceTextureResult result;
        result.data = m_Pixels;
        result.width = 2;
        result.height = 1;
        result.mipCount = 2;
        result.channelOrder = 3;
        KavriStr path = At(name);
        EXPECT_TRUE(WriteCacheFileAt(path, result, sizeof(m_Pixels)));
        return path;
    }

    TemporaryFolder m_Folder;
    uint8_t m_Pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
};

TEST_F(GeneratedTextureCacheFile, NamesFoldersAndFilesAsTheCacheLaysThemOut)
{
    // Bytes are printed in decimal without padding: 0, 255 and 16 give "025516", and the thirteen
    // remaining zeros add one digit each, 19 in all.
    uint8_t hash[16] = {0, 255, 16};
    EXPECT_EQ(CacheFolderName(hash), "025516" + KavriStr(13, '0'));
    EXPECT_EQ(CacheFolderName(hash).size(), 19u);
    EXPECT_EQ(CacheFileName("root/f", 4294967295u), "root/f/4294967295.cache");
}

TEST_F(GeneratedTextureCacheFile, ReadsBackWhatItWrote)
{
    KavriStr path = WriteSample("a.cache");
    std::string bytes = TemporaryFolder::ReadFile(path.c_str());
    ASSERT_EQ(bytes.size(), 28u);
    // After the first four bytes, which are not compared, come width 2, height 1, a zero byte,
    // channel order 3, two levels and the data size 12, with the low byte first. The 12 pixel
    // bytes follow this 16-byte header, giving 28.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 16),
              (std::vector<uint8_t>{2, 0, 1, 0, 0, 3, 2, 0, 12, 0, 0, 0}));
    SubstanceTextureResult read;
    EXPECT_TRUE(ReadCacheFileAt(path, read, true));
    EXPECT_EQ(read.data, nullptr);
    // The full read allocates the data and hands it to the caller, who frees it under the same
    // memory label.
    ASSERT_TRUE(ReadCacheFileAt(path, read, false));
    EXPECT_EQ(read.width, 2);
    EXPECT_EQ(read.mipCount, 2);
    EXPECT_EQ(std::memcmp(read.data, m_Pixels, sizeof(m_Pixels)), 0);
    KAVRI_FREE(kMemSubstance, read.data);
}

struct DamagedFile
{
    const char* what;
    void (*damage)(std::string& bytes);
};

class GeneratedTextureCacheDamage : public GeneratedTextureCacheFile, public testing::WithParamInterface<DamagedFile>
{
};

TEST_P(GeneratedTextureCacheDamage, IsRefusedWithNothingAllocated)
{
    KavriStr path = WriteSample("b.cache");
    std::string bytes = TemporaryFolder::ReadFile(path.c_str());
    GetParam().damage(bytes);
    TemporaryFolder::WriteFile(path.c_str(), bytes);
    SubstanceTextureResult read;
    EXPECT_FALSE(ReadCacheFileAt(path, read, true)) << GetParam().what;
    EXPECT_FALSE(ReadCacheFileAt(path, read, false)) << GetParam().what;
    EXPECT_EQ(read.data, nullptr);
}

// The sound file has 28 bytes, so the cases leave 29, 27 and 10. The last keeps the length but
// sets the top byte of the stored size, turning 12 into 0xFF00000C.
INSTANTIATE_TEST_SUITE_P(Cases, GeneratedTextureCacheDamage,
                         testing::Values(DamagedFile{"one byte too many", [](std::string& b) { b.push_back('x'); }},
                                         DamagedFile{"truncated data", [](std::string& b) { b.pop_back(); }},
                                         DamagedFile{"truncated header", [](std::string& b) { b.resize(10); }},
                                         DamagedFile{"a huge stored size",
                                                     [](std::string& b) { b[15] = char(0xFF); }}));

TEST_F(GeneratedTextureCacheFile, AMissingFileIsNotRead)
{
    SubstanceTextureResult read;
    EXPECT_FALSE(ReadCacheFileAt(At("missing.cache"), read, true));
    EXPECT_FALSE(ReadCacheFileAt(At("missing.cache"), read, false));
}
} // namespace
