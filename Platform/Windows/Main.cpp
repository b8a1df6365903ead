// Process entry point of the player.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Utility/CommandLine.h"
#include "Runtime/Player/RuntimeInitialization.h"

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    InitializeRuntime();
    printf_console("kavri-player: the runtime foundation started and stopped cleanly; scenes, scripting "
                   "and rendering are not built yet, so there is no game to run.\n");
    CleanupRuntime();
    return 0;
}
