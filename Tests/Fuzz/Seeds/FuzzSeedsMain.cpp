// kavri-fuzz-seeds <folder>: writes the seed corpus of every fuzz target into
// <folder>/<target>/, with the project's own writers: serialized files of a small scene and of
// the global managers (several versions, both byte orders), containers holding them (streams
// and archives), type trees of engine classes in every stored form, and engine objects with
// their own trees for checked reading, and, with the managed runtime up, scripts: a file with a
// scripting manager, script assets and script components, and the fields of every fuzz script
// class streamed in both byte orders and with its type tree.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Serialization/ScriptRuntimeCalls.h"
#include "Runtime/Mono/Serialization/TransferScriptInstance.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/BaseObject/TransferUtility.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/SerializationTransfer/Tests/ArchiveFixtureWriter.h"
#include "Runtime/SerializationTransfer/Transfer/MemoryCacher.h"
#include "Runtime/SerializationTransfer/Transfer/StreamedBinaryWrite.h"
#include "Runtime/SerializationTransfer/TypeTree/ProxyTransfer.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTreeIO.h"
#include "Runtime/Shaders/Language/ShaderSourceFile.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Image.h"
#include "Tests/Fuzz/FuzzEngine.h"
#include "Tests/Fuzz/Seeds/AudioSeeds.h"
#include "Tests/Fuzz/Seeds/AnimationClipSeeds.h"
#include "Tests/Fuzz/Seeds/AudioMixerSeeds.h"
#include "Tests/Fuzz/Seeds/DescriptionAndOutlineSeeds.h"
#include "Tests/Fuzz/Seeds/MeshSeeds.h"
#include "Tests/Fuzz/Seeds/GISystemFileSeeds.h"
#include "Tests/Fuzz/Seeds/OcclusionSeeds.h"
#include "Tests/Fuzz/Seeds/ProceduralPackageSeeds.h"
#include "Tests/Fuzz/Seeds/ContentStreamSeeds.h"
#include "Tests/Fuzz/Seeds/NavigationSeeds.h"
#include "Tests/Fuzz/Seeds/AnimatorConstantSeeds.h"
#include "Tests/Fuzz/Seeds/ParticleSeeds.h"
#include "Tests/Fuzz/Seeds/Physics2DSeeds.h"
#include "Tests/Fuzz/Seeds/TerrainSeeds.h"
#include "Tests/Fuzz/Seeds/BindingSeeds.h"
#include "Tests/Fuzz/Seeds/TextSeeds.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
using Kavri::GameObject;

// Set once by main before the first Emit, which puts every seed below it.
std::string s_Root;
int s_Count = 0;

// Stores one seed as a file named after it in its target's folder, making the folder first. Two
// seeds with the same target and name would share one path, so names have to differ within a
// target. If the folder cannot be made the whole run ends with status 1. The signature matches the
// emitter types of the other seed writers, so main can hand them this function.
void Emit(const char* target, const std::string& name, const void* data, size_t size)
{
    const std::string folder = s_Root + "/" + target;
    const std::string command = "mkdir -p '" + folder + "'";
    if (std::system(command.c_str()) != 0)
        std::exit(1);
    KavriFuzz::WriteFile(folder + "/" + name, static_cast<const uint8_t*>(data), size);
    ++s_Count;
}

