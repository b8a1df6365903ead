/*
 * Reads fields by name from data laid out by a stored type tree, which may differ from what the
 * C++ code expects. BeginTransfer finds a child of the open node through LookUpChild and pushes it
 * on a stack; EndTransfer pops it, so the two must nest and pair up. LookUpChild replays a step of
 * the node's read plan when one applies, and otherwise compares names, recording steps that
 * EndTransfer publishes as a plan. The Walk functions work out where a child begins by stepping
 * over the siblings before it, and an array cursor advances with each element lookup.
 */
#include "Runtime/SerializationTransfer/SafeBinaryRead/SafeBinaryRead.h"

#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/AllowNameConversions.h"
#include "Runtime/SerializationTransfer/SafeBinaryRead/ConverterTable.h"

namespace
{
// A lower bound of the bytes one stored value of the node occupies: its size when fixed, the
// count of an array, else the sum over its children. Counts of stored arrays are checked
// against the remaining data with it.
uint64_t MinimumStoredSize(const TypeTreeIterator& node)
{
    const TypeNode& data = node.GetNode();
    if (data.m_ByteSize >= 0 && (data.m_MetaFlag & kMetaDescendantAligns) == 0)
        return uint64_t(data.m_ByteSize);
    if (data.m_IsArray)
        return 4;
    // Alignment padding is left out of the sum, so the result stays a lower bound. A node holding
    // a 4-byte integer and an array gives 4 + 4 = 8, however many elements the array has.
    uint64_t size = 0;
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        size += MinimumStoredSize(child);
    return size;
}

const int32_t kNoCachedElement = 0x7FFFFFFF;

// The body tag of an array's own node (its lookups are the reader's own, for every container).
const char kArrayNodeBody = 0;
} // namespace

SafeBinaryRead::SafeBinaryRead()
    : m_BaseBytePosition(0), m_BaseByteSize(0), m_CurrentStackInfo(nullptr), m_CurrentArrayPosition(nullptr),
      m_DidReadLastProperty(false), m_AllowNameConversions(nullptr), m_TypelessDataPosition(0),
      m_RecordedSteps(kMemSerialization), m_LastPlanTree(nullptr), m_LastPlanNode(0), m_LastPlanBody(nullptr),
      m_LastPlan(nullptr), m_LastPlanRefused(false), m_ReadPlansEnabled(true)
{
}

SafeBinaryRead::~SafeBinaryRead() {}

CachedReader& SafeBinaryRead::Init(const TypeTreeIterator& oldBase, size_t bytePosition, size_t byteSize,
                                   TransferInstructionFlags flags, MemLabelId label)
{
    m_OldBaseType = oldBase;
    m_BaseBytePosition = bytePosition;
    m_BaseByteSize = byteSize;
    m_Flags = flags;
    m_MemLabel = label;
    m_UserData = nullptr;
    m_DidReadLastProperty = false;
    m_AllowNameConversions = nullptr;
    m_PositionInStack.clear();
    m_ArrayPositions.clear();
    m_WalkEnds.clear();
    m_CurrentStackInfo = nullptr;
    m_CurrentArrayPosition = nullptr;
    m_RecordedSteps.clear();
    // Clearing the tree is enough to make AttachPlan search again, because it compares the tree as
    // well as the node and body. A plan kept across objects could belong to a tree that has since
    // been freed.
    m_LastPlanTree = nullptr;
    m_LastPlan = nullptr;
    m_LastPlanRefused = false;
    return m_Cache;
}

