/*
 * Writes shader bytecode that does the work of the fixed-function pipeline, driven by a key of
 * lighting, texture-stage, alpha-test and fog settings. The channel update completes the key, the
 * comparison orders keys, and two generators turn a key into a vertex and a pixel program. Both
 * emit through a helper that feeds a 4.0 program and a 9-level one in the same writer. Vertex
 * outputs must be numbered in the order of the pixel inputs. Constants are addressed by register
 * in instructions and by byte offset in bindings, 16 bytes to a register.
 */
#include "Runtime/GfxDeviceD3D11/D3D11FixedFunction.h"
#include <cstring>
#include <initializer_list>
#include <tuple>
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDeviceD3D11/D3D11ShaderBytecodeWriter.h"
#include "Runtime/Shaders/TexEnv.h"

bool LessFixedFunctionKey(const FixedFunctionKey& a, const FixedFunctionKey& b)
{
    // The plain fields are compared first, stageCount among them, so the loop below covers the
    // same stages in both keys. Combiners past that count are ignored, and keys that differ only
    // there count as equal.
    const auto head = [](const FixedFunctionKey& k) {
        return std::make_tuple(k.lighting, k.specular, k.lightCount, k.stageCount, k.texCoordSources, k.cubeMask,
                               k.volumeMask, k.alphaTest);
    };
    if (head(a) != head(b))
        return head(a) < head(b);
    for (int i = 0; i < a.stageCount && i < 4; ++i)
    {
        if (a.colorCombiners[i] != b.colorCombiners[i])
            return a.colorCombiners[i] < b.colorCombiners[i];
        if (a.alphaCombiners[i] != b.alphaCombiners[i])
            return a.alphaCombiners[i] < b.alphaCombiners[i];
    }
    return std::make_tuple(a.uniformColor, a.colorMaterial, a.fogMode) <
           std::make_tuple(b.uniformColor, b.colorMaterial, b.fogMode);
}

void UpdateFixedFunctionKeyFromChannels(FixedFunctionKey& key, const ChannelAssigns& channels, int maxTexCoords)
{
    constexpr int kColorSlot = 1, kTexCoordSlot0 = 4;
    for (int i = 0; i < maxTexCoords && i < 8 && kTexCoordSlot0 + i < ChannelAssigns::kInputSlotCount; ++i)
    {
        // Each unit owns four bits, of which three are replaced here. For unit 2 fed by the second
        // coordinate set, bits 8 to 10 are cleared and 0x100 is set. A unit with any other source
        // keeps what it had.
        const int source = channels.GetSourceForTarget(kTexCoordSlot0 + i);
        if (source >= kShaderChannelTexCoord0 && source <= kShaderChannelTexCoord3)
            key.texCoordSources =
                (key.texCoordSources & ~(7u << (4 * i))) | (uint32_t(source - kShaderChannelTexCoord0) << (4 * i));
    }
    key.uniformColor = channels.GetSourceForTarget(kColorSlot) == kShaderChannelNone ? 1 : 0;
}

namespace
{
uint32_t FloatBits(float value)
{
    uint32_t bits;
    memcpy(&bits, &value, 4);
    return bits;
}

// An operand of an instruction written to both programs: a register with swizzle and negation,
// or literal values (an immediate in the 4.0 program, a defined constant in the 9-level one).
struct Operand
{
    char letter = 'r';
    int index = 0;
    uint8_t swizzle = kSwizzleXYZW;
    bool negate = false;
    int literalCount = 0; // 1 or 4 for literal values
    float literal[4] = {};
};

Operand Reg(char letter, int index, uint8_t swizzle = kSwizzleXYZW)
{
    Operand o;
    o.letter = letter;
    o.index = index;
    o.swizzle = swizzle;
    return o;
}
Operand R(int index, uint8_t swizzle = kSwizzleXYZW) { return Reg('r', index, swizzle); }
Operand C(int index, uint8_t swizzle = kSwizzleXYZW) { return Reg('c', index, swizzle); }
Operand V(int index, uint8_t swizzle = kSwizzleXYZW) { return Reg('v', index, swizzle); }
// Flips the sign, so two calls cancel. It suits registers only: Op4 writes a literal without
// looking at negate.
Operand Neg(Operand o)
{
    o.negate = !o.negate;
    return o;
}
// All four components get the value because the 9-level program defines a full constant register,
// while the 4.0 program takes a single immediate from the first.
Operand Literal(float x)
{
    Operand o;
    o.literalCount = 1;
    o.literal[0] = o.literal[1] = o.literal[2] = o.literal[3] = x;
    return o;
}
Operand Literal4(float x, float y, float z, float w)
{
    Operand o;
    o.literalCount = 4;
    o.literal[0] = x, o.literal[1] = y, o.literal[2] = z, o.literal[3] = w;
    return o;
}

constexpr uint8_t kX = 1, kY = 2, kZ = 4, kW = 8, kXYZ = 7, kXYZW = 15;
// Two bits per component, x in the lowest pair: 0x54 is 01 01 01 00 in binary, read from the right
// as x, y, y, y.
constexpr uint8_t kSwizzleXYXY = 0x44, kSwizzleZWZW = 0xEE, kSwizzleXYYY = 0x54, kSwizzleXYZZ = 0xA4;
// A vertex program's 9-level side computes saturated results here (its level has no modifier).
constexpr int kVertexSaturateTemporary = 11;

struct Destination
{
    char letter;
    int index;
    uint8_t mask;
};
Destination DR(int index, uint8_t mask) { return {'r', index, mask}; }
Destination DO(int index, uint8_t mask) { return {'o', index, mask}; }

// Op serves where one opcode has a direct 9-level counterpart. Op4 and Op9 are called apart where
// the two programs need different steps, and both must then leave their result in the same
// register for the shared code that follows.
class Emitter
{
public:
    explicit Emitter(ShaderBytecodeWriter& writer) : m_Writer(writer) {}

