// Program variant lists: scoring keyword sets, the chosen variant and the next best when the
// best cannot be used, the choice cache, and removal of variants.
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <vector>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/SubProgramList.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

namespace
{
using ShaderTestSupport::ShaderTestDevice;
using Tintral::KeywordMatchScore;
using Tintral::SubProgram;
using Tintral::SubProgramList;
using Tintral::SubProgramStatus;

// Makes a keyword set from names; an empty list gives the set without keywords.
ShaderKeywordSet VariantKeywords(std::initializer_list<const char*> names)
{
    ShaderKeywordSet set;
    for (const char* name : names)
        set.Enable(CreateShaderKeyword(name));
    return set;
}

// A list that frees itself; variants are (source, keywords) in order.
struct VariantListHolder
{
    // Variants enter in the order given, so an index in the list matches an index in the argument
    // as long as none is dropped or removed.
    explicit VariantListHolder(const std::vector<std::pair<std::string, ShaderKeywordSet>>& variants)
        : list(KAVRI_NEW(SubProgramList, kMemShader)(int(variants.size()), 0))
    {
        for (const auto& [source, keywords] : variants)
        {
            auto* variant = KAVRI_NEW(SubProgram, kMemShader)(source.c_str(), "Test/Variants", nullptr);
            // The keywords are set before the variant joins the list, which needs them to score it
            // or to note its set as rejected.
            variant->SetKeywords(keywords);
            list->AddVariant(variant);
        }
    }
    // The list takes over its variants when they are added, so releasing it is all the cleanup a
    // test needs.
    ~VariantListHolder() { list->Release(); }
    VariantListHolder(const VariantListHolder&) = delete;
    VariantListHolder& operator=(const VariantListHolder&) = delete;

