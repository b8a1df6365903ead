/*
 * Assembles one shader in two encodings side by side, shader model 4.0 tokens and 9-level
 * (Direct3D 9 style) tokens, and packs both into one DXBC container. Declarations come first
 * because they fill the register maps that 9-level operands go through. Each instruction is then
 * begun, given its destination and then its sources: the destination mask decides how sources are
 * encoded, and the length in the opcode token grows with each operand. Finish completes a pending
 * clamp and writes signatures and programs as four chunks. The free functions build, search and
 * check such containers.
 */
#include "Runtime/GfxDeviceD3D11/D3D11ShaderBytecodeWriter.h"
#include <cstring>
#include "Runtime/GfxDeviceD3D11/D3D11Bytecode.h"

namespace
{
// Shader model 4.0 operand token fields.
constexpr uint32_t kFourComponents = 2;
constexpr uint32_t kSelectMask = 0u << 2;
constexpr uint32_t kSelectSwizzle = 1u << 2;
constexpr uint32_t kSelectOne = 2u << 2;
constexpr uint32_t kIndex1D = 1u << 20;
constexpr uint32_t kIndex2D = 2u << 20;
constexpr uint32_t kNegateModifierToken = 0x41;
constexpr uint32_t kExtendedOperand = 0x80000000u;
constexpr uint32_t kSaturateBit = 1u << 13;
constexpr uint32_t kDiscardNonZeroBit = 1u << 18;

// 9-level register types: D3D9 splits the type between bits 28-30 and 11-12.
constexpr uint32_t Level9Type(uint32_t type) { return ((type & 7u) << 28) | ((type & 0x18u) << 8); }
// Types above 7 spill into bits 11-12: the sampler type 10 is 2 in the high field plus 8 in the
// low one, giving 0x20000800.
constexpr uint32_t kLevel9Temp = 0, kLevel9Input = 1, kLevel9Const = 2, kLevel9Texture = 3, kLevel9RastOut = 4,
                   kLevel9AttrOut = 5, kLevel9TexCrdOut = 6, kLevel9ColorOut = 8, kLevel9Sampler = 10;

int BitCount(uint32_t mask)
{
    int count = 0;
    // Each step clears the lowest set bit, so the loop runs once per set bit: 0b1011 takes three.
    for (; mask != 0; mask &= mask - 1)
        ++count;
    return count;
}

int FirstBit(uint32_t mask)
{
    // An empty mask also gives 0, the same answer as a mask with x set.
    for (int i = 0; i < 4; ++i)
        if (mask & (1u << i))
            return i;
    return 0;
}

void AppendWord(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Bytes are written lowest first by shifting, so the output does not depend on the host's byte
    // order.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(uint8_t(value >> (8 * i)));
}

void AppendWords(std::vector<uint8_t>& bytes, const std::vector<uint32_t>& words)
{
    for (uint32_t word : words)
        AppendWord(bytes, word);
}

void PutWord(uint8_t* p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(value >> (8 * i));
}

uint32_t GetWord(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The 9-level register type of an output name (the writer's output name table).
struct SemanticValue
{
    const char* name;
    uint32_t value;
};
const SemanticValue kOutputTypes[] = {
    {"POSITION", kLevel9RastOut},   {"SV_POSITION", kLevel9RastOut}, {"FOG", kLevel9RastOut},
    {"TEXCOORD", kLevel9TexCrdOut}, {"COLOR", kLevel9AttrOut},       {"SV_Target", kLevel9ColorOut},
};

int LookupSemanticValue(const char* name)
{
    for (const SemanticValue& entry : kOutputTypes)
        if (strcmp(entry.name, name) == 0)
            return int(entry.value);
    return -1;
}
}

// The version word holds the minor version in bits 0-3, the major in bits 4-7 and the program type
// from bit 16: version 4.0 with type 1 gives 0x00010040.
ShaderBytecodeWriter::ShaderBytecodeWriter(int major, int minor, int programType)
    : m_ProgramType(programType),
      m_Version(uint32_t(minor & 15) | (uint32_t(major & 15) << 4) | (uint32_t(programType) << 16))
{
}

void ShaderBytecodeWriter::DeclareInput(const char* semantic, int semanticIndex, int reg, uint8_t mask)
{
    // The 9-level register follows declaration order, not `reg`. A vertex output and the pixel
    // input it feeds meet in the same texture-coordinate register, so both programs must declare
    // them at the same position.
    const int k = int(m_Inputs.size()); // its position among the declared inputs
    m_Inputs.push_back({semantic, semanticIndex, reg, mask});
    if (IsVertexProgram())
    {
        // Every vertex input is read from an input register with texture-coordinate usage k.
        m_Level9Declarations.insert(
            m_Level9Declarations.end(),
            {0x0200001Fu, 0x80000005u | (uint32_t(k) << 16),
             0x80000000u | (uint32_t(mask) << 16) | Level9Type(kLevel9Input) | (uint32_t(reg) & 0x7FFu)});
        return;
    }
    // Every pixel input comes through texture-coordinate register k.
    const uint32_t token = Level9Type(kLevel9Texture) | (uint32_t(k) & 0x7FFu);
    m_Level9Declarations.insert(m_Level9Declarations.end(),
                                {0x0200001Fu, 0x80000000u, 0x80000000u | (uint32_t(mask) << 16) | token});
    // Level9Register looks pixel inputs up here by their shader model 4.0 register number.
    m_InputMap[reg] = token;
}

void ShaderBytecodeWriter::DeclareOutput(const char* semantic, int semanticIndex, int reg, uint8_t mask)
{
    // Position outputs count too: with SV_POSITION declared first, the next vertex output gets
    // texture-coordinate register 1.
    const int k = int(m_Outputs.size()); // its position among the declared outputs
    m_Outputs.push_back({semantic, semanticIndex, reg, mask});
    uint32_t token;
    if (IsVertexProgram() && strstr(semantic, "POSITION") == nullptr)
        token = Level9Type(kLevel9TexCrdOut) | (uint32_t(k) & 0x7FFu);
    else
    {
        // Vertex positions and all pixel outputs take their type from the name table and their
        // register number from the semantic index, so SV_Target 1 becomes colour output 1. A name
        // outside the table falls back to a temporary register.
        const int type = LookupSemanticValue(semantic);
        token = Level9Type(uint32_t(type < 0 ? kLevel9Temp : type)) | (uint32_t(semanticIndex) & 0x7FFu);
    }
    m_OutputMap[reg] = token;
}

void ShaderBytecodeWriter::DeclareConstantBuffer(int slot, int vectorCount)
{
    // The size is counted in four-component vectors, not bytes: an 880-byte buffer has 55.
    m_Declarations.insert(m_Declarations.end(), {0x04000059u, 0x00208002u, uint32_t(slot), uint32_t(vectorCount)});
}

void ShaderBytecodeWriter::DeclareTextureAndSampler(int unit, int dimension)
{
    // The 4.0 program declares sampler and texture separately, while the 9-level one has a single
    // sampler register for both. Finish maps units 0 to the sampler count minus 1, so units must
    // be declared from 0 without gaps.
    m_Declarations.insert(m_Declarations.end(), {0x0300005Au, 0x00106000u, uint32_t(unit)});
    m_Declarations.insert(m_Declarations.end(), {0x04000058u | ((uint32_t(dimension) & 31u) << 11), 0x00107000u,
                                                 uint32_t(unit), 0x00005555u});
    const uint32_t samplerType = dimension == 3   ? 0x90000000u
                                 : dimension == 6 ? 0x98000000u
                                 : dimension == 5 ? 0xA0000000u
                                                  : 0x80000000u;
    m_Level9Declarations.insert(m_Level9Declarations.end(),
                                {0x0200001Fu, samplerType, 0xA00F0800u | (uint32_t(unit) & 0x7FFu)});
    ++m_SamplerCount;
}

void ShaderBytecodeWriter::BeginInstruction(uint32_t opcode, bool saturate)
{
    m_Opcode = opcode;
    // Remembered so that each added operand can raise the length stored in this token, which
    // starts at 1 for the token itself.
    m_OpcodePosition = int(m_Instructions.size());
    m_Instructions.push_back(opcode | (1u << 24) | (saturate ? kSaturateBit : 0u) |
                             (opcode == kOp4Discard ? kDiscardNonZeroBit : 0u));
}

uint32_t ShaderBytecodeWriter::OperandType4(char letter) const
{
    switch (letter)
    {
        case 'c': return 8;
        case 'o': return 2;
        case 's': return 6;
        case 't': return 7;
        case 'v': return 1;
        default: return 0;
    }
}

namespace
{
void AddLength(std::vector<uint32_t>& tokens, int position, uint32_t words)
{
    // A negative position means no instruction has been begun, so there is no length to raise.
    if (position < 0)
        return;
    // The length sits in bits 24-30. A move from a constant to a temporary ends at 6: 1 for the
    // opcode, 2 for the destination and 3 for the source.
    const uint32_t length = ((tokens[size_t(position)] >> 24) & 0x7Fu) + words;
    tokens[size_t(position)] = (tokens[size_t(position)] & ~(0x7Fu << 24)) | ((length & 0x7Fu) << 24);
}

// A 9-level instruction counts its operand tokens in bits 24-27.
void AddLength9(std::vector<uint32_t>& tokens, int position)
{
    if (position < 0)
        return;
    // Unlike the 4.0 length, this one leaves out the opcode token, so a move with one destination
    // and one source ends at 2.
    const uint32_t length = ((tokens[size_t(position)] >> 24) & 15u) + 1;
    tokens[size_t(position)] = (tokens[size_t(position)] & ~(15u << 24)) | ((length & 15u) << 24);
}
}

void ShaderBytecodeWriter::AddDestination(char letter, int index, uint8_t mask)
{
    // Kept for the sources that follow: AddSource picks its component form by the number of bits
    // written here.
    m_Mask = mask;
    m_MaskBits = BitCount(mask);
    const uint32_t type = OperandType4(letter);
    AddLength(m_Instructions, m_OpcodePosition, 2);
    uint32_t token = (type << 12) | kIndex1D;
    if (letter != 's')
    {
        token |= kFourComponents;
        // The value a discard tests is passed as its destination. With a single bit it has to name
        // one component rather than a write mask: mask 4 selects component 2.
        if (m_Opcode == kOp4Discard && m_MaskBits == 1)
            token |= kSelectOne | (uint32_t(FirstBit(mask)) << 4);
        else
            token |= kSelectMask | (uint32_t(mask & 15u) << 4);
    }
    m_Instructions.push_back(token);
    m_Instructions.push_back(uint32_t(index));
    // Tracks the highest temporary used plus one, which Finish declares. Reads in AddSource count
    // as well as writes.
    if (type == 0 && index + 1 > m_TemporaryCount)
        m_TemporaryCount = index + 1;
}

void ShaderBytecodeWriter::AddSource(char letter, int index, uint8_t swizzle, bool negate)
{
    if (m_Opcode == kOp4Dp3 && swizzle == kSwizzleXYZW)
        swizzle = 0x24; // xyzx: the fourth component takes no part
    const uint32_t type = OperandType4(letter);
    uint32_t token = (type << 12);
    if (letter != 's')
    {
        token |= kFourComponents;
        // When the destination has one component, a replicated swizzle is written as a single
        // selected component. Its four 2-bit fields are equal, so the low two bits name it: yyyy
        // gives 1. Other cases keep the full swizzle.
        const bool replicating =
            swizzle == kSwizzleXXXX || swizzle == kSwizzleYYYY || swizzle == kSwizzleZZZZ || swizzle == kSwizzleWWWW;
        if (m_MaskBits == 1 && replicating)
            token |= kSelectOne | (uint32_t(swizzle & 3u) << 4);
        else
            token |= kSelectSwizzle | (uint32_t(swizzle) << 4);
    }
    const bool constant = letter == 'c';
    token |= constant ? kIndex2D : kIndex1D;
    // A constant needs one word more than other registers, for buffer slot and vector index, and
    // negation adds a modifier word. The modifier must directly follow the operand token, before
    // the indices.
    AddLength(m_Instructions, m_OpcodePosition, 2u + (constant ? 1u : 0u) + (negate ? 1u : 0u));
    m_Instructions.push_back(token | (negate ? kExtendedOperand : 0u));
    if (negate)
        m_Instructions.push_back(kNegateModifierToken);
    if (constant)
    {
        // `index` packs the buffer slot in its high 16 bits and the vector in its low 16:
        // 0x00010003 is vector 3 of buffer 1.
        m_Instructions.push_back(uint32_t(index) >> 16);
        m_Instructions.push_back(uint32_t(index) & 0xFFFFu);
    }
    else
        m_Instructions.push_back(uint32_t(index));
    if (type == 0 && index + 1 > m_TemporaryCount)
        m_TemporaryCount = index + 1;
}

void ShaderBytecodeWriter::AddImmediate(uint32_t value)
{
    // One operand token plus one value. Values are passed as raw bits, so a float has to be given
    // as its bit pattern.
    AddLength(m_Instructions, m_OpcodePosition, 2);
    m_Instructions.insert(m_Instructions.end(), {0x00004001u, value});
}

void ShaderBytecodeWriter::AddImmediate4(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    // One operand token plus four values.
    AddLength(m_Instructions, m_OpcodePosition, 5);
    m_Instructions.insert(m_Instructions.end(), {0x00004002u, x, y, z, w});
}

void ShaderBytecodeWriter::CompleteVertexSaturation()
{
    if (!m_SaturatePending || !IsVertexProgram())
        return;
    // The flag must be cleared before the instructions below, since BeginLevel9Instruction calls
    // this method again. The fields are copied to locals because that call also overwrites the
    // saved temporary.
    m_SaturatePending = false;
    const uint8_t mask = m_SaturateMask;
    const int temporary = m_SaturateTemporary;
    const char letter = m_SaturateLetter;
    const int index = m_SaturateIndex;
    const int constant = DefineLevel9Constant(0, 0x3F800000u, 0, 0); // (0, 1, 0, 0)
    // A single written component is read back replicated from its own place; wider masks read each
    // component in place.
    const uint8_t swizzle = mask == 1   ? kSwizzleXXXX
                            : mask == 2 ? kSwizzleYYYY
                            : mask == 4 ? kSwizzleZZZZ
                            : mask == 8 ? kSwizzleWWWW
                                        : kSwizzleXYZW;
    BeginLevel9Instruction(kOp9Max);
    AddLevel9Destination('r', temporary, mask);
    AddLevel9Source('r', temporary, swizzle);
    AddLevel9Source('c', constant, kSwizzleXXXX);
    BeginLevel9Instruction(kOp9Min);
    AddLevel9Destination(letter, index, mask);
    AddLevel9Source('r', temporary, swizzle);
    AddLevel9Source('c', constant, kSwizzleYYYY);
}

void ShaderBytecodeWriter::BeginLevel9Instruction(uint32_t opcode, bool saturate, int temporary)
{
    // The previous instruction's clamp has to be emitted before this opcode, while its saved
    // destination is still intact.
    CompleteVertexSaturation();
    m_Level9Opcode = opcode;
    m_Level9OpcodePosition = int(m_Level9Instructions.size());
    m_Level9Instructions.push_back(opcode & 0xFFFFu);
    m_SaturatePending = saturate;
    // In a vertex program this register holds the unclamped result, so a saturating caller must
    // pass one whose value is no longer needed.
    m_SaturateTemporary = temporary;
}

uint32_t ShaderBytecodeWriter::Level9Register(char letter, int index) const
{
    // Declared outputs and pixel inputs use the register their declaration chose. Anything not
    // found there falls through to the type for its letter, with the index unchanged.
    if (letter == 'o')
    {
        auto found = m_OutputMap.find(index);
        if (found != m_OutputMap.end())
            return found->second;
    }
    if (letter == 'v' && !IsVertexProgram())
    {
        auto found = m_InputMap.find(index);
        if (found != m_InputMap.end())
            return found->second;
    }
    uint32_t type;
    switch (letter)
    {
        case 'c': type = kLevel9Const; break;
        case 'o':
        case 'x': type = kLevel9RastOut; break;
        case 't': type = kLevel9Sampler; break;
        case 'v': type = kLevel9Input; break;
        case 'y': type = kLevel9TexCrdOut; break;
        default: type = kLevel9Temp; break;
    }
    return Level9Type(type) | (uint32_t(index) & 0x7FFu);
}

void ShaderBytecodeWriter::AddLevel9Destination(char letter, int index, uint8_t mask)
{
    m_Mask = mask;
    m_MaskBits = BitCount(mask);
    // A saturating vertex instruction is redirected to the temporary, and its real destination is
    // saved for CompleteVertexSaturation. Pixel programs write the real destination directly.
    if (m_SaturatePending)
    {
        m_SaturateLetter = letter;
        m_SaturateIndex = index;
        m_SaturateMask = mask;
        if (IsVertexProgram())
        {
            letter = 'r';
            index = m_SaturateTemporary;
        }
    }
    if (!IsVertexProgram() && letter == 's')
        return;
    uint32_t token = Level9Register(letter, index);
    // Pixel programs clamp through a bit in the destination token itself, so nothing is left
    // pending afterwards.
    if (!IsVertexProgram() && m_SaturatePending)
    {
        token |= 1u << 20;
        m_SaturatePending = false;
    }
    m_Level9Instructions.push_back(0x80000000u | (uint32_t(mask & 15u) << 16) | token);
    AddLength9(m_Level9Instructions, m_Level9OpcodePosition);
}

void ShaderBytecodeWriter::AddLevel9Source(char letter, int index, uint8_t swizzle, bool negate)
{
    uint32_t token;
    // Samplers always get the identity swizzle; the swizzle and negate arguments are ignored for
    // them.
    if (letter == 't')
        token = Level9Register('t', index) | (uint32_t(kSwizzleXYZW) << 16);
    else
        token = Level9Register(letter, index) | (uint32_t(swizzle) << 16) | (negate ? 1u << 24 : 0u);
    m_Level9Instructions.push_back(0x80000000u | token);
    AddLength9(m_Level9Instructions, m_Level9OpcodePosition);
}

int ShaderBytecodeWriter::DefineLevel9Constant(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    // Each definition takes six words: opcode, register and four values. Equal constants share a
    // register. The comparison is on bits, so 0.0 and -0.0 stay separate.
    for (size_t i = 0; i + 6 <= m_Level9Constants.size(); i += 6)
        if (m_Level9Constants[i + 2] == x && m_Level9Constants[i + 3] == y && m_Level9Constants[i + 4] == z &&
            m_Level9Constants[i + 5] == w)
            return int(m_Level9Constants[i + 1] & 0x7FFu);
    // Defined constants are numbered from c65 in vertex programs and c10 in pixel programs, so
    // other 9-level constants have to stay below those registers.
    const int reg = (IsVertexProgram() ? 65 : 10) + m_Level9ConstantCount++;
    m_Level9Constants.insert(m_Level9Constants.end(), {0x05000051u, 0xA00F0000u | uint32_t(reg), x, y, z, w});
    return reg;
}

std::vector<uint8_t> ShaderBytecodeWriter::SignatureChunk(const std::vector<SignatureElement>& elements,
                                                          bool outputs) const
{
    size_t total = 8 + 24 * elements.size();
    for (const SignatureElement& element : elements)
        total += element.semantic.size() + 1;
    // Rounded up to a multiple of 4. One element named COLOR needs 8 + 24 + 6 = 38 bytes and gets
    // 40, the last two keeping the 0xAB fill.
    total = (total + 3) & ~size_t(3);
    std::vector<uint8_t> data(total, 0xAB);
    PutWord(&data[0], uint32_t(elements.size()));
    PutWord(&data[4], 8);
    size_t nameOffset = 8 + 24 * elements.size();
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const SignatureElement& element = elements[i];
        uint8_t* entry = &data[8 + 24 * i];
        // Name offsets count from the start of the chunk's data, and the names follow the element
        // table in the same order.
        PutWord(entry, uint32_t(nameOffset));
        PutWord(entry + 4, uint32_t(element.semanticIndex));
        PutWord(entry + 8, element.semantic == "SV_POSITION" ? 1u : 0u);
        PutWord(entry + 12, 3); // 32-bit float
        PutWord(entry + 16, uint32_t(element.reg));
        entry[20] = element.mask;
        // Outputs record the components that are not written, inputs the ones that are read: an
        // output with mask 7 stores 8.
        entry[21] = outputs ? uint8_t(~element.mask & 15u) : element.mask;
        entry[22] = entry[23] = 0;
        memcpy(&data[nameOffset], element.semantic.c_str(), element.semantic.size() + 1);
        nameOffset += element.semantic.size() + 1;
    }
    return data;
}

// Call this once, after the last instruction. It appends to the stored declarations, so a second
// call would declare every input and output again.
std::vector<uint8_t> ShaderBytecodeWriter::Finish()
{
    std::vector<DXBCChunk> chunks(4);
    memcpy(chunks[0].code, "ISGN", 4);
    chunks[0].data = SignatureChunk(m_Inputs, false);
    memcpy(chunks[1].code, "OSGN", 4);
    chunks[1].data = SignatureChunk(m_Outputs, true);

    // Signature declarations, then the temporaries.
    auto declare = [this](const SignatureElement& element, bool output) {
        const bool position = element.semantic == "SV_POSITION";
        uint32_t opcode = output ? (position ? 103u : 101u) : (IsVertexProgram() ? 95u : 98u | (2u << 11));
        // The length is 3 words, or 4 for a position, which carries an extra word after its
        // register.
        m_Declarations.push_back(opcode | ((position ? 4u : 3u) << 24));
        m_Declarations.push_back(kFourComponents | kSelectMask | (uint32_t(element.mask) << 4) |
                                 ((output ? 2u : 1u) << 12) | kIndex1D);
        m_Declarations.push_back(uint32_t(element.reg));
        if (position)
            m_Declarations.push_back(1); // position
    };
    for (const SignatureElement& element : m_Inputs)
        declare(element, false);
    for (const SignatureElement& element : m_Outputs)
        declare(element, true);
    // This can only be written now, because the count is known once every operand has been added.
    // A program without temporaries gets no such declaration.
    if (m_TemporaryCount > 0)
        m_Declarations.insert(m_Declarations.end(), {0x02000068u, uint32_t(m_TemporaryCount)});
    memcpy(chunks[2].code, "SHDR", 4);
    AppendWord(chunks[2].data, m_Version);
    // The length is in words and includes the version word and the length word itself.
    AppendWord(chunks[2].data, uint32_t(m_Declarations.size() + m_Instructions.size() + 2));
    AppendWords(chunks[2].data, m_Declarations);
    AppendWords(chunks[2].data, m_Instructions);

    // If the last instruction saturates, its clamp is still waiting. It adds two instructions and
    // perhaps a constant, so it has to come before the sizes are measured.
    CompleteVertexSaturation();
    const uint32_t n = uint32_t(m_SamplerCount);
    const bool pixel = !IsVertexProgram();
    const uint32_t p = pixel ? 4 : 0;
    // The extra word is the version token. No end token is added here, so the caller must have
    // emitted one, the 0xFFFF that GetLevel9Opcode gives for a return.
    const uint32_t programSize =
        4 * uint32_t(m_Level9Constants.size() + m_Level9Declarations.size() + m_Level9Instructions.size() + 1);
    // Offsets count from the first header word. A pixel program with two samplers starts at 4 * 2
    // + 48 + 4 = 60 bytes, or 15 words; 13 are built and the loop below adds two zeros. A vertex
    // header already has the right length.
    std::vector<uint32_t> header = {pixel ? 0xFFFF0200u : 0xFFFE0200u,
                                    programSize,
                                    4 * n + 48 + p,
                                    ((4 * n + 36) << 16) | 1u,
                                    (4 * n + 48 + p) << 16,
                                    (4 * n + 48 + p) << 16,
                                    n | 0x00240000u,
                                    ((4 * n + 48) << 16) | (pixel ? 0u : 1u)};
    for (uint32_t i = 0; i < n; ++i)
        header.push_back(i | (i << 8) | (i << 16));
    header.insert(header.end(), {0u, pixel ? 10u : 63u, 0u});
    if (!pixel)
        header.push_back(0x00400000u);
    // The program starts where the third word says (12 bytes into the chunk plus that offset).
    while (4 * header.size() < 4 * n + 48 + p)
        header.push_back(0);
    memcpy(chunks[3].code, "Aon9", 4);
    // Counts its own word, the header and the program, so it equals the finished size of this
    // chunk's data.
    const uint32_t chunkSize = uint32_t(4 * (1 + header.size()) + programSize);
    AppendWord(chunks[3].data, chunkSize);
    AppendWords(chunks[3].data, header);
    AppendWord(chunks[3].data, pixel ? 0xFFFF0201u : 0xFFFE0201u);
    AppendWords(chunks[3].data, m_Level9Constants);
    AppendWords(chunks[3].data, m_Level9Declarations);
    AppendWords(chunks[3].data, m_Level9Instructions);
    return BuildDXBCContainer(chunks);
}

uint32_t GetLevel9Opcode(uint32_t opcode4)
{
    // An opcode without an entry gives 0xFFFFFFFF, which callers must test for:
    // BeginLevel9Instruction keeps only the low 16 bits, and those would read as the end token.
    switch (opcode4)
    {
        case kOp4Add: return 2;
        case kOp4Discard: return 65;
        case kOp4Dp3: return 8;
        case kOp4Dp4: return 9;
        case kOp4Exp: return 14;
        case kOp4Ge: return 13;
        case kOp4Log: return 15;
        case kOp4Lt: return 12;
        case kOp4Mad: return 4;
        case kOp4Min: return 10;
        case kOp4Max: return 11;
        case kOp4Mov: return 1;
        case kOp4Mul: return 5;
        case kOp4Ret: return 0xFFFF;
        case kOp4Rsq: return 7;
        case kOp4Sample: return 66;
        case kOp4Rcp: return 6;
        default: return 0xFFFFFFFFu;
    }
}

std::vector<uint8_t> BuildDXBCContainer(const std::vector<DXBCChunk>& chunks)
{
    // A 32-byte header and one offset per chunk come first, then each chunk with 8 bytes for its
    // code and size. With four chunks the first starts at byte 48.
    size_t total = 32 + 4 * chunks.size();
    for (const DXBCChunk& chunk : chunks)
        total += chunk.data.size() + 8;
    std::vector<uint8_t> bytes(total, 0);
    memcpy(bytes.data(), "DXBC", 4);
    PutWord(&bytes[20], 1);
    PutWord(&bytes[24], uint32_t(total));
    PutWord(&bytes[28], uint32_t(chunks.size()));
    size_t offset = 32 + 4 * chunks.size();
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        const DXBCChunk& chunk = chunks[i];
        PutWord(&bytes[32 + 4 * i], uint32_t(offset));
        memcpy(&bytes[offset], chunk.code, 4);
        PutWord(&bytes[offset + 4], uint32_t(chunk.data.size()));
        // An empty chunk has no data to copy, and if it is the last one, the address after its
        // header would lie past the end of the buffer.
        if (!chunk.data.empty())
            memcpy(&bytes[offset + 8], chunk.data.data(), chunk.data.size());
        offset += chunk.data.size() + 8;
    }
    // This must come last: the checksum covers everything from byte 20 on, including the sizes and
    // offsets, and is stored in the 16 bytes before that.
    ComputeDXBCChecksum(bytes.data() + 20, bytes.size() - 20, bytes.data() + 4);
    return bytes;
}