// Starts this reader at the node the other has open, or at its root when none is, with the bytes
// from there to the end of the other's range. For a range of 50 bytes at 100 and a node open at
// 120, this one gets 30 bytes at 120.
CachedReader& SafeBinaryRead::Init(SafeBinaryRead& other)
{
    TypeTreeIterator base = other.m_OldBaseType;
    size_t position = other.m_BaseBytePosition;
    if (other.m_CurrentStackInfo != nullptr)
    {
        base = other.m_CurrentStackInfo->type;
        position = other.m_CurrentStackInfo->bytePosition;
    }
    const size_t end = other.m_BaseBytePosition + other.m_BaseByteSize;
    const size_t size = position <= end ? end - position : 0;
    Init(base, position, size, other.m_Flags, other.m_MemLabel);
    // Set after Init, which resets it to null.
    m_AllowNameConversions = other.m_AllowNameConversions;
    m_Cache.BeginReading(other.m_Cache.GetCacher(), position, size);
    return m_Cache;
}

void SafeBinaryRead::OverrideRootTypeName(const char* typeName)
{
    if (m_CurrentStackInfo != nullptr)
        m_CurrentStackInfo->currentTypeName = typeName;
}

void SafeBinaryRead::SetVersion(int version)
{
    if (m_CurrentStackInfo != nullptr)
        m_CurrentStackInfo->version = version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    return m_CurrentStackInfo != nullptr && m_CurrentStackInfo->type->m_Version == m_CurrentStackInfo->version;
}

bool SafeBinaryRead::IsOldVersion(int version) const
{
    return m_CurrentStackInfo != nullptr && m_CurrentStackInfo->type->m_Version == version;
}

bool SafeBinaryRead::IsVersionSmallerOrEqual(int version) const
{
    return m_CurrentStackInfo != nullptr && m_CurrentStackInfo->type->m_Version <= version;
}

TypeTreeIterator SafeBinaryRead::GetActiveOldTypeTreeIterator() const
{
    return m_CurrentStackInfo != nullptr ? m_CurrentStackInfo->type : TypeTreeIterator();
}

void SafeBinaryRead::PushPosition(const TypeTreeIterator& type, const char* typeName, size_t position, const void* body)
{
    m_CurrentStackInfo = m_PositionInStack.push(ReadPosition{type, typeName, position, 1, position, type.Children(),
                                                             nullptr, nullptr, 0, 0, kNotRecording, body});
    if (body != nullptr && m_ReadPlansEnabled)
        AttachPlan(*m_CurrentStackInfo);
}

// Remembers the last pair searched for, including a failed search, so that consecutive elements of
// an array do not probe the table each time. A node then replays its plan, starts recording or,
// when the tree had no room, does neither.
void SafeBinaryRead::AttachPlan(ReadPosition& info)
{
    const TypeTree* tree = info.type.GetTree();
    const uint32_t node = uint32_t(info.type.GetIndex());
    if (tree != m_LastPlanTree || node != m_LastPlanNode || info.body != m_LastPlanBody)
    {
        m_LastPlanTree = tree;
        m_LastPlanNode = node;
        m_LastPlanBody = info.body;
        m_LastPlan = FindReadPlan(*tree, node, info.body);
        m_LastPlanRefused = false;
    }
    if (m_LastPlan != nullptr)
    {
        info.plan = m_LastPlan;
        info.planStepCount = m_LastPlan->stepCount;
    }
    else if (!m_LastPlanRefused)
    {
        // All open nodes record into one buffer, each above the one that encloses it. If the outer
        // node has recorded 1 step, the inner starts at 1, and FinishRecording cuts the buffer
        // back to 1 before the outer adds its next.
        info.recordStart = uint32_t(m_RecordedSteps.size());
    }
}

void SafeBinaryRead::RecordStep(ReadPosition& info, const ReadPlanStep& step)
{
    // Past the limit the plan keeps its first steps: the lookups after them go by name. An
    // array's own node keeps the count's lookup, the element probe and the first element's
    // lookup (the others repeat the last one, one per element).
    const size_t limit = info.body == &kArrayNodeBody ? 3 : kMaxReadPlanSteps;
    if (m_RecordedSteps.size() - info.recordStart < limit)
        m_RecordedSteps.push_back(step);
}

