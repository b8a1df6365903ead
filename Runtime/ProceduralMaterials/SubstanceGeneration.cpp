// The work done for one procedural material on the generator thread: applying input values,
// pushing changed inputs and the wanted outputs to the material's kit handle, handing image
// inputs to the kit when it asks for them, and running the kit's computation.
#include <cstring>
#include "External/ProceduralKit/ProceduralRuntime.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/ProceduralMaterials/SubstanceSystem.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Pairs a format the kit may request with the format extracted from the source texture. The two
// can differ: request 12 extracts three-byte RGB, which ApplyTextureInput reduces to one byte of
// luminance.
struct RequestedFormat
{
    int requested;
    int extracted;     // the Image format taken from the source
    int bytesPerPixel; // handed to the kit
};

// RGBA and RGB in 8 or 16 bits, and luminance in 8 or 16 bits.
const RequestedFormat kRequestedFormats[] = {
    {0, kTexFormatRGBA32, 4},  {8, kTexFormatRGB24, 3},  {12, kTexFormatRGB24, 1},
    {16, kTexFormatRGBA32, 8}, {24, kTexFormatRGB24, 6}, {28, kTexFormatRGB24, 2},
};

// Returns null for a request outside the table; ApplyTextureInput then logs the format and gives
// up.
const RequestedFormat* FindRequestedFormat(int requested)
{
    for (const RequestedFormat& format : kRequestedFormats)
        if (format.requested == requested)
            return &format;
    return nullptr;
}

// Requests 16, 24 and 28 have bit 0x10 set; 0, 8 and 12 do not.
bool IsSixteenBit(int requested) { return (requested & 0x10) != 0; }
// Both bits of 0xC must be set: 12 and 28 pass, while 8 and 24 have only one of them and are RGB.
bool IsLuminance(int requested) { return (requested & 0xC) == 0xC; }

// ApplyInputs skips these two inputs while kSubstanceFixedSizeAndSeed is set.
bool IsFixedName(const KavriStr& name) { return name == "$outputsize" || name == "$randomseed"; }
} // namespace