    // One instruction in both programs.
    void Op(uint32_t opcode, Destination d, std::initializer_list<Operand> sources, bool saturate = false)
    {
        Op4(opcode, d, sources, saturate);
        Op9(GetLevel9Opcode(opcode), d, sources, saturate);
    }
    void Op4(uint32_t opcode, Destination d, std::initializer_list<Operand> sources, bool saturate = false)
    {
        m_Writer.BeginInstruction(opcode, saturate);
        m_Writer.AddDestination(d.letter, d.index, d.mask);
        for (const Operand& o : sources)
        {
            if (o.literalCount == 1)
                m_Writer.AddImmediate(FloatBits(o.literal[0]));
            else if (o.literalCount == 4)
                m_Writer.AddImmediate4(FloatBits(o.literal[0]), FloatBits(o.literal[1]), FloatBits(o.literal[2]),
                                       FloatBits(o.literal[3]));
            else
                m_Writer.AddSource(o.letter, o.index, o.swizzle, o.negate);
        }
    }
    void Op9(uint32_t opcode, Destination d, std::initializer_list<Operand> sources, bool saturate = false)
    {
        // Register 11 is set aside for saturation, so vertex code must stay below it. With every
        // feature on, the vertex generator's own registers end at r7.
        m_Writer.BeginLevel9Instruction(opcode, saturate, kVertexSaturateTemporary);
        m_Writer.AddLevel9Destination(d.letter, d.index, d.mask);
        for (const Operand& o : sources)
            Source9(o);
    }
    void Source9(const Operand& o)
    {
        if (o.literalCount != 0)
        {
            const int reg = m_Writer.DefineLevel9Constant(FloatBits(o.literal[0]), FloatBits(o.literal[1]),
                                                          FloatBits(o.literal[2]), FloatBits(o.literal[3]));
            m_Writer.AddLevel9Source('c', reg, kSwizzleXYZW, o.negate);
        }
        else
            m_Writer.AddLevel9Source(o.letter, o.index, o.swizzle, o.negate);
    }
    void Return()
    {
        m_Writer.BeginInstruction(kOp4Ret);
        m_Writer.BeginLevel9Instruction(kOp9End);
    }
    ShaderBytecodeWriter& Writer() { return m_Writer; }

private:
    ShaderBytecodeWriter& m_Writer;
};

void Bind(FixedFunctionStageProgram& program, int vector, int offset, int size = 16)
{
    program.bindings.push_back({vector, offset, size});
}

// destination = row k+1 * src.y + row k * src.x + row k+2 * src.z + row k+3 * src.w (or + row
// k+3 alone when w is one).
void EmitTransformByRows(Emitter& e, int k, Operand source, int destination, bool wIsOne)
{
    // The source must not be the destination register: the first instruction overwrites the
    // destination while x, z and w of the source are still to be read.
    const Operand s = source;
    e.Op(kOp4Mul, DR(destination, kXYZW), {C(k + 1), Reg(s.letter, s.index, kSwizzleYYYY)});
    e.Op(kOp4Mad, DR(destination, kXYZW), {C(k), Reg(s.letter, s.index, kSwizzleXXXX), R(destination)});
    e.Op(kOp4Mad, DR(destination, kXYZW), {C(k + 2), Reg(s.letter, s.index, kSwizzleZZZZ), R(destination)});
    if (wIsOne)
        e.Op(kOp4Add, DR(destination, kXYZW), {C(k + 3), R(destination)});
    else
        e.Op(kOp4Mad, DR(destination, kXYZW), {C(k + 3), Reg(s.letter, s.index, kSwizzleWWWW), R(destination)});
}

// Adds light i to the running sums. E is the eye-space position, N the normal and V the view
// direction; S collects diffuse and P specular light; A, B and Cc are scratch that the next light
// overwrites. V and P are used only when specular is set, so they may be -1 otherwise.
void EmitLight(Emitter& e, int i, bool specular, int E, int N, int V, int S, int P, int A, int B, int Cc,
               const Operand& diffuse)
{
    // These registers match the byte offsets the caller binds, such as 352 / 16 = 22. The
    // position's w selects the kind of light: with 0 the vector below is the stored direction
    // itself, with 1 it is the light's position minus the vertex's.
    const int position = 22 + i, atten = 30 + i, direction = 38 + i, color = 14 + i;
    // Direction to the light and its squared distance.
    e.Op(kOp4Mad, DR(A, kXYZ), {Neg(R(E)), C(position, kSwizzleWWWW), C(position)});
    // B.w keeps the squared distance for both the attenuation and the range test, so the steps
    // between must not write it.
    e.Op(kOp4Dp3, DR(B, kW), {R(A), R(A)});
    e.Op(kOp4Rsq, DR(A, kW), {R(B, kSwizzleWWWW)});
    e.Op(kOp4Mul, DR(A, kXYZ), {R(A), R(A, kSwizzleWWWW)});
    // Spot factor.
    e.Op(kOp4Dp3, DR(B, kZ), {R(A), C(direction)});
    e.Op(kOp4Max, DR(B, kZ), {R(B, kSwizzleZZZZ), Literal(0.0f)});
    e.Op(kOp4Add, DR(B, kZ), {R(B, kSwizzleZZZZ), Neg(C(atten, kSwizzleXXXX))});
    e.Op(kOp4Mul, DR(B, kZ), {R(B, kSwizzleZZZZ), C(atten, kSwizzleYYYY)}, true);
    // Attenuation by distance.
    e.Op(kOp4Mad, DR(B, kY), {C(atten, kSwizzleZZZZ), R(B, kSwizzleWWWW), Literal(1.0f)});
    // This is 1 / (1 + factor * squared distance): a factor of 0.25 at squared distance 4 gives
    // 0.5. The 4.0 program divides, the 9-level one takes the reciprocal.
    e.Op4(kOp4Div, DR(B, kY), {Literal(1.0f), R(B, kSwizzleYYYY)});
    e.Op9(kOp9Rcp, DR(B, kY), {R(B, kSwizzleYYYY)});
    // Folding the spot factor into B.y frees B.z, which the range test needs next.
    e.Op(kOp4Mul, DR(B, kY), {R(B, kSwizzleYYYY), R(B, kSwizzleZZZZ)});
    // Out of range (local lights only): no light.
    e.Op4(kOp4Lt, DR(B, kX), {C(atten, kSwizzleWWWW), R(B, kSwizzleWWWW)});
    e.Op4(kOp4Ne, DR(B, kZ), {C(position, kSwizzleWWWW), Literal(0.0f)});
    e.Op4(kOp4And, DR(B, kX), {R(B, kSwizzleXXXX), R(B, kSwizzleZZZZ)});
    e.Op4(kOp4Movc, DR(B, kY), {R(B, kSwizzleXXXX), Literal(0.0f), R(B, kSwizzleYYYY)});
    // The same range test with numbers in place of bit masks. slt yields 1 or 0, comparing -w*w
    // with w*w gives 1 for a non-zero w, and the last step computes y - x * y: 0 when both
    // conditions hold, otherwise y.
    e.Op9(kOp9Slt, DR(B, kX), {C(atten, kSwizzleWWWW), R(B, kSwizzleWWWW)});
    e.Op9(kOp9Mul, DR(B, kZ), {C(position, kSwizzleWWWW), C(position, kSwizzleWWWW)});
    e.Op9(kOp9Slt, DR(B, kZ), {Neg(R(B, kSwizzleZZZZ)), R(B, kSwizzleZZZZ)});
    e.Op9(kOp9Mul, DR(B, kX), {R(B, kSwizzleXXXX), R(B, kSwizzleZZZZ)});
    e.Op9(kOp9Mad, DR(B, kY), {R(B, kSwizzleXXXX), Neg(R(B, kSwizzleYYYY)), R(B, kSwizzleYYYY)});
    // Diffuse.
    e.Op(kOp4Dp3, DR(B, kZ), {R(N), R(A)});
    // A surface turned away from the light gets 0. The value stays in B.z up to the end of the
    // specular part, which tests it again.
    e.Op(kOp4Max, DR(B, kZ), {R(B, kSwizzleZZZZ), Literal(0.0f)});
    e.Op(kOp4Mul, DR(Cc, kXYZ), {R(B, kSwizzleZZZZ), diffuse});
    e.Op(kOp4Mul, DR(Cc, kXYZ), {R(Cc), C(color)});
    e.Op(kOp4Mul, DR(Cc, kXYZ), {R(Cc), R(B, kSwizzleYYYY)}, true);
    e.Op(kOp4Add, DR(S, kXYZ), {R(S), R(Cc)});
    if (!specular)
        return;
    // Specular: the half vector to the power of the shininess, only where the light reaches.
    e.Op(kOp4Add, DR(A, kXYZ), {R(A), R(V)});
    e.Op(kOp4Dp3, DR(A, kW), {R(A), R(A)});
    e.Op(kOp4Rsq, DR(A, kW), {R(A, kSwizzleWWWW)});
    e.Op(kOp4Mul, DR(A, kXYZ), {R(A), R(A, kSwizzleWWWW)});
    e.Op(kOp4Dp3, DR(A, kW), {R(A), R(N)});
    e.Op(kOp4Max, DR(A, kW), {R(A, kSwizzleWWWW), Literal(0.0f)});
    // The power is built as exp2(shininess * log2(x)). With x 0.5 and shininess 4 that is 2 to the
    // power of -4, or 0.0625.
    e.Op(kOp4Log, DR(A, kW), {R(A, kSwizzleWWWW)});
    e.Op(kOp4Mul, DR(A, kW), {R(A, kSwizzleWWWW), C(48, kSwizzleWWWW)});
    e.Op(kOp4Exp, DR(A, kW), {R(A, kSwizzleWWWW)});
    e.Op(kOp4Min, DR(A, kW), {R(A, kSwizzleWWWW), Literal(1.0f)});
    e.Op(kOp4Mul, DR(A, kW), {R(A, kSwizzleWWWW), R(B, kSwizzleYYYY)});
    e.Op(kOp4Mul, DR(Cc, kXYZ), {R(A, kSwizzleWWWW), C(color)});
    e.Op(kOp4Lt, DR(B, kX), {Literal(0.0f), R(B, kSwizzleZZZZ)});
    // The comparison leaves an all-ones or zero mask in the 4.0 program, where the bitwise and
    // keeps or clears the colour. The 9-level program has 1 or 0 and multiplies.
    e.Op4(kOp4And, DR(Cc, kXYZ), {R(Cc), R(B, kSwizzleXXXX)});
    e.Op9(kOp9Mul, DR(Cc, kXYZ), {R(Cc), R(B, kSwizzleXXXX)});
    e.Op(kOp4Add, DR(P, kXYZ), {R(P), R(Cc)});
}
}

