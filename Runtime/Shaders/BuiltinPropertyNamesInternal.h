/*
 * Shares the built-in name tables, their aliases and their lengths; the arrays are declared
 * without a size, so loops over them must take the matching count.
 */
#pragma once
// The built-in property name tables (internal to the property-name interning).

struct BuiltinNameAlias
{
    const char* name;
    // Position in the primary table of the same kind, counted from 0.
    int index;
};

extern const char* const kBuiltinObjectMatrixNames[];
extern const char* const kBuiltinVectorNames[];
extern const char* const kBuiltinMatrixNames[];
extern const char* const kBuiltinTextureNames[];
extern const int kBuiltinObjectMatrixNameCount;
extern const int kBuiltinVectorNameCount;
extern const int kBuiltinMatrixNameCount;
extern const int kBuiltinTextureNameCount;
extern const BuiltinNameAlias kBuiltinVectorAliases[];
extern const BuiltinNameAlias kBuiltinMatrixAliases[];
extern const int kBuiltinVectorAliasCount;
extern const int kBuiltinMatrixAliasCount;