namespace Kavri
{
// Stores one value under the input lock. Nothing is pushed to the kit here unless relinking does
// so; the changed flag left by StoreInputValue makes the next ApplyInputs push it. An unknown name
// is ignored.
void ProceduralMaterial::ApplyInputValue(const KavriStr& name, const SubstanceValue& value)
{
    EngineMutex::AutoLock lock(InputLock());
    SubstanceInput* input = FindInput(m_Inputs, name.c_str());
    if (input == nullptr)
        return;
    // StoreInputValue stands first so that the value is stored whatever the loading behaviour; the
    // cache goes stale only if the clamped value really differs.
    if (StoreInputValue(*input, value) &&
        (m_LoadingBehavior == kSubstanceCache || m_LoadingBehavior == kSubstanceDoNothingAndCache))
        m_Flags |= kSubstanceCacheStale;
    // Setting the size or seed ends their fixed state. The flag is cleared so that ApplyInputs
    // stops skipping them, and the material is linked again on its own.
    if ((m_Flags & kSubstanceFixedSizeAndSeed) != 0 && IsFixedName(name))
    {
        m_Flags &= ~uint32_t(kSubstanceFixedSizeAndSeed);
        ReleaseLinkedData();
        PackSubstances({this});
    }
}

// Pushes twice, first values and then hints, each time inputs before outputs. The order matters:
// the value pass leaves the changed flags set, and the hint pass reads and clears them. Returns
// true when there is nothing to run, when the cache served everything or after a computation, and
// false when no output needed work.
bool ProceduralMaterial::Generate(SubstanceOutputs& outputs)
{
    if ((m_Flags & kSubstanceUnusable) != 0 || GetKitHandle() == nullptr)
        return true;
    std::set<uint32_t> cached;
    // When the cache does not settle the whole request, the UIDs in cached are still left out by
    // PushOutputs.
    if (LoadFromCache(cached))
        return true;
    SubstanceSystem* system = GetSubstanceSystem();
    system->ApplyGenerationBudget();
    std::set<uint32_t> generation;
    bool changed = false;
    ApplyInputs(changed, false, generation);
    // A readable material asks for all its outputs at each run, whether or not an input changed,
    // and the test below then starts the computation regardless of changed.
    if (IsReadable())
        for (ProceduralTexture* texture : m_GeneratedTextures)
            generation.insert(texture->GetAuthoredUID());
    PushOutputs(changed, false, generation, cached);
    ApplyInputs(changed, true, generation);
    PushOutputs(changed, true, generation, cached);
    ProceduralKit::Handle* handle = GetKitHandle();
    if (IsReadable() || changed)
    {
        if (handle->Start(0) != 0)
            ErrorStringObject("Failed to start substance computation", GetInstanceID());
        handle->Flush();
        SaveToCache(outputs, cached);
        return true;
    }
    handle->Flush();
    return false;
}

// The value pass (hint false) pushes new values and collects the outputs they alter in generation.
// The hint pass pushes no values; it sets changed and clears the flags.
void ProceduralMaterial::ApplyInputs(bool& changed, bool hint, std::set<uint32_t>& generation)
{
    ProceduralKit::Handle* handle = GetKitHandle();
    EngineMutex::AutoLock lock(InputLock());
    size_t slot = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        // Slots in m_TextureInputs follow the order of the image inputs alone. The count is
        // advanced before any continue, so a skipped image still uses up its slot: in float,
        // image, float, image, the last one has slot 1.
        size_t imageSlot = slot;
        if (input.internalType == kInternalImage)
            ++slot;
        if ((m_Flags & kSubstanceFixedSizeAndSeed) != 0 && IsFixedName(input.name))
            continue;
        if (hint)
        {
            // An input marked kInputCached is hinted even if its value is unchanged, and that flag
            // stays set. kInputNeverHint suppresses the push but still counts as a change.
            if ((input.flags & (kInputChanged | kInputCached)) != 0)
            {
                if ((input.flags & kInputNeverHint) == 0 &&
                    handle->PushInput(ProceduralKit::kPushHint, input.internalIndex, uint8_t(input.internalType),
                                      nullptr) != 0)
                    ErrorStringObject("Failed to apply substance input as hint", GetInstanceID());
                changed = true;
                input.flags &= ~uint32_t(kInputChanged);
            }
            // This flag made the value pass push an unchanged value again; it is cleared here,
            // after that pass has used it.
            if ((input.flags & kInputPushAgain) != 0)
            {
                changed = true;
                input.flags &= ~uint32_t(kInputPushAgain);
            }
            continue;
        }
        if ((input.flags & (kInputChanged | kInputPushAgain)) == 0)
            continue;
        int32_t ints[4];
        const void* value = nullptr;
        if (IsIntInternalType(input.internalType))
        {
            // Values are stored as floats, so integer inputs are converted for the push: 3.0
            // becomes 3, and huge values saturate instead of overflowing.
            for (int i = 0; i < 4; ++i)
                ints[i] = SaturatingTruncate(input.value.scalar[i]);
            value = ints;
        }
        else if (input.internalType >= 0 && input.internalType <= 3)
            value = input.value.scalar;
        else if (input.internalType == kInternalImage)
        {
            if (imageSlot < m_TextureInputs.size())
                value = m_TextureInputs[imageSlot].descriptor;
            else
                ErrorStringObject("failed to apply substance input image", GetInstanceID());
        }
        else
            ErrorStringObject("unsupported substance input type", GetInstanceID());
        if (value != nullptr && handle->PushInput(0, input.internalIndex, uint8_t(input.internalType), value) != 0)
            ErrorStringObject("Failed to apply substance input", GetInstanceID());
        // Only outputs that depend on a pushed input are queued, which is what keeps an edit from
        // regenerating the whole material.
        generation.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
    }
}