void SafeBinaryRead::FinishRecording(ReadPosition& info)
{
    const uint32_t start = info.recordStart;
    info.recordStart = kNotRecording;
    const TypeTree* tree = info.type.GetTree();
    const uint32_t node = uint32_t(info.type.GetIndex());
    const ReadPlan* plan =
        PublishReadPlan(*tree, node, info.body, m_RecordedSteps.data() + start, m_RecordedSteps.size() - start);
    m_RecordedSteps.resize_uninitialized(start);
    m_LastPlanTree = tree;
    m_LastPlanNode = node;
    m_LastPlanBody = info.body;
    m_LastPlan = plan;
    // Null means the tree is full: the pair is then not recorded again while it stays the last one
    // attached.
    m_LastPlanRefused = plan == nullptr;
    info.plan = plan;
    info.planStepCount = plan != nullptr ? plan->stepCount : 0;
}

bool SafeBinaryRead::IsNameAllowed(const char* storedName, const char* typeName, const char* name) const
{
    if (typeName == nullptr)
        return false;
    if (m_AllowNameConversions != nullptr && m_AllowNameConversions->IsAllowed(typeName, name, storedName))
        return true;
    return GetAllowNameConversions().IsAllowed(typeName, name, storedName);
}

// Returns kNotFound with nothing opened, or another result with the node open, in which case the
// caller must call EndTransfer. With no node open yet it opens the root instead of searching
// children.
int SafeBinaryRead::BeginTransfer(const char* name, const char* typeString, ConversionFunction** converter,
                                  bool acceptOtherType, const void* body)
{
    if (converter != nullptr)
        *converter = nullptr;
    m_DidReadLastProperty = false;

    if (m_CurrentStackInfo == nullptr)
    {
        const int result = BeginRootTransfer(name, typeString);
        if (result != kNotFound && body != nullptr && m_ReadPlansEnabled)
        {
            m_CurrentStackInfo->body = body;
            AttachPlan(*m_CurrentStackInfo);
        }
        return result;
    }

    TypeTreeIterator found;
    size_t position = 0;
    const int result = LookUpChild(name, typeString, converter, acceptOtherType, found, position);
    if (result != kNotFound)
        PushPosition(found, typeString, position, body);
    return result;
}

// Finds a scalar without the cost of a push: the caller reads at position and must not call
// EndTransfer. Only kNeedsConversion leaves the node open, because a converter is handed the
// reader and not the position, and there the caller has to close it.
int SafeBinaryRead::BeginScalarTransfer(const char* name, const char* typeString, ConversionFunction** converter,
                                        size_t& position)
{
    *converter = nullptr;
    m_DidReadLastProperty = false;

    if (m_CurrentStackInfo == nullptr)
    {
        // A scalar as the root: opened and closed around nothing but its own bytes.
        const int result = BeginRootTransfer(name, typeString);
        if (result != kNotFound)
        {
            position = m_CurrentStackInfo->bytePosition;
            EndTransfer();
        }
        return result;
    }

    TypeTreeIterator found;
    const int result = LookUpChild(name, typeString, converter, false, found, position);
    if (result == kNeedsConversion)
        PushPosition(found, typeString, position);
    else if (result != kNotFound)
        m_DidReadLastProperty = true; // what closing it would set
    return result;
}

int SafeBinaryRead::BeginRootTransfer(const char* name, const char* typeString)
{
    if (m_OldBaseType.IsNull())
        return kNotFound;
    // A differing root name is reported but the root is opened all the same, and its stored type
    // is not compared with typeString.
    if (!TypeTreeNamesEqual(m_OldBaseType.Name(), name))
        ErrorString("name != m_OldBaseType.Name ()");
    PushPosition(m_OldBaseType, typeString, m_BaseBytePosition);
    return kMatchesType;
}