    SubProgramList* list;
};

// The variant's index in the list, -1 for none.
int IndexOfVariant(const SubProgramList& list, const SubProgram* variant)
{
    for (size_t i = 0; i < list.GetVariantCount(); ++i)
        if (list.GetVariantAt(i) == variant)
            return int(i);
    return -1;
}

// The keywords asked for, those of a variant, and the score that variant must get.
struct ScoreCase
{
    std::vector<const char*> requested;
    std::vector<const char*> variant;
    int expected;
};

// A keyword in both sets adds 1, and one that the variant has but the request lacks takes off 16.
// A requested keyword that the variant lacks costs nothing. With A and B requested, a variant with
// A, B and C scores 2 - 16 = -14, below the 0 of a variant with no keywords.
TEST(KeywordMatchScore, SharedKeywordsCountAndMissingOnesCostSixteen)
{
    const ScoreCase cases[] = {
        {{"SPL_A", "SPL_B"}, {}, 0},
        {{"SPL_A", "SPL_B"}, {"SPL_A"}, 1},
        {{"SPL_A", "SPL_B"}, {"SPL_A", "SPL_B", "SPL_C"}, 2 - 16},
        {{}, {"SPL_A"}, -16},
        {{"SPL_A", "SPL_B", "SPL_C"}, {"SPL_B", "SPL_C"}, 2},
    };
    for (const ScoreCase& test : cases)
    {
        ShaderKeywordSet requested, variant;
        for (const char* name : test.requested)
            requested.Enable(CreateShaderKeyword(name));
        for (const char* name : test.variant)
            variant.Enable(CreateShaderKeyword(name));
        // The last argument is how many 32-bit words of the sets are compared; 4 takes in words 0
        // to 3.
        EXPECT_EQ(KeywordMatchScore(requested, variant, 4), test.expected)
            << test.requested.size() << " requested, " << test.variant.size() << " in the variant";
    }
}

TEST(KeywordMatchScore, WordsBeyondTheCountAreIgnored)
{
    ShaderKeywordSet variant;
    // Keyword 40 lies in word 1, since 40 / 32 = 1 with 8 left over. Comparing one word misses it
    // and scores 0, while comparing two finds it unrequested and scores -16.
    variant.Enable(40);
    EXPECT_EQ(KeywordMatchScore(ShaderKeywordSet(), variant, 1), 0);
    EXPECT_EQ(KeywordMatchScore(ShaderKeywordSet(), variant, 2), -16);
}

// One list and one request; requested may be empty, and so may a variant's own keywords.
struct ChoiceCase
{
    const char* what;
    std::vector<std::vector<const char*>> variants;
    std::vector<const char*> requested;
    int expected; // index of the chosen variant
};

TEST(SubProgramList, ChoosesTheBestScoringVariantAndTheFirstOfEquals)
{
    ShaderTestDevice device;
    // In the first row the scores are 0, 1 and 2 - 16 = -14, so index 1 wins although the last
    // variant shares more keywords. With nothing requested, SPL_A scores -16 and the empty set 0.
    // In the tie both score 1, and the earlier one stays.
    const ChoiceCase cases[] = {
        {"best of three", {{}, {"SPL_A"}, {"SPL_A", "SPL_B", "SPL_C"}}, {"SPL_A", "SPL_B"}, 1},
        {"nothing requested", {{"SPL_A"}, {}}, {}, 1},
        {"tie keeps the first", {{"SPL_A"}, {"SPL_B"}}, {"SPL_A", "SPL_B"}, 0},
        {"exact match", {{}, {"SPL_A"}, {"SPL_A", "SPL_B"}}, {"SPL_A", "SPL_B"}, 2},
    };
    for (const ChoiceCase& test : cases)
    {
        std::vector<std::pair<std::string, ShaderKeywordSet>> variants;
        for (const auto& names : test.variants)
        {
            ShaderKeywordSet set;
            for (const char* name : names)
                set.Enable(CreateShaderKeyword(name));
            // The number in the text is the size before the variant is added, so it equals the
            // variant's index.
            variants.emplace_back("program " + std::to_string(variants.size()), set);
        }
        VariantListHolder holder(variants);
        ShaderKeywordSet requested;
        for (const char* name : test.requested)
            requested.Enable(CreateShaderKeyword(name));
        ShaderKeywordSet chosen;
        SubProgramStatus status;
        SubProgram* variant = holder.list->GetVariant(requested, chosen, status);
        EXPECT_EQ(IndexOfVariant(*holder.list, variant), test.expected) << test.what;
        EXPECT_EQ(status, Tintral::kSubProgramUsable) << test.what;
        // The set handed back is the winner's own, not the request: in the first row it is SPL_A
        // alone.
        EXPECT_TRUE(chosen == variants[size_t(test.expected)].second) << test.what;
        // Fatal, because the next two checks follow the pointer.
        ASSERT_NE(variant, nullptr);
        EXPECT_NE(variant->GetProgram(), nullptr) << test.what << ": compiled when chosen";
        // The text is let go after compiling, so a test that wants to know what was compiled must
        // ask the device's record.
        EXPECT_TRUE(variant->GetSource().empty()) << test.what << ": source dropped once compiled";
    }
}

TEST(SubProgramList, AFailingBestIsReturnedOnceThenTheNextBestIsChosenAndCached)
{
    // The two words take different paths through the test device: "fail" creates no program,
    // "unsupported" creates one that is not usable. The list must treat both alike.
    for (const char* broken : {"fail", "unsupported"})
    {
        ShaderTestDevice device;
        const ShaderKeywordSet plain, a = VariantKeywords({"SPL_A"});
        VariantListHolder holder({{"plain", plain}, {std::string("a ") + broken, a}});
        ShaderKeywordSet chosen;
        SubProgramStatus status;
        // For the request SPL_A the broken variant scores 1 and the plain one 0, so the broken one
        // is tried first. The caller gets it back with the rejected status, and it is still in the
        // list.
        SubProgram* first = holder.list->GetVariant(a, chosen, status);
        EXPECT_EQ(IndexOfVariant(*holder.list, first), 1) << broken;
        EXPECT_EQ(status, Tintral::kSubProgramRejected) << broken;
        // A rejected answer is not cached, otherwise the next call would return the broken variant
        // again.
        EXPECT_EQ(holder.list->GetCacheEntryCount(), 0u) << broken;

        // The same request now passes over the rejected set and settles on the plain variant,
        // whose empty set is what chosen reports.
        SubProgram* second = holder.list->GetVariant(a, chosen, status);
        EXPECT_EQ(IndexOfVariant(*holder.list, second), 0) << broken;
        EXPECT_EQ(status, Tintral::kSubProgramUsable) << broken;
        EXPECT_TRUE(chosen == plain) << broken;
        EXPECT_EQ(holder.list->GetCacheEntryCount(), 1u) << broken;

        // The count is taken after both variants were tried, so an unchanged count shows that the
        // cached answer asks the device for nothing.
        const size_t compiles = device.compiled.size();
        EXPECT_EQ(holder.list->GetVariant(a, chosen, status), second) << broken << ": from the cache";
        EXPECT_EQ(device.compiled.size(), compiles) << broken;
    }
}

TEST(SubProgramList, WhenEverySetIsRejectedTheAnswerIsNoneAndCached)
{
    ShaderTestDevice device;
    VariantListHolder holder({{"only fail", ShaderKeywordSet()}});
    ShaderKeywordSet chosen;
    SubProgramStatus status;
    // The first call still returns the variant that failed. From the second on there is no
    // candidate left.
    EXPECT_NE(holder.list->GetVariant(ShaderKeywordSet(), chosen, status), nullptr);
    EXPECT_EQ(status, Tintral::kSubProgramRejected);
    EXPECT_EQ(holder.list->GetVariant(ShaderKeywordSet(), chosen, status), nullptr);
    // A null variant comes with the usable status, so a caller has to check the pointer as well as
    // the status.
    EXPECT_EQ(status, Tintral::kSubProgramUsable);
    EXPECT_EQ(holder.list->GetCacheEntryCount(), 1u);
    EXPECT_EQ(holder.list->GetVariant(ShaderKeywordSet(), chosen, status), nullptr);
}

TEST(SubProgramList, TheNullDeviceRejectsNothing)
{
    ShaderTestDevice device(kGfxRendererNull);
    // This text would make CreateGpuProgram return null, yet with the null renderer the variant is
    // still handed out as usable and its set is not rejected.
    VariantListHolder holder({{"fail here", ShaderKeywordSet()}});
    ShaderKeywordSet chosen;
    SubProgramStatus status;
    SubProgram* variant = holder.list->GetVariant(ShaderKeywordSet(), chosen, status);
    EXPECT_NE(variant, nullptr);
    EXPECT_EQ(status, Tintral::kSubProgramUsable);
    EXPECT_TRUE(holder.list->GetRejectedSets().empty());
}

TEST(SubProgramList, ACompiledUnsupportedVariantIsDroppedWhenAdded)
{
    ShaderTestDevice device;
    VariantListHolder holder({});
    auto* variant = KAVRI_NEW(SubProgram, kMemShader)("unsupported program", "Test/Variants", nullptr);
    variant->SetKeywords(VariantKeywords({"SPL_A"}));
    // Compiling before adding is the point of the test: the list then learns at once that the
    // program is unusable. The variants of the other tests are compiled when they are chosen.
    variant->EnsureCompiled();
    holder.list->AddVariant(variant);
    EXPECT_EQ(holder.list->GetVariantCount(), 0u);
    // The variant is gone but its keyword set is remembered as rejected. The check is fatal
    // because the next line reads the first entry.
    ASSERT_EQ(holder.list->GetRejectedSets().size(), 1u);
    EXPECT_TRUE(holder.list->GetRejectedSets()[0] == VariantKeywords({"SPL_A"}));
    EXPECT_FALSE(holder.list->HasUsableVariants());
}

TEST(SubProgramList, ADroppedVariantsProgramGoesBackToTheDeviceBehindTheClient)
{
    // The device client stands in front of the device that made the program: the program goes
    // back to that device (its own objects with it), not to the client.
    ShaderTestDevice real;
    {
        GfxDeviceClient client(false, false, 64 * 1024);
        client.AdoptRealDevice(real, false);
        // The real device made itself current when constructed, so the client has to be put in its
        // place before anything is compiled.
        SetGfxDevice(&client);
        VariantListHolder holder({});
        auto* variant = KAVRI_NEW(SubProgram, kMemShader)("unsupported program", "Test/Variants", nullptr);
        variant->EnsureCompiled();
        // Without a program there would be nothing to give back, and the count below would prove
        // nothing.
        ASSERT_NE(variant->GetProgram(), nullptr);
        // The list drops and destroys the variant inside this call, so the pointer must not be
        // used afterwards.
        holder.list->AddVariant(variant);
        EXPECT_EQ(real.destroyedPrograms, 1);
        // The real device becomes current again before the scope ends. The holder is then
        // destroyed first and the client after it, so the global pointer never refers to a
        // destroyed client.
        SetGfxDevice(&real);
    }
}

TEST(SubProgramList, RemovingASetRemovesEveryVariantOfItAndClearsTheCache)
{
    ShaderTestDevice device;
    const ShaderKeywordSet a = VariantKeywords({"SPL_A"}), b = VariantKeywords({"SPL_B"});
    // The two variants with the same set stand on either side of the other one, so the removal has
    // to go on past its first match and close both gaps.
    VariantListHolder holder({{"a1", a}, {"b", b}, {"a2", a}});
    ShaderKeywordSet chosen;
    SubProgramStatus status;
    // Called for its side effect: it puts an entry in the cache, so that the clearing can be seen.
    holder.list->GetVariant(b, chosen, status);
    ASSERT_EQ(holder.list->GetCacheEntryCount(), 1u);
    holder.list->RemoveVariantsWithSets({a});
    ASSERT_EQ(holder.list->GetVariantCount(), 1u);
    // The variant with SPL_B moves from index 1 to 0, so indices taken before a removal no longer
    // hold.
    EXPECT_TRUE(holder.list->GetVariantKeywords()[0] == b);
    EXPECT_EQ(holder.list->GetCacheEntryCount(), 0u);

    // Fills the cache again; without this the last check would pass on a cache that was already
    // empty.
    holder.list->GetVariant(b, chosen, status);
    holder.list->RemoveVariantsWithSets({VariantKeywords({"SPL_C"})});
    EXPECT_EQ(holder.list->GetVariantCount(), 1u);
    EXPECT_EQ(holder.list->GetCacheEntryCount(), 0u) << "cleared even when nothing matched";
}

TEST(SubProgramList, TheCacheGrowsPastHalfFullAndTellsApartSetsOfOneBucket)
{
    ShaderTestDevice device;
    VariantListHolder holder({{"plain", ShaderKeywordSet()}});
    ShaderKeywordSet chosen;
    SubProgramStatus status;
    for (int i = 0; i < 16; ++i)
    {
        ShaderKeywordSet requested;
        // The 16 requests differ in word 2 alone, so they all hash alike and are told apart by
        // comparing the full sets. The first, with 0, equals the empty set. The one variant has no
        // keywords, so it scores 0 for each and is the answer throughout.
        requested.words[2] = uint32_t(i); // words 2 and 3 do not enter the hash
        holder.list->GetVariant(requested, chosen, status);
    }
    EXPECT_EQ(holder.list->GetCacheEntryCount(), 16u);
    // 16 entries in 32 buckets are exactly half, which does not yet make the table grow.
    EXPECT_EQ(holder.list->GetCacheBucketCount(), 32u);
    ShaderKeywordSet seventeenth;
    // Differs from the earlier requests in word 3, so it needs an entry of its own. With 17 of 32
    // buckets the table is past half full and doubles to 64.
    seventeenth.words[3] = 1;
    holder.list->GetVariant(seventeenth, chosen, status);
    EXPECT_EQ(holder.list->GetCacheEntryCount(), 17u);
    EXPECT_EQ(holder.list->GetCacheBucketCount(), 64u);
    EXPECT_EQ(Tintral::HashKeywordSetForCache(seventeenth), Tintral::HashKeywordSetForCache(ShaderKeywordSet()));
}

TEST(SubProgramList, ShadowKeywordsAreNoticed)
{
    ShaderTestDevice device;
    VariantListHolder plain({{"plain", VariantKeywords({"SPL_A"})}});
    // The question is asked after the update call, which looks through the variants' keywords.
    plain.list->UpdateUsesShadowKeywords();
    EXPECT_FALSE(plain.list->UsesShadowKeywords());
    // One variant with a shadow keyword is enough to mark the whole list, even though the first
    // has none.
    VariantListHolder shadowed({{"plain", ShaderKeywordSet()}, {"shadow", VariantKeywords({"SHADOWS_SCREEN"})}});
    shadowed.list->UpdateUsesShadowKeywords();
    EXPECT_TRUE(shadowed.list->UsesShadowKeywords());
}
} // namespace
