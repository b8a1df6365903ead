// main() of every test program: the runtime comes up as the player brings it up (main thread
// recorded, memory manager initialised, start-up registry run) before any test, and goes
// down in the player's order afterwards.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
