// A native plug-in for the end-to-end tests: it says on the player's standard output that it was
// loaded and which device events it was told of, so a test reading the player's output sees
// whether the player loaded it and kept it informed.
#include <cstdio>
#include <unistd.h>

namespace
{
void Say(const char* line, int length)
{
    if (length > 0)
    {
        [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, line, static_cast<size_t>(length));
    }
}

__attribute__((constructor)) void SayLoaded()
{
    static const char kLine[] = "[probe] loaded\n";
    Say(kLine, sizeof(kLine) - 1);
}
} // namespace

extern "C" __attribute__((visibility("default"))) void KavriSetGraphicsDevice(void* device, int deviceType, int event)
{
    char line[96];
    Say(line, std::snprintf(line, sizeof(line), "[probe] device event %d, renderer %d, %s\n", event, deviceType,
                            device != nullptr ? "native device" : "no native device"));
}
