// RemapPPtrTransfer: the meta-flag stack, what the functor sees and stores back, and the
// dependency walk over objects that point at each other.
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/ObjectModel/Tests/ObjectModelTestSupport.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/ObjectModel/PPtrDependencies.h"
#include "Runtime/SerializationTransfer/Transfer/RemapPPtrTransfer.h"

using namespace TransferTest;
using ObjectModelTests::RegisteredObject;

TEST(RemapPPtrTransfer, MetaFlagPushesNestAndPopsRestoreThePreviousFlags)
{
    RemapPPtrTransfer transfer(kNoTransferInstructionFlags, false);
    EXPECT_EQ(kNoTransferFlags, transfer.GetMetaFlags());
    transfer.PushMetaFlag(kMetaInnerField);
    EXPECT_EQ(0x1u, uint32_t(transfer.GetMetaFlags()));
    transfer.PushMetaFlag(kMetaDependencyPPtr);
    EXPECT_EQ(0x41u, uint32_t(transfer.GetMetaFlags()));
    transfer.AddMetaFlag(kMetaSkipIndex);
    EXPECT_EQ(0x1041u, uint32_t(transfer.GetMetaFlags()));
    transfer.PopMetaFlag();
    EXPECT_EQ(0x1u, uint32_t(transfer.GetMetaFlags()));
    transfer.PopMetaFlag();
    EXPECT_EQ(0x0u, uint32_t(transfer.GetMetaFlags()));
    // The bottom entry stays.
    transfer.PopMetaFlag();
    EXPECT_EQ(0x0u, uint32_t(transfer.GetMetaFlags()));
    transfer.PushMetaFlag(kMetaOwnerLink);
    EXPECT_EQ(0x10000u, uint32_t(transfer.GetMetaFlags()));

    EXPECT_TRUE(transfer.IsRemapPPtrTransfer());
    EXPECT_TRUE(transfer.IsWritingPPtr());
    EXPECT_FALSE(transfer.IsReadingPPtr());
    EXPECT_FALSE(transfer.IsReading());
    EXPECT_FALSE(transfer.IsWriting());
    EXPECT_TRUE(RemapPPtrTransfer(kNoTransferInstructionFlags, true).IsReadingPPtr());
}

namespace
{
struct Visit
{
    int32_t instanceID;
    uint32_t metaFlags;
    bool operator==(const Visit&) const = default;
};

// Records every pointer it is shown and maps ID n to n + 100.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t MapInstanceID(int32_t oldInstanceID, TransferMetaFlags metaFlags) override
    {
        visits.push_back({oldInstanceID, uint32_t(metaFlags)});
        return oldInstanceID + 100;
    }
    std::vector<Visit> visits;
};

struct Holder
{
    DECLARE_SERIALIZE(Holder)
    PPtr<Object> inner;
};

template<class TransferFunction> void Holder::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(inner, "inner");
}

struct PointerRecord
{
    DECLARE_SERIALIZE(PointerRecord)
    int32_t number = 5;
    KavriStr text = "text";
    std::vector<Vector3f> points{Vector3f(1, 2, 3)};
    PPtr<Object> plain{1};
    PPtr<Object> dependency{2};
    std::vector<PPtr<Object>> list{PPtr<Object>(3), PPtr<Object>(4)};
    std::pair<PPtr<Object>, PPtr<Object>> pair{PPtr<Object>(5), PPtr<Object>(6)};
    std::map<int32_t, PPtr<Object>> byNumber{{0, PPtr<Object>(7)}};
    std::map<PPtr<Object>, int32_t> byPointer{{PPtr<Object>(8), 80}};
    Holder holder{PPtr<Object>(9)};
};

template<class TransferFunction> void PointerRecord::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(number, "number");
    transfer.Transfer(text, "text");
    transfer.Transfer(points, "points");
    transfer.Transfer(plain, "plain");
    transfer.Transfer(dependency, "dependency", kMetaDependencyPPtr);
    transfer.Transfer(list, "list", kMetaDependencyPPtr);
    transfer.Transfer(pair, "pair");
    transfer.Transfer(byNumber, "byNumber");
    transfer.Transfer(byPointer, "byPointer");
    transfer.Transfer(holder, "holder", kMetaInnerField | kMetaStoredHint);
}
}