void GenerateFixedFunctionVertexShader(const FixedFunctionKey& key, FixedFunctionStageProgram& program)
{
    program = FixedFunctionStageProgram();
    program.bufferName = "KavriFFVertex";
    program.bufferSize = kFFVertexBufferSize;
    // Lighting with no lights needs neither normal nor eye position; ambient and emission depend
    // on key.lighting alone. Fog needs the eye position too, for its distance.
    const bool lit = key.lighting && key.lightCount >= 1;
    const bool eye = lit || key.fogMode != 0;
    const bool viewDirection = lit && key.specular;
    // registerIndex takes a byte offset into the buffer: 64 is where c4 starts and 128 where c8
    // starts, the registers the transforms below read.
    program.matrices.slots[0].registerIndex = 0;
    program.matrices.slots[0].constantBuffer = 0;
    if (eye)
        program.matrices.slots[1].registerIndex = 64, program.matrices.slots[1].constantBuffer = 0;
    if (lit)
        program.matrices.slots[5].registerIndex = 128, program.matrices.slots[5].constantBuffer = 0;

    ShaderBytecodeWriter writer(4, 0, kShaderProgramVertex);
    Emitter e(writer);
    writer.DeclareConstantBuffer(0, kFFVertexBufferSize / 16);
    writer.DeclareInput("POSITION", 0, 0, kXYZW);
    int nextInput = 1, nextTemp = 0;
    Operand colorSource;
    if (key.uniformColor)
    {
        Bind(program, kFFVecColor, 192);
        colorSource = C(12);
    }
    else
    {
        writer.DeclareInput("COLOR", 0, nextInput, kXYZW);
        colorSource = V(nextInput++);
    }
    int E = -1, N = -1, Vd = -1;
    if (eye)
    {
        E = nextTemp++;
        EmitTransformByRows(e, 4, V(0), E, false);
    }
    if (lit)
    {
        const int normal = nextInput++;
        writer.DeclareInput("NORMAL", 0, normal, kXYZ);
        N = nextTemp++;
        // Only three of the matrix's registers are used, so translation does not reach the normal.
        // It is normalised afterwards because the matrix may scale it.
        e.Op(kOp4Mul, DR(N, kXYZ), {C(9), V(normal, kSwizzleYYYY)});
        e.Op(kOp4Mad, DR(N, kXYZ), {C(8), V(normal, kSwizzleXXXX), R(N)});
        e.Op(kOp4Mad, DR(N, kXYZ), {C(10), V(normal, kSwizzleZZZZ), R(N)});
        e.Op(kOp4Dp3, DR(N, kW), {R(N), R(N)});
        e.Op(kOp4Rsq, DR(N, kW), {R(N, kSwizzleWWWW)});
        e.Op(kOp4Mul, DR(N, kXYZ), {R(N, kSwizzleWWWW), R(N)});
    }
    if (viewDirection)
    {
        Vd = nextTemp++;
        e.Op(kOp4Dp3, DR(Vd, kW), {R(E), R(E)});
        e.Op(kOp4Rsq, DR(Vd, kW), {R(Vd, kSwizzleWWWW)});
        e.Op(kOp4Mul, DR(Vd, kXYZ), {R(Vd, kSwizzleWWWW), Neg(R(E))});
    }
    int P = -1;
    if (key.lighting)
    {
        // colorMaterial 2 puts the vertex colour in place of diffuse and ambient, 1 in place of
        // emission. The material constants are bound in each case.
        const Operand diffuse = key.colorMaterial == 2 ? colorSource : C(46);
        const Operand ambient = key.colorMaterial == 2 ? colorSource : C(47);
        const Operand emission = key.colorMaterial == 1 ? colorSource : C(49);
        Bind(program, kFFVecAmbient, 208);
        Bind(program, kFFVecMaterialAmbient, 752);
        Bind(program, kFFVecMaterialDiffuse, 736);
        Bind(program, kFFVecMaterialSpecular, 768);
        Bind(program, kFFVecMaterialEmission, 784);
        const int S = nextTemp++;
        e.Op(kOp4Mad, DR(S, kXYZ), {ambient, C(13), emission});
        if (key.specular)
        {
            P = nextTemp++;
            // The lights add to this register, and with no lights it goes to the output as it is,
            // so it needs a start value.
            e.Op(kOp4Mov, DR(P, kXYZ), {Literal(0.0f)});
        }
        // nextTemp is not advanced past these three: each light reuses them, and the fog code
        // later takes the first.
        const int A = nextTemp, B = nextTemp + 1, Cc = nextTemp + 2;
        for (int i = 0; i < key.lightCount && i < 8; ++i)
        {
            Bind(program, kFFVecScaledLightColor0 + i, 224 + 16 * i);
            Bind(program, kFFVecLightPosition0 + i, 352 + 16 * i);
            Bind(program, kFFVecLightAtten0 + i, 480 + 16 * i);
            Bind(program, kFFVecSpotDirection0 + i, 608 + 16 * i);
            EmitLight(e, i, key.specular != 0 && lit, E, N, Vd, S, P, A, B, Cc, diffuse);
        }
        // The lights add only to rgb, so alpha comes from the diffuse colour alone.
        e.Op(kOp4Mov, DR(S, kW), {Reg(diffuse.letter, diffuse.index, kSwizzleWWWW)});
        colorSource = R(S);
        if (key.specular)
            e.Op(kOp4Mul, DR(P, kXYZ), {R(P), C(48)});
    }
    writer.DeclareOutput("COLOR", 0, 0, kXYZW);
    e.Op(kOp4Mov, DO(0, kXYZW), {colorSource}, true);
    int nextOutput = 1;
    if (key.lighting && key.specular)
    {
        writer.DeclareOutput("COLOR", 1, 1, kXYZ);
        e.Op(kOp4Mov, DO(1, kXYZ), {R(P)}, true);
        nextOutput = 2;
    }
    int coordinateInput[4] = {-1, -1, -1, -1};
    for (int n = 0; n < key.stageCount && n < 4; ++n)
    {
        const int output = nextOutput++;
        writer.DeclareOutput("TEXCOORD", n, output, kXYZW);
        Bind(program, kFFVecStageScaleOffset0 + n, 816 + 16 * n);
        const int set = int((key.texCoordSources >> (4 * n)) & 3u);
        // Stages that read the same coordinate set share one input, so each semantic is declared
        // once.
        if (coordinateInput[set] < 0)
        {
            coordinateInput[set] = nextInput++;
            writer.DeclareInput("TEXCOORD", set, coordinateInput[set], kXYZW);
        }
        // The constant holds the scale in xy and the offset in zw: u 0.5 with scale 2 and offset
        // 0.25 becomes 1.25.
        e.Op(kOp4Mad, DO(output, kXYZW), {V(coordinateInput[set]), C(51 + n, kSwizzleXYXY), C(51 + n, kSwizzleZWZW)});
    }
    if (key.fogMode != 0 && nextOutput < 8)
    {
        const int output = nextOutput++;
        writer.DeclareOutput("FOG", 0, output, kX);
        Bind(program, kFFVecFogParams, 800);
        const int F = nextTemp++;
        // The distance comes from two reciprocals: a squared distance of 16 gives 0.25, then 4.
        e.Op(kOp4Dp3, DR(F, kX), {R(E), R(E)});
        e.Op(kOp4Rsq, DR(F, kX), {R(F, kSwizzleXXXX)});
        e.Op(kOp4Rcp, DR(F, kX), {R(F, kSwizzleXXXX)});
        // A factor of 1 means no fog. Mode 1 is linear in the distance, the others are 2 to a
        // negative power: a scaled distance of 2 gives 0.25 in mode 2, and 0.0625 in mode 3, which
        // squares it first.
        if (key.fogMode == 1)
            e.Op(kOp4Mad, DO(output, kX), {R(F, kSwizzleXXXX), C(50, kSwizzleZZZZ), C(50, kSwizzleWWWW)}, true);
        else
        {
            e.Op(kOp4Mul, DR(F, kX), {R(F, kSwizzleXXXX), C(50, kSwizzleYYYY)});
            if (key.fogMode == 3)
                e.Op(kOp4Mul, DR(F, kX), {R(F, kSwizzleXXXX), R(F, kSwizzleXXXX)});
            e.Op(kOp4Exp, DO(output, kX), {Neg(R(F, kSwizzleXXXX))}, true);
        }
    }
    // Position takes the last output so that the registers before it line up with the pixel
    // program's inputs, which do not include it.
    const int position = nextOutput;
    writer.DeclareOutput("SV_POSITION", 0, position, kXYZW);
    // r0 may hold the eye position or the lit colour up to here, so this transform must stay
    // behind the colour and fog outputs that read them.
    EmitTransformByRows(e, 0, V(0), 0, false);
    // The 4.0 program passes the position on unchanged. The 9-level one shifts x and y by an
    // amount multiplied by w, which the later division by w cancels, so the shift on screen is the
    // same at every depth.
    e.Op4(kOp4Mov, DO(position, kXYZW), {R(0)});
    // 9.x devices: the half-pixel offset the runtime keeps in c56, scaled by w.
    e.Op9(kOp9Mad, DO(position, kX | kY), {R(0, kSwizzleWWWW), C(56), R(0)});
    e.Op9(kOp9Mov, DO(position, kZ | kW), {R(0)});
    e.Return();
    program.bytecode = writer.Finish();
}

