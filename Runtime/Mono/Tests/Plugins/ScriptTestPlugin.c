/* A native plug-in that the test scripts call through [DllImport]. */
__attribute__((visibility("default"))) int KavriScriptTestPluginAdd(int a, int b) { return a + b + 1000; }
