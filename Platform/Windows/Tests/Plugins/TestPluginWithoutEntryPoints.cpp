// A plug-in without any of the entry points the player looks for.
extern "C" __attribute__((visibility("default"))) int TestPluginAnswer() { return 42; }
