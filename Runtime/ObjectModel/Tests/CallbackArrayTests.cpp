/*
 * Checks the fixed-size callback lists, first on local arrays and then on the process-wide set of
 * lists. The callbacks are plain functions that append a number or a text to a shared log, so a
 * test registers them, clears the log, invokes the list and compares the log with the expected
 * order. Slots are also read directly where the position matters. Tests on the process-wide lists
 * take their callbacks out again, because the lists live on after the test.
 */
#include <gtest/gtest.h>
#include <array>
#include <utility>
#include <vector>
#include "Runtime/ObjectModel/Modules/CallbackArray.h"
#include "Runtime/ObjectModel/Modules/GlobalCallbacks.h"

namespace
{
std::vector<int> s_Calls;

// Every N gives a function with its own address, so a slot can be matched by pointer and a call by
// its number.
template<int N> void Record() { s_Calls.push_back(N); }

// 21 distinct functions: one more than a list holds.
template<size_t... N> constexpr std::array<void (*)(), sizeof...(N)> MakeRecorders(std::index_sequence<N...>)
{
    return {{&Record<static_cast<int>(N)>...}};
}
// Indices 0 to kMaxCallback - 1 fill a list; the recorder at index kMaxCallback is the one that no
// longer fits.
constexpr auto kRecorders = MakeRecorders(std::make_index_sequence<CallbackArray::kMaxCallback + 1>());

void SnapshotSlots(const CallbackArray& array, std::array<void (*)(), CallbackArray::kMaxCallback>& slots)
{
    for (int i = 0; i < CallbackArray::kMaxCallback; ++i)
        slots[i] = array.GetCallback(i);
}
} // namespace

TEST(CallbackArray, FillsSlotsInOrderAndDropsRegistrationsWhenFull)
{
    CallbackArray array;
    EXPECT_EQ(0, array.GetRegisteredCount());
    for (int i = 0; i < CallbackArray::kMaxCallback; ++i)
        array.Register(kRecorders[i]);
    for (int i = 0; i < CallbackArray::kMaxCallback; ++i)
        EXPECT_EQ(kRecorders[i], array.GetCallback(i)) << "slot " << i;

    // All slots are compared before and after, so an overflowing registration that overwrote any
    // slot would show up.
    std::array<void (*)(), CallbackArray::kMaxCallback> before;
    SnapshotSlots(array, before);
    array.Register(kRecorders[CallbackArray::kMaxCallback]);
    std::array<void (*)(), CallbackArray::kMaxCallback> after;
    SnapshotSlots(array, after);
    EXPECT_EQ(before, after);
    EXPECT_FALSE(array.IsRegistered(kRecorders[CallbackArray::kMaxCallback]));
}

TEST(CallbackArray, UnregisterClearsEverySlotOfTheFunctionAndFreesThemForReuse)
{
    CallbackArray array;
    array.Register(&Record<1>);
    array.Register(&Record<1>); // a second slot for the same function
    array.Register(&Record<2>);
    EXPECT_EQ(3, array.GetRegisteredCount());

    array.Unregister(&Record<1>);
    // The slots are emptied in place and not closed up: Record<2> stays in slot 2.
    EXPECT_EQ(nullptr, array.GetCallback(0));
    EXPECT_EQ(nullptr, array.GetCallback(1));
    EXPECT_EQ(&Record<2>, array.GetCallback(2));
    EXPECT_FALSE(array.IsRegistered(&Record<1>));

    // A registration takes the first empty slot, here 0, so a later registration can run before an
    // older one.
    array.Register(&Record<3>);
    EXPECT_EQ(&Record<3>, array.GetCallback(0));
}

TEST(CallbackArray, InvokeCallsTheFilledSlotsInSlotOrder)
{
    CallbackArray array;
    for (int i = 0; i < 6; ++i)
        array.Register(kRecorders[i]);
    // Leaves a gap in slot 3; Invoke has to pass over it and go on to slots 4 and 5.
    array.Unregister(kRecorders[3]);

    s_Calls.clear();
    array.Invoke();
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 5}), s_Calls);
}

namespace
{
void UnregisterRecordOne();
// At file scope because a callback is a plain function pointer and cannot capture a local array.
CallbackArray s_SelfEditingArray;
void UnregisterRecordOne()
{
    // -1 is a number that no recorder in this file's tables uses, so it marks this callback in the
    // log.
    s_Calls.push_back(-1);
    s_SelfEditingArray.Unregister(&Record<1>);
}
} // namespace

