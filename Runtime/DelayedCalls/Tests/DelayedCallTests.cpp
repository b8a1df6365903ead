// Delayed calls: order, due times on the chosen clock, repetition, the frame condition, calls
// scheduled or cancelled by callbacks, dropped targets, cancelling and clearing.
#include <limits>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/DelayedCalls/Tests/DelayedCallTestSupport.h"

using namespace ObjectModelTests;

namespace
{
// Shared by the free callback functions, which have no access to the fixture; it outlives a test,
// so the fixture's constructor empties it.
std::vector<std::string> s_Log;
// Lets callbacks that are plain function pointers reach the manager of the running test; null
// between tests.
DelayedCallManager* s_Manager = nullptr;

// The user data of the recording callbacks is a label (a C string).
void Record(Object*, void* userData) { s_Log.push_back(static_cast<const char*>(userData)); }
// The prefix keeps a clean-up apart from a run of the same label, so one log shows the order of
// both.
void RecordCleanup(void* userData) { s_Log.push_back(std::string("cleanup:") + static_cast<const char*>(userData)); }
// A second function with its own address, for the tests in which calls are told apart by callback
// and not by label.
void Other(Object*, void* userData) { s_Log.push_back(std::string("other:") + static_cast<const char*>(userData)); }
// Compares the text, not the pointers, so a match does not depend on whether equal string literals
// share an address.
bool SameLabel(void* callUserData, void* matchData)
{
    return std::string(static_cast<const char*>(callUserData)) == static_cast<const char*>(matchData);
}

// Gives each test its own managers, target object and empty log. Tests schedule labelled calls,
// move the fake clock, run a pass with Update and compare the log, which holds runs and clean-ups
// in the order they happened.
class DelayedCallFixture : public testing::Test
{
protected:
    DelayedCallFixture() : m_Target(ClassID(GameObject))
    {
        s_Log.clear();
        s_Manager = &m_Managers.Delayed();
    }
    ~DelayedCallFixture() override { s_Manager = nullptr; }

    // The manager gets just the label's address as user data, so the label must outlive the call;
    // the tests pass string literals. The const_cast is there because user data is a plain void
    // pointer, and the callbacks read it without writing.
    void Schedule(const char* label, float delay, int mode = kDelayedCallAfterUpdate, float repeatRate = 0.0F,
                  DelayedCallFunction* callback = &Record)
    {
        m_Managers.Delayed().CallDelayed(callback, m_Target.GetInstanceID(), delay, const_cast<char*>(label),
                                         repeatRate, &RecordCleanup, mode);
    }

    // Declared before the target, so the managers are in their slots before the object is made and
    // are taken down after it is gone.
    ScopedDelayedCalls m_Managers;
    ScopedObject<Kavri::GameObject> m_Target;
};

typedef std::vector<std::string> Log;
} // namespace

// "late" is scheduled first but due at 0.05, after the two calls due at 0. The frame reaches 0.1,
// so those three run, each followed at once by its clean-up, and "future" at 5 is the one left
// pending.
TEST_F(DelayedCallFixture, DueCallsRunInTimeOrderAndEqualTimesInSchedulingOrder)
{
    Schedule("late", 0.05F);
    Schedule("first", 0.0F);
    Schedule("second", 0.0F);
    Schedule("future", 5.0F);
    m_Managers.NextFrame(0.1);
    m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Log({"first", "cleanup:first", "second", "cleanup:second", "late", "cleanup:late"}), s_Log);
    EXPECT_EQ(1u, m_Managers.Delayed().GetPendingCallCount());
}

