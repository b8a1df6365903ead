/*
 * Turns text into prefix codes and back, using one Huffman tree that is derived from fixed byte
 * weights. The tree is built on first use and then shared read-only by both directions: encoding
 * looks codes up by byte, while decoding walks the nodes bit by bit from the root. Writer and
 * reader must build identical trees, so a change to a weight or to the tie-breaking makes earlier
 * encodings unreadable. The bit count in front of the codes tells the decoder where to stop, since
 * no end code exists.
 */
#include "NetKitStringCompressor.h"

#include "NetKitBitStream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <queue>
#include <vector>

namespace NetKit
{
namespace
{
// One code per byte value 1..255 (a text never holds byte 0), MSB-first in `bits`.
struct HuffmanCode
{
    // The code is right-aligned: its first bit on the wire is bit `length` - 1. Entry 0 of the
    // table keeps length 0, as byte 0 gets no leaf.
    uint32_t bits = 0;
    uint8_t length = 0;
};

struct HuffmanTable
{
    HuffmanCode codes[256];
    // Decoding tree: node i has children nodes[i].child[0/1]; a leaf holds its byte in `value`.
    struct Node
    {
        int child[2] = {-1, -1};
        int value = -1;
    };
    std::vector<Node> nodes;
};

// Commoner bytes weigh more and so end up nearer the root. The position in kCommon sets the
// weight: a space gives 4000, 'e' 3860 and 'z', at index 26, 360, which is still above the 300 of
// a capital.
uint32_t Weight(int byte)
{
    static const char kCommon[] = " etaoinsrhldcumfpgwybvkxjqz";
    const char* found = std::strchr(kCommon, byte);
    // strchr also finds the terminating zero, so byte 0 has to be excluded separately.
    if (byte != 0 && found != nullptr)
        return 4000u - 140u * static_cast<uint32_t>(found - kCommon);
    if (byte >= 'A' && byte <= 'Z')
        return 300;
    if (byte >= '0' && byte <= '9')
        return 250;
    if (byte >= 33 && byte < 127)
        return 120;
    return 2;
}

// Walks down from the given node, adding a 0 bit for child 0 and a 1 bit for child 1. A node
// without a value must have both children, which BuildTable's merging ensures.
void AssignCodes(HuffmanTable& table, int node, uint32_t bits, uint8_t length)
{
    const HuffmanTable::Node& n = table.nodes[node];
    if (n.value >= 0)
    {
        table.codes[n.value] = {bits, length};
        return;
    }
    AssignCodes(table, n.child[0], bits << 1, static_cast<uint8_t>(length + 1));
    AssignCodes(table, n.child[1], (bits << 1) | 1, static_cast<uint8_t>(length + 1));
}

HuffmanTable BuildTable()
{
    HuffmanTable table;
    using Entry = std::pair<uint64_t, int>; // (weight, node), ties broken by node index
    // std::greater puts the lightest entry on top. Comparing the node index on equal weights makes
    // the order complete, so the same tree comes out on every run.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (int byte = 1; byte < 256; ++byte)
    {
        table.nodes.push_back({});
        table.nodes.back().value = byte;
        queue.push({Weight(byte), static_cast<int>(table.nodes.size() - 1)});
    }
    // Each round joins the two lightest trees under a new node. The 255 leaves need 254 rounds and
    // give 509 nodes, and the last one added is the root; DecodeString relies on finding it at the
    // end of `nodes`.
    while (queue.size() > 1)
    {
        Entry a = queue.top();
        queue.pop();
        Entry b = queue.top();
        queue.pop();
        table.nodes.push_back({});
        table.nodes.back().child[0] = a.second;
        table.nodes.back().child[1] = b.second;
        queue.push({a.first + b.first, static_cast<int>(table.nodes.size() - 1)});
    }
    AssignCodes(table, queue.top().second, 0, 0);
    return table;
}

const HuffmanTable& Table()
{
    // A local static is initialised once, even when several threads make the first call together.
    static const HuffmanTable table = BuildTable();
    return table;
}
} // namespace

void EncodeString(const char* text, uint32_t limit, BitStream& stream)
{
    const HuffmanTable& table = Table();
    // The zero limit is handled first because `limit` - 1 would wrap around. A text of 5000 bytes
    // with a limit of 4096 keeps 4095.
    size_t length = text == nullptr || limit == 0 ? 0 : std::min<size_t>(std::strlen(text), limit - 1);
    uint32_t bitCount = 0;
    // The count precedes the codes, so the lengths are added up in a pass of their own.
    for (size_t i = 0; i < length; ++i)
        bitCount += table.codes[static_cast<uint8_t>(text[i])].length;
    stream.WriteUInt32(bitCount);
    for (size_t i = 0; i < length; ++i)
    {
        const HuffmanCode& code = table.codes[static_cast<uint8_t>(text[i])];
        for (int b = code.length - 1; b >= 0; --b)
            stream.WriteBit((code.bits >> b) & 1);
    }
}

bool DecodeString(char* out, uint32_t limit, BitStream& stream)
{
    if (limit == 0)
        return false;
    out[0] = 0;
    const HuffmanTable& table = Table();
    uint32_t start = stream.GetReadOffset();
    uint32_t bitCount = 0;
    // The count is checked before any code is read, so the ReadBit calls below can't run out of
    // bits. On refusal the read position goes back to the start of the encoding.
    if (!stream.ReadUInt32(bitCount) || bitCount > stream.GetNumberOfUnreadBits())
    {
        stream.SetReadOffset(start);
        return false;
    }
    int root = static_cast<int>(table.nodes.size()) - 1, node = root;
    uint32_t written = 0;
    for (uint32_t i = 0; i < bitCount; ++i)
    {
        bool bit = false;
        stream.ReadBit(bit);
        node = table.nodes[node].child[bit ? 1 : 0];
        if (table.nodes[node].value < 0)
            continue;
        // One byte stays reserved for the terminator. Bytes that don't fit are still decoded and
        // dropped, so the stream ends up after the whole encoding.
        if (written + 1 < limit)
            out[written++] = static_cast<char>(table.nodes[node].value);
        node = root;
    }
    out[written] = 0;
    // After a complete code `node` is back at the root; anywhere else means the count ended inside
    // a code. The bytes decoded so far are then hidden by emptying `out`.
    if (node != root)
    {
        out[0] = 0;
        return false;
    }
    return true;
}
} // namespace NetKit
