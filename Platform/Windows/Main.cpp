// Process entry point of the player.
#include <cstdio>

int main(int argc, char** argv)
{
    std::printf("kavri-player: only the runtime foundation is built so far; there is no game to run yet.\n");
    return 0;
}
