#pragma once
// The list of device operations (GfxDeviceOperations.inc) and the macros that expand it. The
// list holds one entry per command of the threaded device:
//
//   KAVRI_GFX_OP(Name, Id, Return, Rule, Flags, Client, Worker, Null, Trace, Parameters...)
//   KAVRI_GFX_COMMAND(Name, Id)   a command that is no device operation (the worker performs it)
//
// Name is the GfxDevice function, Id its command identifier (kGfxCmd_<Name>; the numbers are
// fixed), Return and Parameters its signature. A parameter is (Type, name) or, where the type
// alone does not say how the value travels, (Type, name, Wire) (threaded/GfxArgumentWire.h):
//   Block          the data of a block; the next parameter counts its elements
//   OptionalBlock  the same; null data sends a count of 0 and no block
//   UploadFlags    upload flags whose bit 0 asks for the block's pointer form
//   ByteWord       a bool that travels as a byte word
//   Float4         four floats that travel in place (a const float[4] argument)
//   Optional       a pointer whose value travels after the others when not null
//   Text           a name that travels as its length and its characters
//   Proxy          an opaque handle (void*) that is a device-client proxy
//   Span           an array counted by the next parameter; it travels as one item right after
//                  its count (the count's item, or the record that holds it)
//   Elements       the same, each element an item of its own (the worker keeps the first 16)
//   ElementCount   the count of an Elements array: the device receives at most 16
//   Count          the element count (at most 16 travel) of the Each arrays that follow it
//   Each           an array its Count counts; the arrays travel element by element
//
// Rule, how the device client routes the call (threaded/README.md):
//   Serialize      written while serializing (render thread or recording), else called directly
//   Threaded       written whenever there is a render thread, else called directly
//   Either         written when threaded or serializing
//   Sync           sent on the command queue with a wait while the render thread owns the
//                  device, else called directly; never recorded
//   SyncThreaded   the same whenever there is a render thread
//   Custom         the client's own body decides
// Flags (or-ed, 0 for none):
//   Record         the arguments travel as one item (a record packed to 4 bytes), not one each
//   HeadRecord     the first argument is one item, the others one record
//   Publish        the writer publishes after the command
//   Release        the reader releases after performing it
//   Unrecordable   writing it into a display list marks the recording failed
//   Streamed       its data block is always streamed
//   FreeTemporary  the reader frees its copy of a streamed block afterwards
//   MakesProxy     the client hands out a proxy at once; the command carries it first and
//                  whoever performs it stores the real object into it
//   DropsProxy     the command carries the proxy of its one argument; whoever performs it
//                  deletes the real object (when there is one) and the proxy
//   StateObject    the client looks the description up and makes its proxy once, never in a
//                  recording (on the command queue while the render thread owns the device, else
//                  on the real device); the command carries the proxy alone, and whoever performs
//                  it makes the real state from the description the proxy holds
// Client: Gen (the rule alone), Base (the GfxDevice behaviour keeps the client's copy of the
// state, then the rule), Draw (the active surfaces are marked drawn into, then the rule), Keep
// (the client's hand-written Keep<Name> keeps its copy of the state, then the rule) or Own (the
// whole body hand-written). Worker: Gen (the arguments read back and the call made on the real
// device) or Own (GfxDeviceWorker::Perform<Name>). Null:
// Nothing (an empty body answering the type's default), Base (the GfxDevice behaviour) or Own.
// Trace, what the recording device writes down: Line (the name and the arguments), LineBase (the
// line, then the GfxDevice behaviour), Own or None (nothing). Own bodies are declared from the
// list and written by hand; the flags of an Own entry still say what its body does.
//
// A consumer defines KAVRI_GFX_OP (and KAVRI_GFX_COMMAND when it needs the other commands) and
// includes the list, which undefines both at its end.
#include <type_traits>

// A parameter list: "Type name, ...", "name, ..." and, for the command stream, one argument
// description per parameter (GfxArgument, threaded/GfxArgumentWire.h).
#define KAVRI_GFX_PARAMS(...) KAVRI_GFX_EACH(KAVRI_GFX_PARAM_DECLARATION, __VA_ARGS__)
#define KAVRI_GFX_NAMES(...) KAVRI_GFX_EACH(KAVRI_GFX_PARAM_NAME, __VA_ARGS__)
#define KAVRI_GFX_ARGUMENTS(...) KAVRI_GFX_EACH(KAVRI_GFX_PARAM_ARGUMENT, __VA_ARGS__)
#define KAVRI_GFX_PARAM_DECLARATION(Type, name, ...) Type name
#define KAVRI_GFX_PARAM_NAME(Type, name, ...) name
#define KAVRI_GFX_PARAM_ARGUMENT(Type, name, ...) GfxArgument<Type __VA_OPT__(, GfxWire##__VA_ARGS__)>

// The declaration of an operation as an override of its GfxDevice function.
#define KAVRI_GFX_OVERRIDE(Name, Return, ...) Return Name(KAVRI_GFX_PARAMS(__VA_ARGS__)) override;

// M applied to each parenthesised parameter, separated by commas (up to 12 parameters).
#define KAVRI_GFX_EACH(M, ...) __VA_OPT__(KAVRI_GFX_EACH_N(KAVRI_GFX_COUNT(__VA_ARGS__), M, __VA_ARGS__))
#define KAVRI_GFX_COUNT(...) KAVRI_GFX_COUNT_(__VA_ARGS__, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0)
#define KAVRI_GFX_COUNT_(a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, count, ...) count
#define KAVRI_GFX_EACH_N(count, M, ...) KAVRI_GFX_EACH_N_(count, M, __VA_ARGS__)
#define KAVRI_GFX_EACH_N_(count, M, ...) KAVRI_GFX_EACH_##count(M, __VA_ARGS__)
#define KAVRI_GFX_EACH_1(M, p) M p
#define KAVRI_GFX_EACH_2(M, p, ...) M p, KAVRI_GFX_EACH_1(M, __VA_ARGS__)
#define KAVRI_GFX_EACH_3(M, p, ...) M p, KAVRI_GFX_EACH_2(M, __VA_ARGS__)
#define KAVRI_GFX_EACH_4(M, p, ...) M p, KAVRI_GFX_EACH_3(M, __VA_ARGS__)
#define KAVRI_GFX_EACH_5(M, p, ...) M p, KAVRI_GFX_EACH_4(M, __VA_ARGS__)
#define KAVRI_GFX_EACH_6(M, p, ...) M p, KAVRI_GFX_EACH_5(M, __VA_ARGS__)
#define KAVRI_GFX_EACH_7(M, p, ...) M p, KAVRI_GFX_EACH_6(M, __VA_ARGS__)
#define KAVRI_GFX_EACH_8(M, p, ...) M p, KAVRI_GFX_EACH_7(M, __VA_ARGS__)
#define KAVRI_GFX_EACH_9(M, p, ...) M p, KAVRI_GFX_EACH_8(M, __VA_ARGS__)
#define KAVRI_GFX_EACH_10(M, p, ...) M p, KAVRI_GFX_EACH_9(M, __VA_ARGS__)
#define KAVRI_GFX_EACH_11(M, p, ...) M p, KAVRI_GFX_EACH_10(M, __VA_ARGS__)
#define KAVRI_GFX_EACH_12(M, p, ...) M p, KAVRI_GFX_EACH_11(M, __VA_ARGS__)

// The answer of an operation that does nothing: the return type's default (nothing for void).
template<class T> T GfxNothing()
{
    if constexpr (!std::is_void_v<T>)
        return T();
}
