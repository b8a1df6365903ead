// Process entry point of the player: its whole life is PlayerWinMain.
#include "Platform/Windows/Startup/PlayerWinMain.h"

int main(int argc, char** argv) { return PlayerWinMain(argc, argv); }
