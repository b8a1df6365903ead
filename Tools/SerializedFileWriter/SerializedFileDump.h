#pragma once
// Text forms of serialized files for the kavri-serialized-file tool and for tests: the header
// facts, the type table (with each stored tree node by node), the objects (path ID, class,
// byte range), the script types and the externals, one item per line, so that two dumps can
// be compared with diff.
#include <string_view>
#include "Runtime/Foundation/Containers/KavriString.h"

class SerializedFile;
class TypeTree;

KavriStr DumpSerializedFile(const SerializedFile& file);
KavriStr DumpTypeTree(const TypeTree& tree, const char* indent);

// Opens the file through the player's reader (SerializedFile::Init) and dumps it. False, with
// the reason in `text`, when the reader refuses it.
bool DumpSerializedFileAtPath(std::string_view path, KavriStr& text);

// Writes a small sample: a game object and two named assets of real classes (path IDs 1-3) and
// one external reference. Classes must be registered.
bool WriteSampleSerializedFile(std::string_view path, int version, bool bigEndian);
