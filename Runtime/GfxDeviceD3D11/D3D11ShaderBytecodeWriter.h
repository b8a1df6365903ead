#pragma once
// Writes a vertex or pixel program as a complete DXBC container that the Direct3D 11 runtime
// takes on every feature level: each instruction goes once into a shader model 4.0 program
// ("SHDR") and once, as shader model 2 tokens, into the program 9.x devices run ("Aon9"), beside
// the input and output signatures ("ISGN", "OSGN"). The device builds its fixed-function
// programs with it when it cannot link them.
//
// Registers are named by a letter: 'r' temporary, 'v' input, 'o' output, 'c' constant buffer
// element (buffer slot in the high 16 bits of the index, vector in the low 16), 't' texture,
// 's' sampler; the 9-level side also knows 'x' (rasterizer output) and 'y' (texture-coordinate
// output).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum ShaderProgramType
{
    kShaderProgramPixel = 0,
    kShaderProgramVertex = 1
};

// Shader model 4.0 opcodes the fixed-function programs use.
enum ShaderOpcode4 : uint32_t
{
    kOp4Add = 0,
    kOp4And = 1,
    kOp4Discard = 13,
    kOp4Div = 14,
    kOp4Dp3 = 16,
    kOp4Dp4 = 17,
    kOp4Exp = 25,
    kOp4Ge = 29,
    kOp4Log = 47,
    kOp4Lt = 49,
    kOp4Mad = 50,
    kOp4Min = 51,
    kOp4Max = 52,
    kOp4Mov = 54,
    kOp4Movc = 55,
    kOp4Mul = 56,
    kOp4Ne = 57,
    kOp4Eq = 24,
    kOp4Ret = 62,
    kOp4Rsq = 68,
    kOp4Sample = 69,
    kOp4Rcp = 129
};

// Shader model 2 opcodes of the 9-level program beyond those GetLevel9Opcode answers.
enum ShaderOpcode9 : uint32_t
{
    kOp9Mov = 1,
    kOp9Add = 2,
    kOp9Mad = 4,
    kOp9Mul = 5,
    kOp9Rcp = 6,
    kOp9Min = 10,
    kOp9Max = 11,
    kOp9Slt = 12,
    kOp9Texkill = 65,
    kOp9Cmp = 88,
    kOp9End = 0xFFFF
};

constexpr uint8_t kSwizzleXYZW = 0xE4;
constexpr uint8_t kSwizzleXXXX = 0x00;
constexpr uint8_t kSwizzleYYYY = 0x55;
constexpr uint8_t kSwizzleZZZZ = 0xAA;
constexpr uint8_t kSwizzleWWWW = 0xFF;

class ShaderBytecodeWriter
{
public:
    // Callers use 4, 0 and a ShaderProgramType.
    ShaderBytecodeWriter(int major, int minor, int programType);

    void DeclareInput(const char* semantic, int semanticIndex, int reg, uint8_t mask);
    void DeclareOutput(const char* semantic, int semanticIndex, int reg, uint8_t mask);
    void DeclareConstantBuffer(int slot, int vectorCount);
    // Dimension: 3 2D, 5 3D, 6 cube.
    void DeclareTextureAndSampler(int unit, int dimension);

    void BeginInstruction(uint32_t opcode, bool saturate = false);
    void AddDestination(char letter, int index, uint8_t mask);
    void AddSource(char letter, int index, uint8_t swizzle = kSwizzleXYZW, bool negate = false);
    void AddImmediate(uint32_t value);
    void AddImmediate4(uint32_t x, uint32_t y, uint32_t z, uint32_t w);

    // `temporary` is the register a vertex program computes a saturated result in (its level has
    // no saturate modifier).
    void BeginLevel9Instruction(uint32_t opcode, bool saturate = false, int temporary = 0);
    void AddLevel9Destination(char letter, int index, uint8_t mask);
    void AddLevel9Source(char letter, int index, uint8_t swizzle = kSwizzleXYZW, bool negate = false);
    // The constant register holding these four values, defined on first use (65 up in a vertex
    // program, 10 up in a pixel program).
    int DefineLevel9Constant(uint32_t x, uint32_t y, uint32_t z, uint32_t w);

    // The whole container: ISGN, OSGN, SHDR, Aon9. The writer is spent afterwards.
    std::vector<uint8_t> Finish();

    bool IsVertexProgram() const { return m_ProgramType == kShaderProgramVertex; }
    int GetTemporaryCount() const { return m_TemporaryCount; }

private:
    struct SignatureElement
    {
        std::string semantic;
        int semanticIndex;
        int reg;
        uint8_t mask;
    };
    uint32_t OperandType4(char letter) const;
    uint32_t Level9Register(char letter, int index) const;
    void CompleteVertexSaturation();
    std::vector<uint8_t> SignatureChunk(const std::vector<SignatureElement>& elements, bool outputs) const;

    // Shader model 4.0 side.
    std::vector<uint32_t> m_Instructions;
    std::vector<uint32_t> m_Declarations;
    int m_OpcodePosition = -1;
    int m_TemporaryCount = 0;
    uint32_t m_Opcode = kOp4Mov;
    // 9-level side.
    std::vector<uint32_t> m_Level9Declarations;
    std::vector<uint32_t> m_Level9Constants;
    std::vector<uint32_t> m_Level9Instructions;
    int m_Level9OpcodePosition = -1;
    uint32_t m_Level9Opcode = kOp9Mov;
    bool m_SaturatePending = false;
    char m_SaturateLetter = 'r';
    int m_SaturateIndex = 0;
    int m_SaturateTemporary = 0;
    uint8_t m_SaturateMask = 0xF;
    int m_Level9ConstantCount = 0;
    // Shared: the current destination's mask and its number of set bits.
    uint8_t m_Mask = 0xF;
    int m_MaskBits = 4;

    std::vector<SignatureElement> m_Inputs;
    std::vector<SignatureElement> m_Outputs;
    std::map<int, uint32_t> m_OutputMap; // 4.0 output register -> 9-level register token
    std::map<int, uint32_t> m_InputMap;  // pixel programs: 4.0 input register -> 9-level token
    int m_SamplerCount = 0;
    int m_ProgramType;
    uint32_t m_Version;
};

// The 9-level opcode that mirrors a shader model 4.0 opcode (add, discard, dp3, dp4, exp, ge,
// log, lt, mad, min, max, mov, mul, ret, rsq, sample, rcp); 0xFFFFFFFF for any other.
uint32_t GetLevel9Opcode(uint32_t opcode4);

// A chunk of a DXBC container: its four-character code and its data.
struct DXBCChunk
{
    char code[4];
    std::vector<uint8_t> data;
};
// The container of the chunks in order, checksum included.
std::vector<uint8_t> BuildDXBCContainer(const std::vector<DXBCChunk>& chunks);
// The data of a container's chunk with the code and its size; null when the bytes are no
// container ("DXBC" first), hold no such chunk, or a chunk runs past their end.
const uint8_t* FindDXBCChunk(const uint8_t* container, size_t size, const char code[4], size_t& chunkSize);
// Whether a container is whole: its header, every chunk inside it and its checksum; otherwise
// `error` says what is wrong.
bool CheckDXBCContainer(const uint8_t* container, size_t size, std::string& error);