// The length is passed along with the pointer, so zero bytes inside the data are kept.
std::string Bytes(const dynamic_array<uint8_t>& data)
{
    return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// A root with two children and a grandchild, and a rect transform under a rect transform.
void AddScene(SerializedFileWriter& writer)
{
    // Each call of add uses two path IDs, the game object's and then its transform's: Root gets 1
    // and 2, First 3 and 4, and Panel, the sixth, 11 and 12.
    int64_t pathID = 1;
    auto add = [&](const char* name, const char* component, Transform* parent) {
        GameObject& gameObject = CreateGameObject(name, component, nullptr);
        // The component may be a Transform or a RectTransform; both are fetched and handled as
        // Transform here.
        Transform* transform = gameObject.QueryComponent<Transform>();
        if (parent != nullptr)
            transform->SetParent(parent);
        writer.AddObject(gameObject, pathID++);
        writer.AddObject(*transform, pathID++);
        return transform;
    };
    Transform* root = add("Root", "Transform", nullptr);
    Transform* first = add("First", "Transform", root);
    add("Second", "Transform", root);
    add("Grandchild", "Transform", first);
    Transform* canvas = add("Canvas", "RectTransform", nullptr);
    add("Panel", "RectTransform", canvas);
}

void AddManagers(SerializedFileWriter& writer)
{
    const int classes[] = {ClassID(PlayerSettings),   ClassID(InputManager),    ClassID(BuildSettings),
                           ClassID(GraphicsSettings), ClassID(QualitySettings), ClassID(RuntimeInitializeOnLoadManager),
                           ClassID(TimeManager),      ClassID(TagManager)};
    // The eight managers take path IDs 100 to 107. AddScriptScene puts its own objects into the
    // same file, so its IDs must stay clear of this range.
    int64_t pathID = 100;
    for (int classID : classes)
        writer.AddObject(*Object::Produce(classID), pathID++);
}

// The scripting manager (naming the fuzz scripts' assembly), the global managers, script assets
// and a game object with two script components, one file: loaded as "mainData" and as a level.
void AddScriptScene(SerializedFileWriter& writer)
{
    writer.AddObject(KavriFuzz::FuzzScriptingManager(), 1);
    AddManagers(writer);
    GameObject& gameObject = CreateGameObject("Scripted", "Transform", nullptr);
    writer.AddObject(gameObject, 2);
    writer.AddObject(*gameObject.QueryComponent<Transform>(), 3);
    // IDs 1 to 3 are taken above. The three scripts use 10 to 15, a component and its script asset
    // each time, and the two extra script assets below get 16 and 17, still under the managers'
    // 100.
    int64_t pathID = 10;
    for (const char* className : {"MixedFields", "ReferenceScript", "CallbackScript"})
    {
        MonoClass* klass = KavriFuzz::FuzzScriptClass(className);
        KavriStr error;
        Kavri::Component* component = AddComponentsForType(gameObject, ClassID(MonoBehaviour),
                                                           reinterpret_cast<ScriptingClassPtr>(klass), &error);
        // A missing component ends the run instead of leaving a corpus that lacks script data
        // without notice.
        if (component == nullptr)
        {
            std::fprintf(stderr, "no script component %s: %s\n", className, error.c_str());
            std::exit(1);
        }
        writer.AddObject(*component, pathID++);
        // The cast relies on the component having been requested with the class ID of
        // MonoBehaviour above.
        writer.AddObject(*static_cast<MonoBehaviour*>(component)->GetScript(), pathID++);
    }
    // A script asset whose assembly the game does not list (one left out of a build), and one
    // of the core library.
    for (const char* assembly : {"Assembly-Missing.dll", "mscorlib.dll"})
    {
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
        script->Init("Missing", "Game", assembly, false);
        writer.AddObject(*script, pathID++);
    }
}

// Fills three writers once and then writes each in every version and byte order, so the seeds of
// one kind differ in the file format and not in the objects put in. The scene files are also
// returned through files, for WriteContainers to wrap.
void WriteSerializedFiles(std::vector<std::string>& files)
{
    // Declared before the writers, so it is destroyed after them and spans every Write call that
    // works on the added objects.
    KavriFuzz::ObjectScope scope;
    SerializedFileWriter scene, managers, scripts;
    AddScene(scene);
    AddManagers(managers);
    AddScriptScene(scripts);
    const int versions[] = {6, 9, 11, 14};
    for (int version : versions)
    {
        for (SerializedFileEndianess endianess : {kLittleEndian, kBigEndian})
        {
            const std::string suffix = "-v" + std::to_string(version) + (endianess == kBigEndian ? "-be" : "-le");
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            // A combination the writer refuses gives no seed and no entry in files, so files may
            // hold fewer than eight items.
            if (scene.Write(bytes, version, endianess))
            {
                files.push_back(Bytes(bytes));
                Emit("SerializedFileLoadingFuzzer", "scene" + suffix, bytes.data(), bytes.size());
            }
            // One array serves all three files of a round, so it is emptied before the next is
            // written.
            bytes.clear();
            if (managers.Write(bytes, version, endianess))
                Emit("SerializedFileLoadingFuzzer", "managers" + suffix, bytes.data(), bytes.size());
            bytes.clear();
            if (scripts.Write(bytes, version, endianess))
                Emit("SerializedFileLoadingFuzzer", "scripts" + suffix, bytes.data(), bytes.size());
        }
    }
}

// A script's fields as the children of one root entry, as a script component stores them.
struct SeedScriptFields
{
    // Both pointers are only borrowed. The same struct serves the binary writer and the type tree
    // builder, since Transfer is a template over the transfer kind; that keeps the described
    // layout and the written fields in step.
    MonoObject* instance;
    MonoClass* klass;

    static const char* GetTypeString() { return "MonoBehaviour"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TransferScriptInstance(transfer, instance, klass, nullptr);
    }
};

// kSwap chooses the byte order at compile time, so the callers name both variants. The fields go
// under one "Base" entry, and the writer is finished before the array is copied out.
template<bool kSwap> std::string WriteScriptFields(SeedScriptFields& fields)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ArrayCacheWriter cacher(bytes);
    StreamedBinaryWrite<kSwap> transfer;
    transfer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget()).BeginWriting(&cacher);
    transfer.Transfer(fields, "Base");
    transfer.GetCachedWriter().FinishWriting();
    return Bytes(bytes);
}