namespace
{
// One texture-combiner stage into r0 (mask: all, colour or alpha); true when it reads the
// stage's constant colour.
bool EmitCombinerStage(Emitter& e, int stage, uint32_t word, uint8_t mask)
{
    // Sources 0 to 2 are the previous result in r0, the texture sample in r1 and the stage
    // constant; other values mean the vertex colour. Operands 1 and 3 read alpha, and 2 and 3 use
    // one minus the value.
    const TextureCombinerParts parts = UnpackTextureCombiner(word);
    bool readsConstant = false, readsTexture = false;
    Operand args[3];
    for (int i = 0; i < 3; ++i)
    {
        int source = parts.sources[i];
        if (stage == 0 && source == 0)
            source = 3; // no previous stage: the primary colour
        readsTexture |= source == 1;
        readsConstant |= source == 2;
        const int operand = parts.operands[i];
        const uint8_t swizzle = operand == 1 || operand == 3 ? kSwizzleWWWW : kSwizzleXYZW;
        args[i] = source == 0   ? R(0, swizzle)
                  : source == 1 ? R(1, swizzle)
                  : source == 2 ? C(stage, swizzle)
                                : V(0, swizzle);
    }
    // r1 holds the texture sample, so it may serve as scratch only when no argument reads it.
    int nextTemp = readsTexture ? 2 : 1;
    for (int i = 0; i < 3; ++i)
        if (parts.operands[i] == 2 || parts.operands[i] == 3)
        {
            const int t = nextTemp++;
            e.Op(kOp4Add, DR(t, mask), {Neg(args[i]), Literal(1.0f)});
            args[i] = R(t);
        }
    switch (parts.operation)
    {
        case 0: e.Op(kOp4Mov, DR(0, mask), {args[0]}); break;
        case 1: e.Op(kOp4Mul, DR(0, mask), {args[0], args[1]}); break;
        case 2:
        case 3:
        case 6:
        case 7: e.Op(kOp4Add, DR(0, mask), {args[0], args[1]}); break;
        case 4: e.Op(kOp4Add, DR(0, mask), {args[0], Neg(args[1])}); break;
        case 5:
        {
            // A blend, (a - b) * c + b: 1 and 0 with c 0.25 give 0.25. The difference needs its
            // own register because b or c may be r0, which the second step still reads.
            const int t = nextTemp++;
            e.Op(kOp4Add, DR(t, mask), {args[0], Neg(args[1])});
            e.Op(kOp4Mad, DR(0, mask), {R(t), args[2], args[1]});
            break;
        }
        case 8:
        case 9:
        case 10: e.Op(kOp4Mad, DR(0, mask), {args[0], args[2], args[1]}); break;
        default: e.Op(kOp4Mov, DR(0, mask), {args[0]}); break;
    }
    if (parts.scale == 2)
        e.Op(kOp4Add, DR(0, mask), {R(0), R(0)});
    else if (parts.scale == 4)
        e.Op(kOp4Mul, DR(0, mask), {R(0), Literal4(4.0f, 4.0f, 4.0f, 4.0f)});
    // True if one of the three arguments names the constant, even one the operation does not use;
    // the caller then binds it.
    return readsConstant;
}

// The 9-level comparison of an alpha-test function: r1.x from alpha and the reference, negated
// or not in the cmp, and what cmp yields where its operand is >= 0 (a) and below (b).
struct AlphaCompare9
{
    bool referenceFirst, squared;
    float a, b;
};
}