// Tries the next step of the plan first. The names are compared by pointer, and the step must also
// start from the child the cursor is on, because its skip count is relative to that child.
int SafeBinaryRead::LookUpChild(const char* name, const char* typeString, ConversionFunction** converter,
                                bool acceptOtherType, TypeTreeIterator& foundNode, size_t& foundPosition)
{
    ReadPosition& info = *m_CurrentStackInfo;
    if (info.planStep < info.planStepCount)
    {
        const ReadPlanStep& step = info.plan->steps[info.planStep];
        if (step.name == name && step.typeString == typeString &&
            ((step.flags & ReadPlanStep::kAcceptOtherType) != 0) == acceptOtherType &&
            step.fromChild == info.cachedIterator.GetIndex())
        {
            // The step is used up even when it is not replayed, so that the following lookups stay
            // in line with theirs.
            ++info.planStep;
            const bool tablesHold =
                (step.flags & ReadPlanStep::kUsesTables) == 0 ||
                (step.readerRenames == m_AllowNameConversions && step.currentTypeName == info.currentTypeName &&
                 step.generation == GetSafeBinaryReadTablesGeneration());
            if ((step.flags & ReadPlanStep::kLive) == 0 && tablesHold)
                return ReplayStep(step, typeString, converter, foundNode, foundPosition);
            // The step's names or tables may differ from the recorded ones: by name, this time.
            return LookUpChildByName(name, typeString, converter, acceptOtherType, foundNode, foundPosition, nullptr);
        }
        // The body asked for something else than the plan holds: by name from here on.
        info.planStep = kPlanDiverged;
    }
    if (info.recordStart == kNotRecording)
        return LookUpChildByName(name, typeString, converter, acceptOtherType, foundNode, foundPosition, nullptr);
    ReadPlanStep step;
    const int result = LookUpChildByName(name, typeString, converter, acceptOtherType, foundNode, foundPosition, &step);
    RecordStep(info, step);
    return result;
}

// Does to the cursor, the bounds checks and the out-parameters what the lookup by name did, using
// the recorded child index instead of names.
int SafeBinaryRead::ReplayStep(const ReadPlanStep& step, const char* typeString, ConversionFunction** converter,
                               TypeTreeIterator& foundNode, size_t& foundPosition)
{
    ReadPosition& info = *m_CurrentStackInfo;
    // The passes that failed walked over fields whose size is not fixed: so does the replay (the
    // walk reads their counts and checks them against the data).
    if (step.flags & ReadPlanStep::kWalkFirstPass)
        WalkSiblings(info.cachedIterator, TypeTreeIterator(), info.cachedBytePosition);
    // The cursor stays where it was on a failed lookup, as it does by name, so the next step's
    // fromChild still matches.
    if (step.found == 0)
    {
        if (step.flags & ReadPlanStep::kWalkSecondPass)
            WalkSiblings(info.type.Children(), TypeTreeIterator(), info.bytePosition);
        return kNotFound;
    }

    const TypeTreeIterator found(info.type.GetTree(), step.found);
    const bool fromFirstChild = (step.flags & ReadPlanStep::kFromFirstChild) != 0;
    size_t position = fromFirstChild ? info.bytePosition : info.cachedBytePosition;
    if (step.flags & ReadPlanStep::kSkipFixed)
        position += step.skipBytes;
    else
        position = WalkSiblings(fromFirstChild ? info.type.Children() : info.cachedIterator, found, position);

    // The cursor keeps the position of the array's first element. MoveToArrayElement adds the
    // index each time, so storing its result here would count the earlier elements twice.
    info.cachedIterator = found;
    info.cachedBytePosition = position;
    if ((step.flags & ReadPlanStep::kArrayElement) != 0 && info.array != nullptr)
        position = MoveToArrayElement(info, found, position);
    foundNode = found;
    foundPosition = position;
    if (step.result == kNeedsConversion && converter != nullptr)
        *converter = step.converter;
    return step.result;
}

namespace
{
// Walk takes WalkVariable's way over the node (it reads counts).
bool WalksVariable(const TypeNode& node)
{
    return node.m_ByteSize < 0 || (node.m_MetaFlag & kMetaDescendantAligns) != 0;
}
} // namespace

