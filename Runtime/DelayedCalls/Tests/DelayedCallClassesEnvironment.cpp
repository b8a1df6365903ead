// Every test of this program finds the delayed-call manager's class and the time manager's
// registered, whichever helper registers the core classes first.
#include <gtest/gtest.h>
#include "Runtime/DelayedCalls/DelayedCallClasses.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"

namespace
{
class DelayedCallClassesEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterPlayerManagerClasses();
        RegisterDelayedCallClasses();
    }
};

const testing::Environment* const s_DelayedCallClassesEnvironment =
    testing::AddGlobalTestEnvironment(new DelayedCallClassesEnvironment());
} // namespace
