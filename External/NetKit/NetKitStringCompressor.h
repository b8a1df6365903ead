#pragma once
// The kit's string compressor: Huffman codes of one fixed table (built once from typical
// English text frequencies, every byte value 1 to 255 has a code).
//
// Encoding: a 32-bit typed count of the code bits, then the codes. At most `limit` - 1 bytes of
// the text are kept (the decoder's buffer of `limit` bytes holds them with their terminator).
// Decoding checks the count against the unread bits and every code against the count: a
// stream that ends early or holds a code that runs past its count is refused.
#include <cstdint>

namespace NetKit
{
class BitStream;

// Writes the first min(strlen(text), limit - 1) bytes of `text`.
void EncodeString(const char* text, uint32_t limit, BitStream& stream);
// Decodes into `out` (room for `limit` bytes), zero-terminated; a text longer than
// `limit` - 1 is cut. False when the stream holds no whole encoding (then `out` is empty).
bool DecodeString(char* out, uint32_t limit, BitStream& stream);
} // namespace NetKit
