#pragma once
// GoogleTest for the Winelib test program. wineg++ defines _WIN32, from which GoogleTest's
// headers would take this for a Windows build (and include direct.h, io.h...); the library
// itself was built for Linux, so its headers are read as Linux's.
#pragma push_macro("_WIN32")
#undef _WIN32
#include <gtest/gtest.h>
#pragma pop_macro("_WIN32")