void GenerateFixedFunctionPixelShader(const FixedFunctionKey& key, FixedFunctionStageProgram& program)
{
    program = FixedFunctionStageProgram();
    program.bufferName = "KavriFFPixel";
    program.bufferSize = kFFPixelBufferSize;
    ShaderBytecodeWriter writer(4, 0, kShaderProgramPixel);
    Emitter e(writer);
    writer.DeclareOutput("SV_Target", 0, 0, kXYZW);
    writer.DeclareInput("COLOR", 0, 0, kXYZW);
    int nextInput = 1;
    const bool specular = key.lighting && key.specular;
    if (specular)
        writer.DeclareInput("COLOR", 1, nextInput++, kXYZ);
    // The later steps all work on r0, so it takes the vertex colour when no stage fills it.
    if (key.stageCount <= 0)
        e.Op(kOp4Mov, DR(0, kXYZW), {V(0)});
    for (int n = 0; n < key.stageCount && n < 4; ++n)
    {
        // Volume wins over cube when both bits are set, and 2D is the default. The kind decides
        // how many coordinates are declared and read.
        const int dimension = (key.volumeMask >> n) & 1u ? 5 : (key.cubeMask >> n) & 1u ? 6 : 3;
        const int input = nextInput++;
        writer.DeclareInput("TEXCOORD", n, input, dimension == 3 ? uint8_t(kX | kY) : kXYZ);
        writer.DeclareTextureAndSampler(n, dimension);
        const Operand coordinates = V(input, dimension == 3 ? kSwizzleXYYY : kSwizzleXYZZ);
        e.Op4(kOp4Sample, DR(1, kXYZW), {coordinates, Reg('t', n), Reg('s', n)});
        e.Op9(GetLevel9Opcode(kOp4Sample), DR(1, kXYZW), {coordinates, Reg('t', n)});
        bool readsConstant;
        if (key.colorCombiners[n] == key.alphaCombiners[n])
            readsConstant = EmitCombinerStage(e, n, key.colorCombiners[n], kXYZW);
        else
        {
            // Colour has to come before alpha. It writes only rgb, so the alpha pass still finds
            // the old r0.w and the sampled r1.w, whereas an alpha pass run first could change r0.w
            // before a colour argument reads it.
            readsConstant = EmitCombinerStage(e, n, key.colorCombiners[n], kXYZ);
            readsConstant |= EmitCombinerStage(e, n, key.alphaCombiners[n], kW);
        }
        if (readsConstant)
            Bind(program, kFFVecStageColor0 + n, 16 * n);
    }
    const int alphaTest = key.alphaTest;
    if (alphaTest == 1)
    {
        Bind(program, kFFVecAlphaReference, 128, 4);
        // Function 1 lets no pixel through. The 4.0 discard fires on a non-zero value and texkill
        // on a negative one, so -1 serves both.
        writer.BeginInstruction(kOp4Discard);
        writer.AddImmediate(FloatBits(-1.0f));
        const int minusOne =
            writer.DefineLevel9Constant(FloatBits(-1.0f), FloatBits(-1.0f), FloatBits(-1.0f), FloatBits(-1.0f));
        writer.BeginLevel9Instruction(kOp9Texkill);
        writer.AddLevel9Destination('c', minusOne, kXYZW);
    }
    else if (alphaTest >= 2 && alphaTest <= 7)
    {
        Bind(program, kFFVecAlphaReference, 128, 4);
        const Operand alpha = R(0, kSwizzleWWWW), reference = C(8, kSwizzleXXXX);
        // r1.x is non-zero where the pixel fails the test.
        switch (alphaTest)
        {
            case 2: e.Op4(kOp4Ge, DR(1, kX), {alpha, reference}); break;
            case 3: e.Op4(kOp4Ne, DR(1, kX), {alpha, reference}); break;
            case 4: e.Op4(kOp4Lt, DR(1, kX), {reference, alpha}); break;
            case 5: e.Op4(kOp4Ge, DR(1, kX), {reference, alpha}); break;
            case 6: e.Op4(kOp4Eq, DR(1, kX), {alpha, reference}); break;
            default: e.Op4(kOp4Lt, DR(1, kX), {alpha, reference}); break;
        }
        writer.BeginInstruction(kOp4Discard);
        writer.AddDestination('r', 1, kX);
        static const AlphaCompare9 kCompare9[6] = {
            {true, false, 0.0f, -1.0f},  {false, true, 0.0f, -1.0f}, {false, false, -1.0f, 0.0f},
            {false, false, 0.0f, -1.0f}, {false, true, -1.0f, 0.0f}, {true, false, -1.0f, 0.0f},
        };
        const AlphaCompare9& c = kCompare9[alphaTest - 2];
        if (c.referenceFirst)
            e.Op9(kOp9Add, DR(1, kX), {reference, Neg(alpha)});
        else
            e.Op9(kOp9Add, DR(1, kX), {alpha, Neg(reference)});
        // Used by the two equality functions: the negated square is 0 when alpha equals the
        // reference and negative otherwise, so the >= 0 test in cmp becomes a test for equality.
        if (c.squared)
            e.Op9(kOp9Mul, DR(1, kX), {R(1, kSwizzleXXXX), R(1, kSwizzleXXXX)});
        e.Op9(kOp9Cmp, DR(1, kXYZW),
              {c.squared ? Neg(R(1, kSwizzleXXXX)) : R(1, kSwizzleXXXX), Literal(c.a), Literal(c.b)});
        writer.BeginLevel9Instruction(kOp9Texkill);
        writer.AddLevel9Destination('r', 1, kXYZW);
    }
    // Added after the texture stages, so the highlight is not tinted by the textures. It is always
    // input 1, because it is declared before the coordinates.
    if (specular)
        e.Op(kOp4Add, DR(0, kXYZ), {R(0), V(1)});
    if (key.fogMode != 0 && nextInput < 8)
    {
        const int input = nextInput++;
        writer.DeclareInput("FOG", 0, input, kX);
        Bind(program, kFFVecFogColor, 144);
        // Blends between fog and pixel colour by the fog factor: pixel 0.8, fog 0.2 and factor 0.5
        // give 0.6 * 0.5 + 0.2 = 0.5. Alpha is left alone.
        e.Op(kOp4Add, DR(0, kXYZ), {R(0), Neg(C(9))});
        e.Op(kOp4Mad, DR(0, kXYZ), {R(0), V(input, kSwizzleXXXX), C(9)});
    }
    // Declared this late because only now is it known whether a constant was bound.
    if (!program.bindings.empty())
        writer.DeclareConstantBuffer(0, kFFPixelBufferSize / 16);
    e.Op(kOp4Mov, DO(0, kXYZW), {R(0)});
    e.Return();
    program.bytecode = writer.Finish();
}