// Remembers where a variable-sized sibling ended, so that a second pass from the first child does
// not walk it again. The key includes the start position, because the same node can occur at many
// positions in an array.
size_t SafeBinaryRead::WalkSibling(const TypeTreeIterator& node, size_t position)
{
    if (!WalksVariable(node.GetNode()))
        return Walk(node, position);
    const WalkStart start{node.GetTree(), node.GetIndex(), position};
    const auto remembered = m_WalkEnds.find(start);
    if (remembered != m_WalkEnds.end())
        return remembered->second;
    const size_t end = Walk(node, position);
    if (m_WalkEnds.size() >= kMaxRememberedWalks)
        m_WalkEnds.clear();
    m_WalkEnds.emplace(start, end);
    return end;
}

size_t SafeBinaryRead::WalkSiblings(TypeTreeIterator child, const TypeTreeIterator& end, size_t position)
{
    for (; !child.IsNull() && child != end; child = child.Next())
        position = WalkSibling(child, position);
    return position;
}

// Looks from child onward and returns the position where the match begins. The two flags cover
// just the children passed over: walkedVariable says that counts may have been read, walkedUnfixed
// that the distance may differ in the next object.
SafeBinaryRead::ChildSearch SafeBinaryRead::SearchChildren(TypeTreeIterator child, size_t position, const char* name,
                                                           bool olderNames)
{
    const ReadPosition& info = *m_CurrentStackInfo;
    ChildSearch search;
    for (; !child.IsNull(); child = child.Next())
    {
        if (TypeTreeNamesEqual(child.Name(), name) ||
            (olderNames && IsNameAllowed(child.Name(), info.currentTypeName, name)))
        {
            search.found = child;
            break;
        }
        search.walkedVariable = search.walkedVariable || WalksVariable(child.GetNode());
        search.walkedUnfixed = search.walkedUnfixed || !IsFixedSizeStoredNode(child.GetNode());
        position = WalkSibling(child, position);
    }
    search.position = position;
    return search;
}

// A failed lookup has also tried the older names under the open node's type name, so that name
// must be immutable along with the two asked for; otherwise the step is live.
ReadPlanStep SafeBinaryRead::NotFoundStep(const char* name, const char* typeString, uint16_t flags) const
{
    const ReadPosition& info = *m_CurrentStackInfo;
    ReadPlanStep step{name,
                      typeString,
                      info.currentTypeName,
                      m_AllowNameConversions,
                      nullptr,
                      GetSafeBinaryReadTablesGeneration(),
                      uint32_t(info.cachedIterator.GetIndex()),
                      0,
                      0,
                      int16_t(kNotFound),
                      flags};
    if (!IsImmutableText(name) || !IsImmutableText(typeString) || !IsImmutableText(info.currentTypeName))
        step.flags |= ReadPlanStep::kLive;
    return step;
}

ReadPlanStep SafeBinaryRead::FoundStep(const char* name, const char* typeString, ConversionFunction* converter,
                                       uint32_t fromChild, const TypeTreeIterator& found, size_t skipped, int result,
                                       uint16_t flags) const
{
    const ReadPosition& info = *m_CurrentStackInfo;
    const bool usesTables = (flags & ReadPlanStep::kUsesTables) != 0;
    if (!IsImmutableText(name) || !IsImmutableText(typeString) ||
        (usesTables && !IsImmutableText(info.currentTypeName)))
        flags |= ReadPlanStep::kLive;
    // A direct step must be decided by the start child and a byte count alone, so each flag that
    // brings in tables, a second pass, a walk or an array index rules it out.
    const uint16_t notDirect = ReadPlanStep::kAcceptOtherType | ReadPlanStep::kLive | ReadPlanStep::kUsesTables |
                               ReadPlanStep::kFromFirstChild | ReadPlanStep::kWalkFirstPass |
                               ReadPlanStep::kArrayElement;
    if (result > 0 && (flags & ReadPlanStep::kSkipFixed) != 0 && (flags & notDirect) == 0)
        flags |= ReadPlanStep::kDirectScalar;
    if ((flags & ReadPlanStep::kSkipFixed) == 0)
        skipped = 0;
    return ReadPlanStep{name,
                        typeString,
                        info.currentTypeName,
                        m_AllowNameConversions,
                        converter,
                        GetSafeBinaryReadTablesGeneration(),
                        fromChild,
                        uint32_t(found.GetIndex()),
                        uint32_t(skipped),
                        int16_t(result),
                        flags};
}

