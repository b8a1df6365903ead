// The one file of the library that precompiles the test programs' shared headers (see
// cmake/KavriTestPrograms.cmake); the headers come in through the precompiled header itself.
