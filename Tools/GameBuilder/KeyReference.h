#pragma once
// The key reference: every key table (KeyTables.h) as a Markdown page, the text of
// Docs/GameBuilderKeys.md and of `kavri-game-builder --keys`.
#include <string>

std::string KeyReferenceMarkdown();
