// Content streams for the game builder, the tests and the fuzz seeds.
#include "Tools/ContentStreamWriter/ContentStreamWriter.h"

#include <lzma.h>

namespace ContentStreamWriter
{
namespace
{
void PutU32(Bytes& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

void PutText(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}
} // namespace

// The uncompressed data: the directory, then each file's bytes in order.
Bytes MakeUncompressedData(const std::vector<StreamFile>& files)
{
    size_t directorySize = 4;
    for (const StreamFile& file : files)
        directorySize += file.name.size() + 1 + 8;
    Bytes data;
    PutU32(data, uint32_t(files.size()));
    uint32_t offset = uint32_t(directorySize);
    for (const StreamFile& file : files)
    {
        PutText(data, file.name);
        PutU32(data, offset);
        PutU32(data, uint32_t(file.contents.size()));
        offset += uint32_t(file.contents.size());
    }
    for (const StreamFile& file : files)
        data.insert(data.end(), file.contents.begin(), file.contents.end());
    return data;
}

// The classic ".lzma" layout from xz's liblzma, an encoder independent of the player's decoder;
// its "size unknown" field is replaced by the real size, as a stream writer records it.
Bytes CompressLzma(const Bytes& data)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        return {};
    Bytes output(data.size() + data.size() / 2 + 1024);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = output.data();
    stream.avail_out = output.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    output.resize(output.size() - stream.avail_out);
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        return {};
    for (int index = 0; index < 8; ++index)
        output[5 + size_t(index)] = uint8_t(uint64_t(data.size()) >> (8 * index));
    return output;
}

Bytes MakeHeader(const HeaderFields& fields, uint32_t payloadSize)
{
    Bytes header;
    PutText(header, fields.signature);
    PutU32(header, fields.version);
    PutText(header, "5.x.x");
    PutText(header, "5.0.0f4");
    PutU32(header, 0);
    const size_t headerSizeAt = header.size();
    PutU32(header, 0);
    PutU32(header, fields.levelsNeeded);
    PutU32(header, uint32_t(fields.levels.size()));
    for (const auto& level : fields.levels)
    {
        PutU32(header, level.first);
        PutU32(header, level.second);
    }
    const size_t completeSizeAt = header.size();
    if (fields.version >= 2)
        PutU32(header, 0);
    if (fields.version >= 3)
        PutU32(header, 0xABCDEF01u);
    header.resize(header.size() + fields.padding, 0xEE);
    const uint32_t headerSize = uint32_t(header.size());
    for (int index = 0; index < 4; ++index)
        header[headerSizeAt + size_t(index)] = uint8_t(headerSize >> (24 - 8 * index));
    if (fields.version >= 2)
    {
        const uint32_t complete = headerSize + payloadSize;
        for (int index = 0; index < 4; ++index)
            header[completeSizeAt + size_t(index)] = uint8_t(complete >> (24 - 8 * index));
    }
    return header;
}

// A whole stream with one level covering the payload.
Bytes MakeStream(const std::vector<StreamFile>& files, bool compressed, HeaderFields fields)
{
    const Bytes data = MakeUncompressedData(files);
    const Bytes payload = compressed ? CompressLzma(data) : data;
    fields.signature = compressed ? "KavriWeb" : "KavriRaw";
    if (fields.levels.empty())
        fields.levels = {{uint32_t(payload.size()), uint32_t(data.size())}};
    Bytes stream = MakeHeader(fields, uint32_t(payload.size()));
    stream.insert(stream.end(), payload.begin(), payload.end());
    return stream;
}

Bytes MakeStreamReadyAfterFirstFile(const std::vector<StreamFile>& files)
{
    const Bytes data = MakeUncompressedData(files);
    const uint32_t total = uint32_t(data.size());
    // The files follow the directory in order: the first ends where the others' bytes begin.
    uint32_t firstEnd = total;
    for (size_t i = 1; i < files.size(); ++i)
        firstEnd -= uint32_t(files[i].contents.size());
    HeaderFields fields;
    fields.levels = {{firstEnd, firstEnd}, {total, total}};
    return MakeStream(files, false, fields);
}
} // namespace ContentStreamWriter