// The script data target's first byte: the class (its index in the target's list, which these
// names follow), bit 5 for a type tree, bit 6 for the other byte order.
void WriteScriptData()
{
    // The position in this list becomes the low bits of the first byte. The twenty names use 0 to
    // 19; an index above 31 would run into bit 5 and be read as the type tree flag. Inserting or
    // reordering names changes which class a seed selects.
    const char* const classes[] = {"BoolThenInt",     "StringFields",
                                   "Primitives",      "MathFields",
                                   "ArrayFields",     "EmptyArrays",
                                   "CountTargets",    "Selection",
                                   "PrivateScript",   "BaseScript",
                                   "NestedScript",    "DeepScript",
                                   "CallbackScript",  "ThrowingCallbackScript",
                                   "ReferenceScript", "MixedFields",
                                   "LayoutOld",       "LayoutNew",
                                   "WrappedFields",   "OlderGradientLayout"};
    for (size_t index = 0; index < sizeof(classes) / sizeof(classes[0]); ++index)
    {
        MonoClass* klass = KavriFuzz::FuzzScriptClass(classes[index]);
        // mono_object_new only allocates the object and runs no constructor, so the init call has
        // to come before the fields are written.
        MonoObject* instance = MonoApi::mono_object_new(MonoApi::mono_domain_get(), klass);
        ScriptRuntimeCalls::RuntimeObjectInit(instance);
        SeedScriptFields fields{instance, klass};
        const std::string name = classes[index];
        std::string input(1, char(index));
        input += WriteScriptFields<false>(fields);
        Emit("ScriptDataFuzzer", name + "-le", input.data(), input.size());
        // For MathFields, index 3, the first byte is 0x03 in the little form, 0x43 in the swapped
        // one and 0x23 with a type tree. The swapped flag and the swapped fields must be chosen
        // together, or the reader would take the data in the wrong order.
        input.assign(1, char(index | 0x40));
        input += WriteScriptFields<true>(fields);
        Emit("ScriptDataFuzzer", name + "-be", input.data(), input.size());

        TypeTree tree;
        ProxyTransfer describe(tree, kNoTransferInstructionFlags, nullptr, 0);
        // The root is described under the script class's own name, not under the "MonoBehaviour"
        // that GetTypeString returns.
        describe.TransferWithTypeString(fields, "Base", MonoApi::mono_class_get_name(klass));
        dynamic_array<uint8_t> treeBytes(kMemTempAlloc);
        WriteTypeTree(tree, treeBytes, 14, false);
        const uint32_t treeSize = uint32_t(treeBytes.size());
        // The layout is the first byte, four bytes of tree length in this machine's order, the
        // tree, then the fields. The length tells where the tree stops and the fields begin.
        // Neither the tree nor the fields are swapped here, which is why bit 6 stays clear.
        input.assign(1, char(index | 0x20));
        input.append(reinterpret_cast<const char*>(&treeSize), 4);
        input += Bytes(treeBytes) + WriteScriptFields<false>(fields);
        Emit("ScriptDataFuzzer", name + "-tree", input.data(), input.size());
    }
}

