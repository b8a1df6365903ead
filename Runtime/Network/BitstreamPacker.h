#pragma once
// BitstreamPacker: the one routine every synchronised value passes through (view state, remote
// procedure call parameters, instantiation messages, script serialization). A packer has a
// direction and, optionally, a delta context: the image of the previous state, against which
// each value is compared, and a byte array where the image of the new state is built.
//
// With delta, every value but a bool is preceded by a change bit; an unchanged value is not
// sent and the previous one is carried into the new image. A bool is always its one bit. The
// image holds each value in its in-memory little-endian form (a string as a 32-bit length and
// its bytes); it never travels. Reading past the previous image yields zeros.
//
// A packer lives for one message and owns nothing. An exhausted stream never faults: the value
// keeps its content and NoError() turns false (string reads never touch it).
#include <cstdint>
#include <string>
#include <vector>

namespace NetKit
{
class BitStream;
}
class Vector3f;
class Quaternionf;
struct NetworkViewID;

class BitstreamPacker
{
public:
    // The limit of strings through the compressor.
    static const uint32_t kStringLimit = 4096;

    BitstreamPacker(NetKit::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previous,
                    int previousSize, bool reading);
    BitstreamPacker(NetKit::BitStream& stream, bool reading);

    void Serialize(bool& value);
    void Serialize(char& value);
    void Serialize(short& value);
    void Serialize(int& value);
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    void Serialize(std::string& value);
    // A byte run (only packers without a previous state carry them).
    void Serialize(uint8_t* bytes, uint32_t length);

    bool IsReading() const { return m_IsReading; }
    bool IsWriting() const { return !m_IsReading; }
    bool HasWritten() const { return m_Written; }
    bool NoError() const { return m_NoError; }

private:
    bool IsDelta() const { return m_NewState != nullptr; }
    // Previous image bytes at the read position (zeros past the end); advances.
    void ReadPrevious(void* out, int size);
    void AppendNew(const void* bytes, int size);
    template<class T>
    void SerializeDelta(T& value, bool (*changed)(const T&, const T&, float), float maxDelta,
                        void (*write)(NetKit::BitStream&, const T&), bool (*read)(NetKit::BitStream&, T&));

    NetKit::BitStream* m_BitStream;
    int m_ReadPosition = 0;
    const uint8_t* m_PreviousData = nullptr;
    int m_PreviousSize = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    int m_WritePosition = 0;
    bool m_Written = false;
    bool m_IsReading = false;
    bool m_NoError = true;
};
