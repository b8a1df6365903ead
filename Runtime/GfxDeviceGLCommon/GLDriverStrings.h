#pragma once
// Reading what a GL or ES driver says of itself: its extension list and its version text.
#include <string>

// Whole-word search of a space-separated extension list. False for a null, empty or spaced name
// and for a null list.
bool IsExtensionInString(const char* extensions, const char* name);

// The version of a desktop GL_VERSION text ("4.5.0 NVIDIA 390.77"): the number before the point,
// then the first digit after it; 0 and 0 for a null text, and what was read when another character
// ends the number.
void ParseGLVersion(const char* text, int& major, int& minor);

// An ES GL_VERSION text, "OpenGL ES <major>.<minor> [<driver text>]" (words apart by spaces):
// false for any other text (a 1.x profile such as "OpenGL ES-CM 1.1" included). The driver text
// is what follows the version word, from its first non-space on; empty when nothing follows.
bool ParseGLESVersion(const char* text, int& major, std::string& driverText);