int SafeBinaryRead::LookUpChildByName(const char* name, const char* typeString, ConversionFunction** converter,
                                      bool acceptOtherType, TypeTreeIterator& foundNode, size_t& foundPosition,
                                      ReadPlanStep* trace)
{
    ReadPosition& info = *m_CurrentStackInfo;
    uint16_t flags = acceptOtherType ? ReadPlanStep::kAcceptOtherType : 0;

    // From the child where the last lookup succeeded onward: fields read in stored order are
    // found at once.
    size_t start = info.cachedBytePosition;
    // Only the exact name counts here, so an exact match from the cursor onward wins over an older
    // name anywhere.
    ChildSearch search = SearchChildren(info.cachedIterator, start, name, false);

    // Else from the first child, also under an allowed older name.
    if (search.found.IsNull())
    {
        // Taken from the first pass now, as the second search overwrites it.
        if (search.walkedVariable)
            flags |= ReadPlanStep::kWalkFirstPass;
        // Even an exact match in the second pass depends on the tables, because an allowed older
        // name on an earlier child would have won.
        flags |= ReadPlanStep::kFromFirstChild | ReadPlanStep::kUsesTables;
        start = info.bytePosition;
        search = SearchChildren(info.type.Children(), start, name, true);
        if (search.found.IsNull())
        {
            if (trace != nullptr)
                *trace = NotFoundStep(name, typeString,
                                      search.walkedVariable ? flags | ReadPlanStep::kWalkSecondPass : flags);
            return kNotFound;
        }
    }

    // Kept in locals until the end: the out-parameters may alias anything.
    const TypeTreeIterator found = search.found;
    size_t position = search.position;
    // Read before the cursor moves, since a replay compares it with the cursor as it stands at the
    // start of the lookup.
    const uint32_t fromChild = uint32_t(info.cachedIterator.GetIndex());
    info.cachedIterator = found;
    info.cachedBytePosition = position;
    // A byte count a step can hold (stored sizes are untrusted: a larger one is walked).
    if (!search.walkedUnfixed && position - start <= UINT32_MAX)
        flags |= ReadPlanStep::kSkipFixed;

    // The element of an array: the one at the array's current index.
    if (info.type->m_IsArray && found != info.type.Children())
    {
        flags |= ReadPlanStep::kArrayElement;
        if (info.array != nullptr)
            position = MoveToArrayElement(info, found, position);
    }
    foundNode = found;
    foundPosition = position;

    int result;
    ConversionFunction* foundConverter = nullptr;
    if (!acceptOtherType && !TypeTreeNamesEqual(found.Type(), typeString))
    {
        // The step does not record whether the caller passed a converter, so one is looked up for
        // the trace in either case.
        if (converter != nullptr || trace != nullptr)
            foundConverter = FindConverter(found.Type(), typeString);
        if (converter != nullptr)
            *converter = foundConverter;
        flags |= ReadPlanStep::kUsesTables;
        result = kNeedsConversion;
    }
    else
    {
        result = IsFixedSizeStoredNode(found.GetNode()) ? kFastPathMatchesType : kMatchesType;
    }

    // The distance is taken from the cursor and not from position, which may already have moved to
    // a later element.
    if (trace != nullptr)
        *trace = FoundStep(name, typeString, foundConverter, fromChild, found, info.cachedBytePosition - start, result,
                           flags);
    return result;
}