// Tells the kit which outputs to compute: those in generation and not in cached. Both sets hold
// authored UIDs, whereas the kit is given the linked ones.
void ProceduralMaterial::PushOutputs(bool& changed, bool hint, std::set<uint32_t>& generation,
                                     const std::set<uint32_t>& cached)
{
    // A texture with no uploaded width has nothing to show, so it is queued even if no input
    // changed. Doing this in the value pass is enough, as generation carries over to the hint
    // pass.
    if (!hint)
        for (ProceduralTexture* texture : m_GeneratedTextures)
            if (texture->GetDataWidth() == 0)
            {
                generation.insert(texture->GetAuthoredUID());
                changed = true;
            }
    SubstanceSystem* system = GetSubstanceSystem();
    system->m_OutputTextures.clear();
    std::vector<uint32_t> uids;
    for (ProceduralTexture* texture : m_GeneratedTextures)
        if (generation.count(texture->GetAuthoredUID()) != 0 && cached.count(texture->GetAuthoredUID()) == 0)
        {
            // The map is rebuilt at each call and keyed by linked UID, so a result that names its
            // output can be matched to its texture.
            system->m_OutputTextures[texture->GetOutputUID()] = texture;
            uids.push_back(texture->GetOutputUID());
        }
    // With nothing to compute, changed is reset too, even if an input had set it; otherwise
    // Generate would start the kit for no output.
    if (uids.empty())
    {
        generation.clear();
        changed = false;
        return;
    }
    uint32_t flags =
        hint ? (ProceduralKit::kPushHint | ProceduralKit::kPushOutputUids) : ProceduralKit::kPushOutputUids;
    if (GetKitHandle()->PushOutputs(flags, uids.data(), uids.size()) != 0)
        ErrorStringObject("Failed to apply substance texture outputs", GetInstanceID());
}