namespace
{
// Walks the chunk table; false (with the reason) when the header or a chunk is out of bounds.
template<class Visit> bool WalkDXBCChunks(const uint8_t* container, size_t size, std::string& error, Visit visit)
{
    if (container == nullptr || size < 32 || memcmp(container, "DXBC", 4) != 0)
    {
        error = "not a DXBC container";
        return false;
    }
    if (GetWord(container + 24) != size)
    {
        error = "size field " + std::to_string(GetWord(container + 24)) + " differs from " + std::to_string(size) +
                " bytes";
        return false;
    }
    const uint32_t count = GetWord(container + 28);
    // Dividing the space left avoids the overflow that multiplying a huge count by 4 could cause.
    if (count > (size - 32) / 4)
    {
        error = "chunk table runs past the end";
        return false;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t offset = GetWord(container + 32 + 4 * i);
        // The order of the tests keeps the subtractions from wrapping. In a 100-byte container, a
        // chunk at offset 60 can hold at most 32 bytes of data.
        if (offset > size || size - offset < 8 || GetWord(container + offset + 4) > size - offset - 8)
        {
            error = "chunk " + std::to_string(i) + " runs past the end";
            return false;
        }
        // The visitor stops the walk by returning true, and chunks after that point are not
        // checked.
        if (visit(container + offset))
            return true;
    }
    return true;
}
}

// Gives the data of the first matching chunk as a pointer into the container, valid only as long
// as the container is. The checksum is not compared. When nothing is found or the walk fails, the
// result is null and `chunkSize` keeps its old value.
const uint8_t* FindDXBCChunk(const uint8_t* container, size_t size, const char code[4], size_t& chunkSize)
{
    const uint8_t* found = nullptr;
    std::string error;
    const bool whole = WalkDXBCChunks(container, size, error, [&](const uint8_t* chunk) {
        if (memcmp(chunk, code, 4) != 0)
            return false;
        found = chunk + 8;
        chunkSize = GetWord(chunk + 4);
        return true;
    });
    return whole ? found : nullptr;
}

bool CheckDXBCContainer(const uint8_t* container, size_t size, std::string& error)
{
    // This visitor never stops the walk, so every chunk's bounds are checked. Success also means
    // `size` is at least 32, so `size - 20` below cannot wrap.
    if (!WalkDXBCChunks(container, size, error, [](const uint8_t*) { return false; }))
        return false;
    uint8_t checksum[16];
    ComputeDXBCChecksum(container + 20, size - 20, checksum);
    if (memcmp(checksum, container + 4, 16) != 0)
    {
        error = "checksum mismatch";
        return false;
    }
    return true;
}