TEST_F(DelayedCallFixture, SchedulingAndCancellingInAnyOrderKeepTimeThenSchedulingOrder)
{
    // Calls at a few due times, scheduled out of time order; cancelled among them the first, a
    // middle one and the last of a time, and the only one of the latest time; then more at the
    // same times and a new earliest one.
    struct Step
    {
        const char* label;
        float delay;
        // A cancelling step finds its call by label alone; its delay is not used.
        bool cancel;
    };
    // Traced by due time: 0.02 collects b1, b2, b3, loses b3, gains b4, loses b2 and gains b5,
    // leaving b1, b4, b5. 0.01 ends as a2, a3, and 0.03 loses its single call c1 before c2
    // arrives. "z" at 0.005 comes last but runs first.
    const Step steps[] = {
        {"b1", 0.02F, false}, {"a1", 0.01F, false}, {"c1", 0.03F, false}, {"b2", 0.02F, false}, {"a2", 0.01F, false},
        {"b3", 0.02F, false}, {"b3", 0.0F, true},   {"a1", 0.0F, true},   {"b4", 0.02F, false}, {"a3", 0.01F, false},
        {"c1", 0.0F, true},   {"c2", 0.03F, false}, {"z", 0.005F, false}, {"b2", 0.0F, true},   {"b5", 0.02F, false},
    };
    for (const Step& step : steps)
    {
        if (step.cancel)
            m_Managers.Delayed().CancelCallDelayed(m_Target.GetInstanceID(), &Record, &SameLabel,
                                                   const_cast<char*>(step.label));
        else
            Schedule(step.label, step.delay);
    }
    // The cancelled calls have already logged their clean-ups; dropping those leaves just what the
    // pass itself runs.
    s_Log.clear();
    m_Managers.NextFrame(0.1);
    m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Log({"z", "cleanup:z", "a2", "cleanup:a2", "a3", "cleanup:a3", "b1", "cleanup:b1", "b4", "cleanup:b4",
                   "b5", "cleanup:b5", "c2", "cleanup:c2"}),
              s_Log);
    EXPECT_EQ(0u, m_Managers.Delayed().GetPendingCallCount());
}

TEST_F(DelayedCallFixture, ATimeThatIsNotANumberIsNeverDue)
{
    // Such a time has no place in time order: the call stays pending until it is cleared, and a
    // repeating call whose rate is not a number runs once.
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    Schedule("never", notANumber);
    // Due at 0, it runs in the first pass; adding its rate then makes the next due time not a
    // number, so the second pass skips it.
    Schedule("once", 0.0F, kDelayedCallAfterUpdate, notANumber);
    Schedule("plain", 0.0F);
    // A very long frame shows that no amount of elapsed time makes such a call due.
    m_Managers.NextFrame(1000.0);
    m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
    m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Log({"once", "plain", "cleanup:plain"}), s_Log);
    m_Managers.Delayed().ClearAll();
    // Clearing adds the two clean-ups that were still owed. Neither callback runs again, because
    // neither call has the on-clear bit.
    EXPECT_EQ(Log({"once", "plain", "cleanup:plain", "cleanup:never", "cleanup:once"}), s_Log);
}

// "update" carries two mode bits, and the end-of-frame pass matches one of them, which is enough.
// "fixed" is due as well but stays out of the log, since neither pass has its bit.
TEST_F(DelayedCallFixture, OnlyCallsWhoseModeSharesABitWithTheMaskRun)
{
    Schedule("fixed", 0.0F, kDelayedCallFixedStep);
    Schedule("start", 0.0F, kDelayedCallFrameStart);
    Schedule("update", 0.0F, kDelayedCallAfterUpdate | kDelayedCallEndOfFrame);
    m_Managers.NextFrame(0.02);
    m_Managers.Delayed().Update(kDelayedCallEndOfFrame);
    m_Managers.Delayed().Update(kDelayedCallFrameStart);
    EXPECT_EQ(Log({"update", "cleanup:update", "start", "cleanup:start"}), s_Log);
}

