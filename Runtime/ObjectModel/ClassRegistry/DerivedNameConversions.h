#pragma once
// Field renames that apply to a class and everything derived from it, registered through the
// class registry into the global table of allowed name conversions.

// Registers the change for every non-abstract class derived from the named class, as the class
// registry lists them (the registry must be initialised).
void RegisterAllowNameConversionInDerivedTypes(const char* className, const char* oldName, const char* newName);
