#pragma once
// Checks of values read from data files that the object's own code cannot work with: a stored
// value that is not a finite number, or outside what the object accepts, is replaced where it is
// read, with a warning that names the object by its class and name, so damaged or hand-edited
// data shows up in the log instead of as a camera that draws nothing.
class Object;

// The value when it is finite and within [minimum, maximum]; otherwise the replacement, after a
// warning "<Class> '<name>': the stored <what> (<value>) is <reason>; using <replacement>.".
float CheckLoadedFloat(const Object& object, const char* what, float value, float minimum, float maximum,
                       float replacement);

// The value when it is a finite number (any size: the object's own ranges clamp it afterwards);
// otherwise the replacement, after the warning above.
float CheckLoadedFinite(const Object& object, const char* what, float value, float replacement);

// The same for a whole number: the value when it is within [minimum, maximum]; otherwise the
// replacement, after a warning "<Class> '<name>': the stored <what> (<value>) is out of range;
// using <replacement>.".
int CheckLoadedInt(const Object& object, const char* what, int value, int minimum, int maximum, int replacement);
