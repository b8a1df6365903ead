// Interned property names: built-in tags and aliases, ordinary numbering, reading names back
// and lookup by hash, and interning on several threads at once.
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
struct BuiltinCase
{
    const char* name;
    uint32_t expectId;
    // Differs from name for an alias: "glstate_light2_diffuse" interns to the same entry as
    // "kavri_LightColor2" and reads back under that spelling.
    const char* expectReadBack;
};

class BuiltinPropertyNames : public testing::TestWithParam<BuiltinCase>
{
};

TEST_P(BuiltinPropertyNames, InternToTaggedIndices)
{
    const BuiltinCase& test = GetParam();
    Tintral::FastPropertyName name(test.name);
    // The cast to unsigned is needed because tags such as 0x80000000 and 0xC0000000 make the
    // signed index negative. The tag sits in the top bits and the position in the low ones, so
    // 0x80000008 is entry 8 under the tag 0x80000000.
    EXPECT_EQ(uint32_t(name.index), test.expectId) << test.name;
    EXPECT_STREQ(name.GetName(), test.expectReadBack);
    EXPECT_TRUE(name.IsBuiltin());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuiltinPropertyNames,
    testing::Values(BuiltinCase{"kavri_LightColor0", 0x40000000u, "kavri_LightColor0"},
                    BuiltinCase{"glstate_light2_diffuse", 0x40000002u, "kavri_LightColor2"},
                    BuiltinCase{"glstate_light3_spotDirection", 0x40000013u, "kavri_SpotDirection3"},
                    BuiltinCase{"_glesLightColor7", 0x400000B3u, "_glesLightColor7"},
                    BuiltinCase{"kavri_World2Shadow", 0x80000005u, "_World2Shadow"},
                    BuiltinCase{"kavri_World2Shadow3", 0x80000008u, "_World2Shadow3"},
                    BuiltinCase{"kavri_CameraInvProjection", 0x8000000Fu, "kavri_CameraInvProjection"},
                    BuiltinCase{"white", 0xC0000000u, "white"},
                    BuiltinCase{"_PlanarReflectionTex2", 0xC0000017u, "_PlanarReflectionTex2"}));

TEST(FastPropertyName, OrdinaryNamesAreNumberedInOrderOfFirstInterning)
{
    // The expected step of 1 holds only if neither name was interned earlier in the process and
    // nothing is interned between these two lines. Keep the names unique to this test.
    Tintral::FastPropertyName first("_TestOrdinaryFirst");
    Tintral::FastPropertyName second("_TestOrdinarySecond");
    Tintral::FastPropertyName again("_TestOrdinaryFirst");
    EXPECT_GE(first.index, 0);
    EXPECT_EQ(second.index, first.index + 1);
    EXPECT_EQ(again.index, first.index);
    EXPECT_STREQ(second.GetName(), "_TestOrdinarySecond");
    // A non-negative index alone does not prove a name ordinary, since indices tagged 0x40000000
    // are positive too.
    EXPECT_FALSE(first.IsBuiltin());
}

TEST(FastPropertyName, PerObjectMatricesAreOrdinaryNames)
{
    Tintral::FastPropertyName mvp("glstate_matrix_mvp");
    EXPECT_GE(mvp.index, 0);
    EXPECT_FALSE(mvp.IsBuiltin());
    int index = -1;
    // These matrices are recognised by a lookup of their own rather than by a tag in the index.
    // Starting index at -1 exposes a hit that forgets to write it.
    EXPECT_TRUE(FindBuiltinObjectMatrix("_glesNormalMatrix", index));
    EXPECT_EQ(index, 6);
}

TEST(FastPropertyName, UnknownIdsReadAsNoninit)
{
    EXPECT_STREQ(Tintral::FastPropertyName().GetName(), "<noninit>");
    Tintral::FastPropertyName unknown;
    // Just below the lowest tag, 0x40000000, so it counts as an ordinary index, but one far beyond
    // the names interned so far.
    unknown.index = 0x3FFFFFF0;
    EXPECT_STREQ(unknown.GetName(), "<noninit>");
    unknown.index = int32_t(0x400000FFu); // vector tag past the table
    EXPECT_STREQ(unknown.GetName(), "<noninit>");
}

TEST(FastPropertyName, InitFromHashFindsAnInternedName)
{
    Tintral::FastPropertyName original("_TestHashedName");
    Tintral::FastPropertyName found;
    // Looks the hash up without the text, so it can only find a name that was interned before.
    found.InitFromHash(Tintral::FastPropertyName::HashName("_TestHashedName"));
    EXPECT_EQ(found, original);
    // Hashes leave their top four bits clear.
    EXPECT_EQ(Tintral::FastPropertyName::HashName("_TestHashedName") & 0xF0000000u, 0u);
    // The XOR constant is non-zero and has its top four bits clear, so the result is a different
    // hash that still fits the valid range. The miss then comes from no name having that hash, and
    // it resets found to -1 although it held a valid index.
    found.InitFromHash(0x0ABCDEF1u ^ Tintral::FastPropertyName::HashName("_TestHashedName"));
    EXPECT_EQ(found.index, -1);
}
}

TEST(PropertyNameThreads, NamesInternedOnSeveralThreadsAtOnceGetOneIndexEachAndKeepTheirText)
{
    // The main, loading and render threads intern names at the same time: each thread interns
    // names of its own and names all of them share, then reads every text back.
    const int kThreads = 4, kNames = 400;
    // Both result tables get their full size before any thread starts. Each thread writes only its
    // own row and its own counter, so the test needs no lock and no vector reallocates under a
    // running thread.
    std::vector<std::vector<int32_t>> shared(kThreads, std::vector<int32_t>(kNames));
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing t while earlier
    // threads run.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &shared, &mismatches] {
            for (int i = 0; i < kNames; ++i)
            {
                const std::string own = "_ThreadOwn" + std::to_string(t) + "_" + std::to_string(i);
                const std::string common = "_ThreadShared" + std::to_string(i);
                Tintral::FastPropertyName ownName, commonName;
                ownName.Init(own.c_str());
                commonName.Init(common.c_str());
                shared[size_t(t)][size_t(i)] = commonName.index;
                // Reading the text back right after interning, while other threads are still
                // adding names, catches an entry whose text is lost or mixed up as the table
                // grows.
                if (own != ownName.GetName() || common != commonName.GetName())
                    ++mismatches[size_t(t)];
            }
        });
    // Every thread must be joined before the checks read the tables; the join also makes the
    // threads' writes visible here.
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
        // Whole rows are compared with thread 0's, so a shared name that received two indices in a
        // race shows up as a difference.
        EXPECT_EQ(shared[size_t(t)], shared[0]) << "thread " << t << ": one index per shared name";
    }
}