// Turns the position of element 0 into that of the current index and advances the index, so
// successive lookups give successive elements.
size_t SafeBinaryRead::MoveToArrayElement(ReadPosition& info, const TypeTreeIterator& element, size_t position)
{
    ArrayCursor& cursor = *info.array;
    const int32_t index = cursor.arrayPosition;
    if (IsFixedSizeStoredNode(element.GetNode()))
    {
        // With 12-byte elements from 100, index 3 lies at 100 + 3 * 12 = 136.
        position += size_t(index) * size_t(element->m_ByteSize);
    }
    else
    {
        int32_t start = 0;
        // Goes on from the last element located when it is not past the index: from 4 to 5 one
        // element is walked instead of five. An index that moved back starts again at element 0.
        if (cursor.cachedBytePosition != kNoPosition && cursor.cachedArrayPosition <= index)
        {
            start = cursor.cachedArrayPosition;
            position = cursor.cachedBytePosition;
        }
        // Once one element's walk showed what every element takes, the others are not walked:
        // walking each would cost the element's whole tree per element (a wide tree of empty
        // fields under a count its bytes allow made that seconds).
        if (cursor.elementBytes != kNoPosition)
            position += size_t(index - start) * cursor.elementBytes;
        else
            position = WalkElements(element, position, index - start, &cursor.elementBytes);
        cursor.cachedArrayPosition = index;
        cursor.cachedBytePosition = position;
    }
    cursor.arrayPosition = index + 1;
    return position;
}

void SafeBinaryRead::EndTransfer()
{
    // Publishing needs the node's tree, index and body, so it comes before the pop.
    if (m_CurrentStackInfo != nullptr && m_CurrentStackInfo->recordStart != kNotRecording)
        FinishRecording(*m_CurrentStackInfo);
    m_CurrentStackInfo = m_PositionInStack.pop();
    m_DidReadLastProperty = true;
}

// Opens the array node, reads its count into size and pushes a cursor at index 0. On true the
// caller must call EndArrayTransfer; on false nothing was opened and size is untouched.
bool SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeString, int32_t& size)
{
    if (BeginTransfer(name, typeString, nullptr, false, &kArrayNodeBody) == kNotFound)
        return false;

    ConversionFunction* converter = nullptr;
    const int result = BeginTransfer("size", "int", &converter, false);
    if (result != kNotFound)
    {
        bool stored = true;
        if (result > 0)
            ReadStoredValue(size);
        else if (converter != nullptr)
            stored = converter(&size, *this);
        else
            stored = false;
        // The elements follow the count.
        const size_t elementsStart = Walk(m_CurrentStackInfo->type, m_CurrentStackInfo->bytePosition);
        EndTransfer();

        if (stored)
        {
            TypeTreeIterator element = m_CurrentStackInfo->type.Children();
            if (!element.IsNull())
                element = element.Next();
            // CheckStoredCount also refuses a negative count. The second test covers an array
            // without an element node, where no such check is made.
            if (!element.IsNull() && !CheckStoredCount(size, element, elementsStart))
                size = 0;
            else if (size < 0)
                size = 0;
            m_TypelessDataPosition = elementsStart;
        }
    }

    m_CurrentArrayPosition = m_ArrayPositions.push(ArrayCursor{0, kNoPosition, kNoCachedElement, kNoPosition});
    m_CurrentStackInfo->array = m_CurrentArrayPosition;
    return true;
}

void SafeBinaryRead::EndArrayTransfer()
{
    m_CurrentArrayPosition = m_ArrayPositions.pop();
    EndTransfer();
}

// Reads just the count and closes the array. The position left in m_TypelessDataPosition is for
// TransferTypelessData, which has to come before another array is opened, as that overwrites it.
void SafeBinaryRead::TransferTypeless(uint32_t* size, const char* name, TransferMetaFlags)
{
    int32_t count = 0;
    // Cleared first, so that a count which could not be read leaves it unset and gives size 0.
    m_TypelessDataPosition = kNoPosition;
    if (!BeginArrayTransfer(name, "TypelessData", count))
    {
        *size = 0;
        return;
    }
    *size = m_TypelessDataPosition != kNoPosition && count > 0 ? uint32_t(count) : 0;
    EndArrayTransfer();
}