TEST(CallbackArray, SlotsChangedByAnEarlierCallbackTakeEffectInTheSamePass)
{
    s_SelfEditingArray = CallbackArray();
    s_SelfEditingArray.Register(&UnregisterRecordOne);
    s_SelfEditingArray.Register(&Record<1>);
    s_SelfEditingArray.Register(&Record<2>);

    s_Calls.clear();
    s_SelfEditingArray.Invoke();
    // Slot 0 empties slot 1 before Invoke gets there, so 1 is missing while slot 2 still runs.
    // Invoke must therefore read the slots as it goes and not work on a copy.
    EXPECT_EQ((std::vector<int>{-1, 2}), s_Calls);
}

namespace
{
std::vector<std::string> s_Seen;
void AppendPathAndBump(const KavriStr& path, int& counter, int step)
{
    counter += step;
    s_Seen.push_back(std::string(path.c_str()) + ":" + std::to_string(counter));
}
} // namespace

TEST(CallbackArray, InvokePassesTheSameArgumentsToEveryCallback)
{
    CallbackArray3<const KavriStr&, int&, int> array;
    array.Register(&AppendPathAndBump);
    array.Register(&AppendPathAndBump);

    s_Seen.clear();
    int counter = 0;
    // The temporary path lives until this whole expression ends, so both callbacks can read it.
    // The counter goes from 0 to 5 to 10.
    array.Invoke(KavriStr("level1"), counter, 5);
    // The reference argument reaches both callbacks, so the second sees the first's change.
    EXPECT_EQ((std::vector<std::string>{"level1:5", "level1:10"}), s_Seen);
    EXPECT_EQ(10, counter);
}

TEST(GlobalCallbacks, EachListIsReachedUnderBothOfItsNames)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    struct Names
    {
        const char* name;
        CallbackArray& registerInto;
        CallbackArray& invokeFrom;
    };
    Names lists[] = {
        {"afterSceneUnloaded", callbacks.afterSceneUnloaded, callbacks.afterLevelUnloaded},
        {"afterLevelLoadCleanup", callbacks.afterLevelLoadCleanup, callbacks.afterLevelIntegrated},
        {"afterSettingsLoaded", callbacks.afterSettingsLoaded, callbacks.afterEngineInitializedNoGraphics},
        {"afterGraphicsInitialized", callbacks.afterGraphicsInitialized, callbacks.afterEngineInitializedGraphics},
        {"onPlayerQuit", callbacks.onPlayerQuit, callbacks.playerQuit},
    };
    // Registers under one name, then invokes and unregisters under the other; this works only if
    // both names reach the same list.
    for (Names& list : lists)
    {
        list.registerInto.Register(&Record<7>);
        s_Calls.clear();
        list.invokeFrom.Invoke();
        EXPECT_EQ((std::vector<int>{7}), s_Calls) << list.name;
        list.invokeFrom.Unregister(&Record<7>);
        EXPECT_FALSE(list.registerInto.IsRegistered(&Record<7>)) << list.name;
    }
    // For these pairs, equal addresses show the same thing without a call.
    EXPECT_EQ(&callbacks.beforeAwakeFromLoad, &callbacks.beforeLevelAwake);
    EXPECT_EQ(&callbacks.afterAwakeFromLoad, &callbacks.afterLevelAwake);
}

TEST(GlobalCallbacks, ListsAreSeparateAndRunInRegistrationOrder)
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.afterLevelLoaded.Register(&Record<1>);
    callbacks.afterLevelLoaded.Register(&Record<2>);
    callbacks.afterLevelLoaded.Register(&Record<3>);
    // If the two lists shared their slots, a 9 would turn up in the log below.
    callbacks.playerQuit.Register(&Record<9>);
    callbacks.afterLevelLoaded.Unregister(&Record<2>);

    s_Calls.clear();
    callbacks.afterLevelLoaded.Invoke();
    EXPECT_EQ((std::vector<int>{1, 3}), s_Calls);

    callbacks.afterLevelLoaded.Unregister(&Record<1>);
    callbacks.afterLevelLoaded.Unregister(&Record<3>);
    callbacks.playerQuit.Unregister(&Record<9>);
    EXPECT_EQ(0, callbacks.afterLevelLoaded.GetRegisteredCount());
}