void WriteContainers(const std::vector<std::string>& files)
{
    using namespace ArchiveFixture;
    // The two branches differ in value category, so the result is a new string even when files has
    // entries, and the reference keeps it alive to the end of the function. The last entry is the
    // scene in version 14 and big-endian, if that combination was written.
    const std::string& file = files.empty() ? std::string("no file") : files.back();
    std::string bytes = WriteStream({{"level0", file}, {"sharedassets0.assets", "shared"}});
    Emit("ArchiveFuzzer", "stream-v3", bytes.data(), bytes.size());
    StreamOptions options;
    options.signature = "KavriWeb";
    options.formatVersion = 4;
    bytes = WriteStream({{"level0", file}}, options);
    Emit("ArchiveFuzzer", "web-v4", bytes.data(), bytes.size());

    ArchiveOptions archive;
    // The second entry carries no data; its path is the parent of the third entry's.
    bytes = WriteArchive({{"CAB-a/a.asset", file}, {"CAB-a/sub", "", 1u}, {"CAB-a/sub/b", "bee"}}, archive);
    Emit("ArchiveFuzzer", "archive-one-block", bytes.data(), bytes.size());
    // The 3000 bytes of the second entry alone are more than five blocks of 512, so the contents
    // have to run across block borders.
    archive.blockSize = 512;
    bytes = WriteArchive({{"a.asset", file}, {"b.resS", std::string(3000, 'r')}}, archive);
    Emit("ArchiveFuzzer", "archive-blocks", bytes.data(), bytes.size());
    // The block size of 512 set above still applies, so the 700 bytes go past one block here too.
    archive.blockFlags = 1;
    archive.compressionType = 2;
    bytes = WriteArchive({{"streamed", std::string(700, 's')}}, archive);
    Emit("ArchiveFuzzer", "archive-streamed-type2", bytes.data(), bytes.size());
    // Starting again from the defaults drops the block size, flags and compression type set for
    // the seeds before.
    archive = ArchiveOptions();
    archive.withoutBlocks = true;
    bytes = WriteArchive({{"empty", ""}}, archive);
    Emit("ArchiveFuzzer", "archive-without-blocks", bytes.data(), bytes.size());
}

