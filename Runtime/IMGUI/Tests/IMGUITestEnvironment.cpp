// Every test of this program finds the start-up registry run (the input event queue exists) and a
// GUI manager with its GUI state made; each test starts from a fresh state (IMGUITestSupport.h).
#include <gtest/gtest.h>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Input/InputManager.h"

namespace
{
class IMGUITestEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterInputClasses();
        RunStaticInitializers();
    }
    void TearDown() override { GUIManager::CleanupGUIManager(); }
};

const testing::Environment* const s_IMGUITestEnvironment =
    testing::AddGlobalTestEnvironment(new IMGUITestEnvironment());
} // namespace