// Answers the kit's request for an image input: finds its slot, rebuilds the slot's buffers if the
// request differs, fills them from the source texture and returns the descriptor through request.
void ProceduralMaterial::ApplyTextureInput(uint32_t inputIndex, ProceduralKit::ImageDescriptor& request)
{
    const SubstanceInput* found = nullptr;
    // Counts the image inputs that come before the match, giving the same slot numbering as
    // ApplyInputs.
    size_t slotIndex = 0;
    for (const SubstanceInput& input : m_Inputs)
    {
        if (input.internalIndex == inputIndex)
        {
            found = &input;
            break;
        }
        if (input.internalType == kInternalImage)
            ++slotIndex;
    }
    if (found == nullptr || slotIndex >= m_TextureInputs.size())
    {
        ErrorStringObject("Failed to push Substance texture input", GetInstanceID());
        return;
    }
    const RequestedFormat* format = FindRequestedFormat(request.requestedFormat);
    if (format == nullptr)
    {
        ErrorStringObject(
            Format("Failed to push Substance texture input : unsupported format %d for input %s of material %s",
                   int(request.requestedFormat), found->name.c_str(), GetName())
                .c_str(),
            GetInstanceID());
        return;
    }
    TextureInputSlot& slot = m_TextureInputs[slotIndex];
    ProceduralKit::ImageDescriptor& d = *slot.descriptor;
    // A requested size of 0 becomes 1. The descriptor keeps the raw request beside the adjusted
    // size, so the comparison below still matches when the same request returns.
    int width = std::max(1, int(request.requestedWidth)), height = std::max(1, int(request.requestedHeight));
    // The format test matters for 8-bit luminance: the conversion below leaves an Alpha8 image in
    // the slot, so the next request must restore an RGB24 one to extract into.
    if (d.requestedWidth != request.requestedWidth || d.requestedHeight != request.requestedHeight ||
        d.requestedFormat != request.requestedFormat || slot.image == nullptr ||
        slot.image->GetFormat() != format->extracted)
    {
        d = request;
        d.width = uint16_t(width);
        d.height = uint16_t(height);
        d.pixelFormat = request.requestedFormat;
        d.mipCount = request.requestedMipCount;
        d.channelOrder = 0;
        if (slot.image == nullptr)
            slot.image = new Image();
        slot.image->Reformat(width, height, format->extracted);
        if (slot.convertedBuffer != nullptr)
            KAVRI_FREE(kMemSubstance, slot.convertedBuffer);
        slot.convertedBuffer = nullptr;
        // An Image here holds 8-bit components, so 16-bit requests need a separate buffer: 256 x
        // 256 RGBA takes 256 * 256 * 8 = 524,288 bytes.
        if (IsSixteenBit(request.requestedFormat))
        {
            slot.convertedBuffer = KAVRI_MALLOC_ALIGNED_NULL(
                kMemSubstance, size_t(width) * size_t(height) * size_t(format->bytesPerPixel), 16);
            if (slot.convertedBuffer == nullptr)
            {
                ErrorString("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                return;
            }
            d.data = slot.convertedBuffer;
        }
        else
            d.data = slot.image->GetImageData();
    }
    Texture2D* source = slot.texture;
    Image& image = *slot.image;
    if (source != nullptr && source->ExtractImage(image, 0))
    {
        // The rows are flipped before any conversion, so the converted buffers take on the flipped
        // order too.
        image.FlipImageY();
        size_t pixels = size_t(width) * size_t(height);
        uint8_t* rgb = image.GetImageData();
        if (IsLuminance(request.requestedFormat) && !IsSixteenBit(request.requestedFormat))
        {
            // Luminance is the plain average of the three components, rounded down: 255, 128 and 0
            // give 383 / 3 = 127. The RGB image can be deleted only after this loop has read it.
            auto* grey = new Image(width, height, kTexFormatAlpha8);
            for (size_t i = 0; i < pixels; ++i)
                grey->GetImageData()[i] = uint8_t((rgb[i * 3] + rgb[i * 3 + 1] + rgb[i * 3 + 2]) / 3);
            delete slot.image;
            slot.image = grey;
            d.data = grey->GetImageData();
        }
        else if (IsLuminance(request.requestedFormat))
        {
            // The sum is scaled before dividing to keep the fraction: white gives 765 * 256 / 3 =
            // 65280, which fits 16 bits, while the product itself needs int.
            auto* out = static_cast<uint16_t*>(slot.convertedBuffer);
            for (size_t i = 0; i < pixels; ++i)
                out[i] = uint16_t(((rgb[i * 3] + rgb[i * 3 + 1] + rgb[i * 3 + 2]) * 256) / 3);
        }
        else if (IsSixteenBit(request.requestedFormat))
        {
            auto* out = static_cast<uint16_t*>(slot.convertedBuffer);
            // Despite its name this counts components: 8 / 2 = 4 per RGBA pixel, 6 / 2 = 3 per RGB
            // pixel. Multiplying by 257 maps 0 to 0 and 255 to 65535, the full 16-bit range.
            size_t bytes = pixels * size_t(format->bytesPerPixel / 2);
            for (size_t i = 0; i < bytes; ++i)
                out[i] = uint16_t(rgb[i] * 257);
        }
    }
    else if (source != nullptr)
    {
        ErrorStringObject("Incorrect ProceduralMaterial input", GetInstanceID());
        ErrorStringObject(
            source->GetSharedTextureData() != nullptr
                ? "ProceduralMaterial: Texture input is compressed in undecompressable format, you should switch it to "
                  "RAW, then reimport the material"
                : "ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport",
            source->GetInstanceID());
        image.ClearImage(ColorRGBA32(255, 0, 0, 255));
    }
    else
        image.ClearImage(ColorRGBA32(0, 0, 0, 0));
    // The kit reads the image from the descriptor it asked with.
    request = d;
    GetSubstanceSystem()->RegisterTextureInputUser(GetKitHandle(), this);
}

// A null image makes the next ApplyTextureInput rebuild the slot, including the descriptor's data
// pointer. The descriptors and converted buffers are left alone.
void ProceduralMaterial::ReleaseTextureInputImages()
{
    for (TextureInputSlot& slot : m_TextureInputs)
    {
        delete slot.image;
        slot.image = nullptr;
    }
}
} // namespace Kavri