// Produces one object of each class and uses its type tree twice: alone, in every listed version
// and both byte orders, and as the description in front of the object's own data. That makes
// twelve TypeTreeFuzzer seeds and one SafeBinaryReadFuzzer seed per class.
void WriteTypeTreesAndObjects()
{
    KavriFuzz::ObjectScope scope;
    const int classes[] = {ClassID(GameObject),      ClassID(Transform),   ClassID(RectTransform),
                           ClassID(PlayerSettings),  ClassID(TagManager),  ClassID(TimeManager),
                           ClassID(QualitySettings), ClassID(PreloadData), ClassID(BuildSettings),
                           ClassID(InputManager)};
    const int versions[] = {2, 3, 5, 9, 10, 14};
    for (size_t index = 0; index < sizeof(classes) / sizeof(classes[0]); ++index)
    {
        Object* object = Object::Produce(classes[index]);
        TypeTree tree;
        BuildTypeTree(*object, tree);
        const std::string name = std::to_string(classes[index]);
        for (int version : versions)
        {
            for (bool swap : {false, true})
            {
                // The fuzzer's first byte: the version (2 + low nibble) and the byte order (bit 7).
                dynamic_array<uint8_t> bytes(kMemTempAlloc);
                // Version 14 swapped gives 12 | 0x80 = 0x8C, and version 2 unswapped gives 0. The
                // four version bits reach up to 17. The byte goes in first, so this relies on
                // WriteTypeTree adding to the array instead of replacing its contents.
                bytes.push_back(uint8_t((version - 2) | (swap ? 0x80 : 0)));
                WriteTypeTree(tree, bytes, version, swap);
                Emit("TypeTreeFuzzer", name + "-v" + std::to_string(version) + (swap ? "-be" : "-le"), bytes.data(),
                     bytes.size());
            }
        }

        // The class choice, the tree's length, the tree (flat, this machine's order), the data.
        dynamic_array<uint8_t> treeBytes(kMemTempAlloc), data(kMemTempAlloc);
        WriteTypeTree(tree, treeBytes, 14, false);
        WriteObjectToArray(object, data);
        // The class choice is the position in classes, not the class ID, which appears only in the
        // seed's name. Reordering the list changes what the byte selects.
        std::string input(1, char(index));
        const uint32_t treeSize = uint32_t(treeBytes.size());
        input.append(reinterpret_cast<const char*>(&treeSize), 4);
        input += Bytes(treeBytes) + Bytes(data);
        Emit("SafeBinaryReadFuzzer", name, input.data(), input.size());
    }
}
// The built-in shaders and small texts that reach every block of the language, each behind the
// byte that chooses the renderer (0: OpenGL with every capability off but fixed function).
void WriteShaderTexts()
{
    // Pairs of seed name and shader source. The files from the built-in shader folder come first,
    // followed by three texts written here.
    std::vector<std::pair<std::string, std::string>> texts;
    for (const char* file : {"Unlit-Color", "Unlit-Texture", "Diffuse", "Specular", "Sprite", "Internal-ErrorShader"})
    {
        std::string text, error;
        ReadShaderSourceFile(std::string(KAVRI_BUILTIN_SHADERS_DIR) + "/" + file + ".shader", text, error);
        texts.emplace_back(file, text);
    }
    texts.emplace_back("states", "Shader \"S\" { Category { Blend [_A] One, Zero One BlendOp Min ZTest Greater "
                                 "SubShader { Tags { Queue = Overlay } LOD 5 Pass { Stencil { Ref 1 CompBack Less "
                                 "ZFailFront IncrWrap } Fog { Mode Exp Density 0.5 } ColorMask RA AlphaTest Off "
                                 "Offset -1, [_U] } UsePass \"Base/P\" GrabPass { \"_G\" } } } Fallback \"Base\" }");
    texts.emplace_back("programs",
                       "Shader \"P\" { Properties { [Gamma] _T (\"T\", Cube) = \"\" { TexGen ObjectLinear } "
                       "_R (\"R\", Range(0, 1)) = 0.5 } SubShader { Pass { Program \"vp\" { SubProgram "
                       "\"opengl \" { Keywords { \"SHADOWS_NATIVE\" } Bind \"vertex\" ATTR0 Vector 0 [_C] "
                       "SetTexture 0 [_T] Cube \"!!GLSL\" } } SetTexture [_T] { Combine texture * primary "
                       "+ previous, one - texture Quad } } } }");
    // Covers an opening comment mark inside a block comment, a directive in capitals, both kinds
    // of line ending and a line comment after a brace.
    texts.emplace_back("directives", "/* a /* b */ */ #LINE 7\r\n#warning w\nShader \"D\" { // c\n }");
    for (const auto& [name, text] : texts)
    {
        // The string constructor with a count is needed for the zero byte; a plain "\0" literal
        // would be taken as an empty string and the renderer choice would be lost.
        const std::string input = std::string(1, '\0') + text;
        Emit("ShaderTextFuzzer", name, input.data(), input.size());
    }
}
} // namespace