TEST_F(DelayedCallFixture, ZeroDelayScheduledFromACallbackWaitsForTheNextPass)
{
    // The lambda must capture nothing to convert to a function pointer, so it reaches the target
    // through a static. The static is assigned separately because an initialiser would run just
    // once and keep the first fixture's address if the test is repeated.
    static ScopedObject<Kavri::GameObject>* target;
    target = &m_Target;
    m_Managers.Delayed().CallDelayed(
        [](Object*, void*) {
            s_Log.push_back("outer");
            s_Manager->CallDelayed(&Record, target->GetInstanceID(), 0.0F, const_cast<char*>("inner"), 0.0F, nullptr,
                                   kDelayedCallAfterUpdate);
        },
        m_Target.GetInstanceID(), 0.0F, nullptr, 0.0F, nullptr, kDelayedCallAfterUpdate);
    m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
    // "inner" is already due when it is scheduled, yet the pass in progress leaves it alone.
    // Without that rule, a callback that keeps scheduling itself with no delay would keep one pass
    // going for ever.
    EXPECT_EQ(Log({"outer"}), s_Log);
    m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Log({"outer", "inner"}), s_Log);
}

// The call is due at once, but two passes in the frame that scheduled it leave it waiting: the
// frame count decides here, not the time.
TEST_F(DelayedCallFixture, NotThisFrameWaitsForTheNextFrameCount)
{
    Schedule("next", 0.0F, kDelayedCallFrameStart | kDelayedCallNotThisFrame);
    m_Managers.Delayed().Update(kDelayedCallFrameStart);
    m_Managers.Delayed().Update(kDelayedCallFrameStart);
    EXPECT_TRUE(s_Log.empty());
    m_Managers.NextFrame(0.02);
    m_Managers.Delayed().Update(kDelayedCallFrameStart);
    EXPECT_EQ(Log({"next", "cleanup:next"}), s_Log);
}

TEST_F(DelayedCallFixture, LaggingRepeatingCallRunsOncePerPassAdvancingByItsRate)
{
    Schedule("tick", 0.0F, kDelayedCallAfterUpdate, 0.1F);
    m_Managers.NextFrame(0.35);
    int passes = 0;
    for (int pass = 0; pass < 6; ++pass)
    {
        // The log's growth tells how often the call ran in this pass. Six passes run on one frame:
        // four take the due times up to 0.3, and the last two find the next one, 0.4, beyond the
        // 0.35 reached.
        const size_t before = s_Log.size();
        m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
        passes += s_Log.size() - before == 1 ? 1 : 0;
        EXPECT_LE(s_Log.size() - before, 1u);
    }
    // Due at 0, 0.1, 0.2 and 0.3 of the 0.35 reached; never its clean-up while it repeats.
    EXPECT_EQ(4, passes);
    EXPECT_EQ(1u, m_Managers.Delayed().GetPendingCallCount());
}

// The call holds an instance ID, so the manager can find at run time that the target is gone. The
// second pass shows that the clean-up is not repeated.
TEST_F(DelayedCallFixture, DestroyedTargetDropsTheCallAndRunsItsCleanupOnce)
{
    Schedule("gone", 0.0F);
    DestroySingleObject(m_Target.Release());
    m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
    m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Log({"cleanup:gone"}), s_Log);
    EXPECT_EQ(0u, m_Managers.Delayed().GetPendingCallCount());
}

// The canceller is scheduled first, so among equal due times it runs first, while both victims are
// due in the same pass. A null matcher accepts any user data, so one cancel takes both; their
// clean-ups run but their callbacks do not.
TEST_F(DelayedCallFixture, CallbackMayCancelTheNextDueCall)
{
    static int targetID;
    targetID = m_Target.GetInstanceID();
    m_Managers.Delayed().CallDelayed(
        [](Object*, void*) {
            s_Log.push_back("canceller");
            s_Manager->CancelCallDelayed(targetID, &Record, nullptr, nullptr);
        },
        targetID, 0.0F, nullptr, 0.0F, nullptr, kDelayedCallAfterUpdate);
    Schedule("victim1", 0.0F);
    Schedule("victim2", 0.0F);
    m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Log({"canceller", "cleanup:victim1", "cleanup:victim2"}), s_Log);
    EXPECT_EQ(0u, m_Managers.Delayed().GetPendingCallCount());
}

