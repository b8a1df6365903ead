// Every test of this program finds the start-up registry run (the event queue exists) and the
// input manager's class registered.
#include <gtest/gtest.h>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/Input/InputManager.h"

namespace
{
class InputTestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterInputClasses();
        RunStaticInitializers();
    }
};

const testing::Environment* const s_InputTestEnvironment =
    testing::AddGlobalTestEnvironment(new InputTestEnvironment());
} // namespace
