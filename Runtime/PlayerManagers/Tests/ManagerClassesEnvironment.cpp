// Every test of this program finds the managers' classes registered, whichever helper registers
// the core classes first.
#include <gtest/gtest.h>
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"

namespace
{
class ManagerClassesEnvironment : public testing::Environment
{
public:
    void SetUp() override { RegisterPlayerManagerClasses(); }
};

const testing::Environment* const s_ManagerClassesEnvironment =
    testing::AddGlobalTestEnvironment(new ManagerClassesEnvironment());
} // namespace