TEST_F(DelayedCallFixture, CancelRemovesMatchingEntriesAndRunsTheirCleanups)
{
    Schedule("a", 1.0F);
    Schedule("b", 1.0F);
    // Same target and due time as the others but another callback, so cancelling by Record must
    // pass it over.
    Schedule("c", 1.0F, kDelayedCallAfterUpdate, 0.0F, &Other);
    EXPECT_TRUE(
        m_Managers.Delayed().HasDelayedCall(m_Target.GetInstanceID(), &Record, &SameLabel, const_cast<char*>("b")));

    m_Managers.Delayed().CancelCallDelayed(m_Target.GetInstanceID(), &Record, &SameLabel, const_cast<char*>("b"));
    EXPECT_EQ(Log({"cleanup:b"}), s_Log);
    EXPECT_FALSE(
        m_Managers.Delayed().HasDelayedCall(m_Target.GetInstanceID(), &Record, &SameLabel, const_cast<char*>("b")));
    // Without a matcher the label does not count, and "a" is still there to be found.
    EXPECT_TRUE(m_Managers.Delayed().HasDelayedCall(m_Target.GetInstanceID(), &Record, nullptr, nullptr));

    // Another object's entries are left alone.
    m_Managers.Delayed().CancelCallDelayed2(m_Target.GetInstanceID() - 2, &Record, &Other);
    EXPECT_EQ(2u, m_Managers.Delayed().GetPendingCallCount());
    // Takes two callbacks and cancels the calls of either: "a" goes through Record and "c" through
    // Other.
    m_Managers.Delayed().CancelCallDelayed2(m_Target.GetInstanceID(), &Record, &Other);
    EXPECT_EQ(Log({"cleanup:b", "cleanup:a", "cleanup:c"}), s_Log);
    EXPECT_EQ(0u, m_Managers.Delayed().GetPendingCallCount());
}

// None of the calls is due. "plain" lacks the on-clear bit and gets just its clean-up, while
// "onclear" runs its callback first and its clean-up after.
TEST_F(DelayedCallFixture, ClearAllRunsOnClearCallbacksOfLiveTargetsAndEveryCleanupOnce)
{
    Schedule("plain", 10.0F);
    Schedule("onclear", 20.0F, kDelayedCallAfterUpdate | kDelayedCallOnClear);
    // Instance ID 0 names no object, so in spite of the on-clear bit the callback is skipped and
    // just the clean-up runs.
    m_Managers.Delayed().CallDelayed(&Record, 0, 30.0F, const_cast<char*>("nobody"), 0.0F, &RecordCleanup,
                                     kDelayedCallOnClear);
    m_Managers.Delayed().ClearAll();
    EXPECT_EQ(Log({"cleanup:plain", "onclear", "cleanup:onclear", "cleanup:nobody"}), s_Log);
    EXPECT_EQ(0u, m_Managers.Delayed().GetPendingCallCount());
}

TEST_F(DelayedCallFixture, DelayCountsOnTheClockTheModeChooses)
{
    m_Managers.AdvanceFrameClock(0.05);
    // With the frame clock 0.05 on and the step 0.03 behind it, the game time inside the step is
    // 0.02 past the start.
    m_Managers.EnterFixedStep(0.03);

    Schedule("frame", 0.0F, kDelayedCallAfterUpdate);
    Schedule("fixed", 0.0F, kDelayedCallFixedStep);
    // Due at the frame time: not yet due at the fixed step's game time.
    m_Managers.Delayed().Update(kDelayedCallAfterUpdate | kDelayedCallFixedStep);
    EXPECT_EQ(Log({"fixed", "cleanup:fixed"}), s_Log);
    // The game time is the frame clock again, so "frame", due at 0.05, is reached without a new
    // frame.
    m_Managers.LeaveFixedStep();
    m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
    EXPECT_EQ(Log({"fixed", "cleanup:fixed", "frame", "cleanup:frame"}), s_Log);
}