TEST(RemapPPtrTransfer, EveryPointerIsShownWithItsMetaFlagsAndStoredBackOnlyWhenReading)
{
    const std::vector<Visit> expectedVisits = {{1, 0x0}, {2, 0x40}, {3, 0x40}, {4, 0x40}, {5, 0x0},
                                               {6, 0x0}, {7, 0x0},  {8, 0x0},  {9, 0x801}};

    for (bool reading : {false, true})
    {
        PointerRecord record;
        RecordingFunctor functor;
        RemapPPtrTransfer transfer(kNoTransferInstructionFlags, reading);
        transfer.SetGenerateIDFunctor(&functor);
        transfer.Transfer(record, "record");

        EXPECT_EQ(expectedVisits, functor.visits) << (reading ? "reading" : "not reading");
        EXPECT_EQ(kNoTransferFlags, transfer.GetMetaFlags());
        const int shift = reading ? 100 : 0;
        EXPECT_EQ(1 + shift, record.plain.GetInstanceID());
        EXPECT_EQ(2 + shift, record.dependency.GetInstanceID());
        EXPECT_EQ(4 + shift, record.list[1].GetInstanceID());
        EXPECT_EQ(6 + shift, record.pair.second.GetInstanceID());
        EXPECT_EQ(7 + shift, record.byNumber[0].GetInstanceID());
        ASSERT_EQ(1u, record.byPointer.size());
        EXPECT_EQ(8 + shift, record.byPointer.begin()->first.GetInstanceID());
        EXPECT_EQ(80, record.byPointer.begin()->second);
        EXPECT_EQ(9 + shift, record.holder.inner.GetInstanceID());
        EXPECT_EQ(5, record.number);
        EXPECT_EQ("text", record.text);
    }

    RecordingFunctor functor;
    RemapPPtrTransfer transfer(kNoTransferInstructionFlags, false);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.PushMetaFlag(kMetaDependencyPPtr);
    EXPECT_EQ(142, transfer.GetNewInstanceIDforOldInstanceID(42));
    EXPECT_EQ((std::vector<Visit>{{42, 0x40}}), functor.visits);
}

namespace
{
// An object with one followed link, one link that is not followed, and a followed list.
class LinkedObject : public Object
{
public:
    LinkedObject() : Object(kMemBaseObject, kCreationDefault) {}

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(strong, "strong", kMetaDependencyPPtr);
        transfer.Transfer(weak, "weak");
        transfer.Transfer(more, "more", kMetaDependencyPPtr);
    }
    using Object::VirtualRedirectTransfer;
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override
    {
        ++walks;
        Transfer(transfer);
    }

    PPtr<Object> strong;
    PPtr<Object> weak;
    std::vector<PPtr<Object>> more;
    int walks = 0;
};

typedef RegisteredObject<LinkedObject> Linked;
}

TEST(CollectPPtrDependencies, ObjectsThatPointAtEachOtherAreCollectedOnceAndTheWalkEnds)
{
    Linked a, b, c, d;
    a->strong = b.get();
    a->weak = d.get();
    b->strong = c.get();
    c->more = {PPtr<Object>(a.get()), PPtr<Object>(b.get()), PPtr<Object>(), PPtr<Object>(-999998)};
    d->strong = a.get();

    PPtrDependencySet collected;
    CollectPPtrDependencies(a.get(), collected);

    EXPECT_EQ((PPtrDependencySet{a.get(), b.get(), c.get()}), collected);
    // a is walked as the start and once more when c leads back to it.
    EXPECT_EQ(2, a->walks);
    EXPECT_EQ(1, b->walks);
    EXPECT_EQ(1, c->walks);
    EXPECT_EQ(0, d->walks);

    // Objects already in the set are not walked again.
    PPtrDependencySet preset{b.get()};
    CollectPPtrDependencies(d.get(), preset);
    EXPECT_EQ((PPtrDependencySet{a.get(), b.get()}), preset);
    EXPECT_EQ(3, a->walks);
    EXPECT_EQ(1, b->walks);
}

TEST(CollectPPtrDependencies, LongChainsDoNotExhaustTheStack)
{
    const int kCount = 50000;
    std::vector<std::unique_ptr<Linked>> chain;
    for (int i = 0; i < kCount; ++i)
        chain.push_back(std::make_unique<Linked>());
    for (int i = 0; i + 1 < kCount; ++i)
        (*chain[i])->strong = chain[i + 1]->get();

    PPtrDependencySet collected;
    CollectPPtrDependencies(chain[0]->get(), collected);
    EXPECT_EQ(size_t(kCount - 1), collected.size());
    EXPECT_EQ(1, (*chain[kCount - 1])->walks);
}
