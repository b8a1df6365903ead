#pragma once
// The UTF-16 form of a component's UTF-8 text, as the text layout takes it (empty when the text
// is not valid UTF-8).
#include <string>

std::u16string TextToUtf16(const std::string& text);