TEST_F(DelayedCallFixture, CallForBothClocksCountsFromTheEarlierOne)
{
    m_Managers.AdvanceFrameClock(0.05);
    m_Managers.EnterFixedStep(0.03);
    // Counted from the fixed clock at 0.02, the call is due at 0.045; counted from the frame clock
    // at 0.05, it would be due at 0.075. The later step at 0.05 lies between the two and so tells
    // which clock was used.
    Schedule("both", 0.025F, kDelayedCallAfterUpdate | kDelayedCallFixedStep);
    m_Managers.Delayed().Update(kDelayedCallFixedStep);
    EXPECT_TRUE(s_Log.empty());
    // The fixed clock reaches the frame time: past a delay counted from the fixed clock, short
    // of one counted from the frame clock.
    m_Managers.EnterFixedStep(0.0);
    m_Managers.Delayed().Update(kDelayedCallFixedStep);
    EXPECT_EQ(Log({"both", "cleanup:both"}), s_Log);
}

TEST_F(DelayedCallFixture, ACallbackSchedulesItsOwnCallAgainWithoutItsCleanupUntilTheCallGoes)
{
    // Runs 1 and 2 schedule the call again for the next pass; run 3 schedules it again and then
    // cancels it. Only the running call itself (its callback and user data), once per run, is
    // scheduled again; its clean-up runs once, when the call goes.
    static int runs;
    static int targetID;
    // Static member functions convert to plain function pointers, and Run can pass its own address
    // to the manager, which a lambda has no name to do.
    struct Again
    {
        static void Run(Object*, void* userData)
        {
            static char other[] = "other";
            s_Log.push_back("again " + std::to_string(++runs));
            // Four attempts in each run: another callback, then other user data, are refused; the
            // exact pair is accepted; a second try with that pair is refused, because this run has
            // already been scheduled again.
            s_Log.push_back(Answer(s_Manager->RescheduleRunningCall(&Record, userData, 0.0F, kDelayedCallAfterUpdate)));
            s_Log.push_back(Answer(s_Manager->RescheduleRunningCall(&Run, other, 0.0F, kDelayedCallAfterUpdate)));
            s_Log.push_back(Answer(s_Manager->RescheduleRunningCall(&Run, userData, 0.0F, kDelayedCallAfterUpdate)));
            s_Log.push_back(Answer(s_Manager->RescheduleRunningCall(&Run, userData, 0.0F, kDelayedCallAfterUpdate)));
            // The cancel comes last, after the answers are logged, so the clean-up it causes ends
            // up behind them in the log.
            if (runs == 3)
                s_Manager->CancelCallDelayed(targetID, &Run, nullptr, nullptr);
        }
        static std::string Answer(bool done) { return done ? "yes" : "no"; }
    };
    // Statics keep their values if the test is repeated in one process, so the count starts afresh
    // here.
    runs = 0;
    targetID = m_Target.GetInstanceID();
    static char label[] = "again";
    m_Managers.Delayed().CallDelayed(&Again::Run, m_Target.GetInstanceID(), 0.0F, label, 0.0F, &RecordCleanup,
                                     kDelayedCallAfterUpdate);
    Schedule("plain", 0.0F);
    // Outside a pass no call is running, so even the right callback and user data are refused.
    EXPECT_FALSE(m_Managers.Delayed().RescheduleRunningCall(&Again::Run, label, 0.0F, kDelayedCallAfterUpdate));

    const Log run = {"no", "no", "yes", "no"};
    Log expected;
    // The fourth pass adds nothing to the expected log: it shows that the cancelled call is gone
    // and its clean-up does not come twice.
    for (int pass = 1; pass <= 4; ++pass)
    {
        m_Managers.Delayed().Update(kDelayedCallAfterUpdate);
        if (pass <= 3)
        {
            expected.push_back("again " + std::to_string(pass));
            expected.insert(expected.end(), run.begin(), run.end());
        }
        if (pass == 1) // scheduled after the first call, it runs after it
            expected.insert(expected.end(), {"plain", "cleanup:plain"});
        if (pass == 3)
            expected.push_back("cleanup:again");
        EXPECT_EQ(expected, s_Log) << "pass " << pass;
        // After passes 1 and 2 the rescheduled call is pending; from pass 3 on nothing is.
        EXPECT_EQ(pass < 3 ? 1u : 0u, m_Managers.Delayed().GetPendingCallCount()) << "pass " << pass;
    }
}