// Small PNG and JPEG files of our encoders: with and without alpha, odd sizes, and each once
// more with the last byte's bit that asks for a compressing load.
void WriteImageFiles()
{
    const int formats[] = {kTexFormatRGBA32, kTexFormatRGB24};
    for (int format : formats)
    {
        // The format with alpha is 5 pixels wide and the one without is 9, both 3 high, so no side
        // is a power of two.
        Image image(format == kTexFormatRGBA32 ? 5 : 9, 3, format);
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int i = 0; i < image.GetRowBytes(); ++i)
                image.GetRowPtr(y)[i] = static_cast<uint8_t>(y * 40 + i * 13);
        dynamic_array<uint8_t> png(kMemTempAlloc), jpeg(kMemTempAlloc);
        // Both encoders have to succeed. Either failing ends the run, so no image seed is made
        // from a partly filled array.
        if (!EncodeImageToPNG(image, png) || !EncodeImageToJPEG(image, jpeg, 80))
            std::exit(1);
        for (const dynamic_array<uint8_t>* file : {&png, &jpeg})
        {
            const std::string name = std::string(file == &png ? "png-" : "jpeg-") + std::to_string(format);
            std::string bytes = Bytes(*file);
            Emit("ImageDecodingFuzzer", name, bytes.data(), bytes.size());
            bytes.push_back('\x01');
            Emit("ImageDecodingFuzzer", name + "-compressed", bytes.data(), bytes.size());
        }
    }
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: kavri-fuzz-seeds <folder>\n");
        return 2;
    }
    // Has to come before any writer runs, since Emit builds its paths from it.
    s_Root = argv[1];
    // The runtime is started before the writers, which produce engine objects and script
    // instances. A wrong argument count returns above, before any of this work.
    KavriFuzz::StartRuntime();
    KavriFuzz::FuzzScriptingManager();
    std::vector<std::string> files;
    // Must run before WriteContainers, which puts the last of these files into its streams and
    // archives. With an empty list it would fall back to the text "no file".
    WriteSerializedFiles(files);
    WriteContainers(files);
    WriteTypeTreesAndObjects();
    WriteScriptData();
    WriteImageFiles();
    WriteShaderTexts();
    // From here on the writers live in their own files and know nothing of the output folder; they
    // reach it only through the Emit pointer, which also keeps the count printed at the end.
    WriteMeshSeeds(&Emit);
    WriteAnimationClipSeeds(&Emit);
    WriteOcclusionSeeds(&Emit);
    WriteGISystemFileSeeds(&Emit);
    WriteAudioSeeds(&Emit);
    WriteTextSeeds(&Emit);
    WriteGameDescriptionSeeds(&Emit);
    WriteSpriteOutlineSeeds(&Emit);
    WriteBindingSeeds(&Emit);
    WriteAudioMixerSeeds(&Emit);
    WritePhysics2DSeeds(&Emit);
    WriteParticleSeeds(&Emit);
    WriteAnimatorConstantSeeds(&Emit);
    WriteContentStreamSeeds(&Emit);
    WriteTerrainSeeds(&Emit);
    WriteProceduralPackageSeeds(&Emit);
    WriteNavigationSeeds(&Emit);
    std::printf("%d seeds written to %s\n", s_Count, s_Root.c_str());
    return 0;
}