void SafeBinaryRead::TransferTypelessData(uint32_t size, void* data, TransferMetaFlags)
{
    if (size == 0 || m_TypelessDataPosition == kNoPosition)
        return;
    m_Cache.SetPosition(m_TypelessDataPosition);
    if (data != nullptr)
        m_Cache.Read(data, size);
    else
        m_Cache.Skip(size);
}

// Tells whether count elements can fit between position and the object's end. With 40 bytes left
// and elements of at least 8, a count of 5 passes and 6 fails.
bool SafeBinaryRead::CheckStoredCount(int64_t count, const TypeTreeIterator& element, size_t position)
{
    const size_t end = m_BaseBytePosition + m_BaseByteSize;
    const size_t remaining = position <= end ? end - position : 0;
    if (count >= 0)
    {
        // An element takes at least one byte, so that counts of empty elements stay bounded too.
        const uint64_t elementSize = std::max<uint64_t>(1, MinimumStoredSize(element));
        if (uint64_t(count) <= remaining / elementSize)
            return true;
    }
    // The count cannot fit: fail the way a read past the object's data fails.
    m_Cache.SetPosition(std::min(position, end));
    m_Cache.CheckReadable(remaining + 1);
    return false;
}

// Walks elements until one proves that all take the same bytes, then multiplies. If the first of
// 10 takes 8 bytes and reads no count, the other nine add 9 * 8 = 72. The size is handed in and
// out through elementBytes, so a later call can start with it.
size_t SafeBinaryRead::WalkElements(const TypeTreeIterator& element, size_t position, int32_t count,
                                    size_t* elementBytes)
{
    if (count <= 0)
        return position;
    if (IsFixedSizeStoredNode(element.GetNode()))
        return position + size_t(count) * size_t(element->m_ByteSize);
    size_t uniform = elementBytes != nullptr ? *elementBytes : kNoPosition;
    for (int32_t i = 0; i < count && !m_Cache.IsOutOfBounds(); ++i)
    {
        if (uniform != kNoPosition)
        {
            position += size_t(count - i) * uniform;
            break;
        }
        const size_t from = position;
        const uint64_t countsBefore = m_CountsRead;
        position = Walk(element, position);
        // An element without counts can differ in size only through padding, which depends on the
        // position modulo 4. When it takes a multiple of 4 bytes, the next one starts at the same
        // remainder and so takes as many.
        if (m_CountsRead == countsBefore && (position - from) % 4 == 0)
            uniform = position - from;
    }
    if (elementBytes != nullptr)
        *elementBytes = uniform;
    return position;
}

size_t SafeBinaryRead::WalkVariable(const TypeTreeIterator& node, size_t position)
{
    const TypeNode& data = node.GetNode();
    if (data.m_IsArray)
    {
        int32_t count = 0;
        m_Cache.Read(count, position);
        // Tells WalkElements that this element's length came from the data, so it does not hold
        // for the next one.
        ++m_CountsRead;
        if (ConvertEndianess())
            SwapEndianBytes(count);
        position += 4;
        TypeTreeIterator element = node.Children();
        if (!element.IsNull())
            element = element.Next();
        // An array whose count cannot fit ends right after the count, so such a count does not set
        // off a long loop.
        if (!element.IsNull() && CheckStoredCount(count, element, position))
            position = WalkElements(element, position, count);
    }
    else
    {
        for (TypeTreeIterator child = node.Children(); !child.IsNull() && !m_Cache.IsOutOfBounds();
             child = child.Next())
            position = Walk(child, position);
    }
    // Rounds the absolute position up to a multiple of 4, not the distance from the node's start:
    // 13 becomes 16 and 16 stays.
    if (data.m_MetaFlag & kMetaAlignAfter)
        position = (position + 3) & ~size_t(3);
    return position;
}
