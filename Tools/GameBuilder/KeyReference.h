#pragma once
// The key reference: every key table (KeyTables.h) as a Markdown page, then the built-in
// resources and the animatable properties (AnimatableProperties.h); the text of
// Docs/GameBuilderKeys.md and of `kavri-game-builder --keys`.
#include <string>

std::string KeyReferenceMarkdown();
