/*
 * Checks how messages get their numbers, how handlers are found for a class, and how MessageData
 * carries a payload. InitializeMessageIdentifiers writes an ID into each identifier; handlers are
 * then registered under those IDs in a ClassMessageTableRegistry, which spreads them to subclasses
 * before MessageHandler takes over its tables. That order is fixed, because a registration made
 * before the numbering would use an ID not yet assigned. The table tests use invented classes and
 * receivers that are only numbers, so handlers must not dereference them; each handler appends a
 * line to s_Received for the test to compare.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageHandler.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/Tests/MessageTestSupport.h"

using MessageTests::LogCapture;

// --- Numbering ---

TEST(MessageNumbering, NumbersTheEngineMessagesInByteOrderOfTheirNames)
{
    // Holds a reference, not a copy: the table is built before the numbering runs, and the loop
    // below must see the IDs written afterwards.
    struct Expected
    {
        const MessageIdentifier& identifier;
        int id;
    };
    // The ID of every engine message (-1: takes no part in the numbering).
    const Expected table[] = {
        {kEnterTrigger, 58},
        {kExitTrigger, 60},
        {kStayTrigger, 62},
        {kEnterContact, 17},
        {kExitContact, 19},
        {kStayContact, 21},
        {kCollisionEnter2D, 18},
        {kCollisionExit2D, 20},
        {kCollisionStay2D, 22},
        {kTriggerEnter2D, 59},
        {kTriggerExit2D, 61},
        {kTriggerStay2D, 63},
        {kJointBreak, 40},
        {kTransformChanged, 55},
        {kBeforeTransformParentChanged, 9},
        {kTransformParentChanged, 57},
        {kTransformChildrenChanged, 56},
        {kParticleCollisionEvent, 45},
        {kDidModifyValidity, 32},
        {kDidDeleteMesh, 31},
        {kDidModifyBounds, 30},
        {kDidModifyMesh, 29},
        {kLayerChanged, 41},
        {kDestroyedComponentNotification, -1},
        {kDidAddComponent, 25},
        {kDidRemoveComponent, 34},
        {kBecameVisible, 8},
        {kBecameInvisible, 7},
        {kOnWillRenderObject, 64},
        {kPreCull, 49},
        {kPostRender, 48},
        {kPreRender, 50},
        {kControllerColliderHit, 24},
        {kAnimatorMove, 2},
        {kAnimatorMoveBuiltin, 3},
        {kAnimatorIK, 1},
        {kForceRecreateCollider, 0},
        {kServerInitialized, 53},
        {kPlayerConnected, 46},
        {kConnectedToServer, 23},
        {kPlayerDisconnected, 47},
        {kDisconnectedFromServer, 37},
        {kConnectionAttemptFailed, 38},
        {kMasterServerConnectionAttemptFailed, 39},
        {kDisconnectedFromMasterServer, 36},
        {kMasterServerEvent, 43},
        {kLevelWasLoaded, 42},
        {kPlayerPause, 5},
        {kPlayerFocus, 4},
        {kPlayerQuit, 6},
        {kTerrainChanged, 54},
        {kDidModifyAnimatorController, 26},
        {kDidModifyMotion, 33},
        {kDidVelocityChange, 35},
        {kDidModifyAvatar, 28},
        {kOnRectTransformRemoved, 52},
        {kDidModifyAudioMixer, 27},
        {kChangeAudioMixerFloat, 14},
        {kChangeAudioMixerMute, 15},
        {kChangeAudioMixerSolo, 16},
        {kChangeAudioMixerBypassGroupEffects, 12},
        {kChangeAudioMixerBypassSingleEffect, 13},
        {kOnRectTransformDimensionsChange, 51},
        {kMovieEvent, 44},
        {kCanvasGroupChanged, 10},
        {kCanvasHierarchyChanged, 11},
    };
    // Together with the size of the registered list, this makes a new engine message fail the test
    // until it is added to the table. One more message also shifts the IDs of all names that sort
    // after it.
    ASSERT_EQ(66u, sizeof(table) / sizeof(table[0]));

    // The engine messages are the whole registration list, in construction order.
    const MessageIdentifier::RegisteredList& registered = MessageIdentifier::GetRegisteredMessages();
    ASSERT_EQ(66u, registered.size());
    // Only the two ends are compared, which pins the construction order without repeating the
    // list.
    EXPECT_EQ(&kEnterTrigger, registered.front());
    EXPECT_EQ(&kCanvasHierarchyChanged, registered.back());

    LogCapture log;
    MessageHandler handler;
    // Writes the IDs into the global identifiers themselves, not into copies held by the handler.
    handler.InitializeMessageIdentifiers(registered);
    EXPECT_EQ("", log.GetText());
    // 66 registered messages less the one that takes no number, so valid IDs run from 0 to 64.
    EXPECT_EQ(65, handler.GetMessageCount());
    for (const Expected& entry : table)
    {
        EXPECT_EQ(entry.id, entry.identifier.messageID) << entry.identifier.name;
        // An identifier without a number has no entry to look up, so the checks from ID back to
        // name end here.
        if (entry.id < 0)
            continue;
        EXPECT_STREQ(entry.identifier.name, handler.MessageIDToName(entry.id));
        EXPECT_EQ(entry.identifier.parameterClassID, handler.MessageIDToParameter(entry.id)) << entry.identifier.name;
        // Name to ID and ID to name must be exact inverses for numbered messages.
        EXPECT_EQ(entry.id, handler.MessageNameToID(KavriStr(entry.identifier.name)));
    }
    EXPECT_EQ(-1, handler.MessageNameToID(KavriStr("OnDestroyedComponent")));

    // 38 is the ID of kConnectionAttemptFailed in the table above. The call returns the whole
    // identifier by value, with its options and script type.
    const MessageIdentifier copy = handler.MessageIDToMessageIdentifier(38);
    EXPECT_STREQ("OnFailedToConnect", copy.name);
    EXPECT_STREQ("NetworkConnectionError", copy.scriptParameterType);
    EXPECT_EQ(MessageIdentifier::kMessageToScripts, copy.options);
    EXPECT_EQ(38, copy.messageID);
}

namespace
{
// Builds an identifier that stays out of the global list. Registering it would break the count of
// 66 in the first test and leave a pointer to a local variable in the list. Tests pass these
// identifiers to a handler in a list of their own.
MessageIdentifier Local(const char* name, int options, int parameter = 0, const char* scriptType = nullptr)
{
    return MessageIdentifier(name, options, parameter, scriptType, MessageIdentifier::kDoNotRegister);
}
} // namespace

TEST(MessageNumbering, SortsNamesByByteValueWithShorterPrefixesFirst)
{
    MessageIdentifier lower = Local("Ona", 0);
    MessageIdentifier prefix = Local("On", 0);
    MessageIdentifier upper = Local("OnB", 0);
    MessageIdentifier longer = Local("OnBa", 0);
    // Deliberately unsorted. By byte value the order is "On", "OnB", "OnBa", "Ona": a prefix
    // precedes longer names, and "B" (0x42) comes before "a" (0x61), so the longer "OnBa" still
    // precedes "Ona".
    MessageIdentifier::RegisteredList list = {&lower, &prefix, &upper, &longer};

    MessageHandler handler;
    handler.InitializeMessageIdentifiers(list);
    EXPECT_EQ(0, prefix.messageID);
    EXPECT_EQ(1, upper.messageID);
    EXPECT_EQ(2, longer.messageID);
    EXPECT_EQ(3, lower.messageID);
}

TEST(MessageNumbering, UnnumberedIdentifiersShareTheIDOfANumberedNameAndOtherwiseKeepNone)
{
    MessageIdentifier alone = Local("OnAlone", MessageIdentifier::kMessageUnnumbered);
    MessageIdentifier shared = Local("OnShared", MessageIdentifier::kMessageUnnumbered);
    MessageIdentifier first = Local("OnFirst", 0);
    MessageIdentifier numbered = Local("OnShared", 0);
    // The unnumbered "OnShared" stands before its numbered twin, so sharing the ID cannot depend
    // on having seen the twin first.
    MessageIdentifier::RegisteredList list = {&alone, &shared, &first, &numbered};

    LogCapture log;
    MessageHandler handler;
    handler.InitializeMessageIdentifiers(list);
    // "OnFirst" and "OnShared" count once each. "OnAlone" sorts before both, but leaves no gap in
    // the numbers and keeps -1.
    EXPECT_EQ(2, handler.GetMessageCount());
    EXPECT_EQ(-1, alone.messageID);
    EXPECT_EQ(0, first.messageID);
    EXPECT_EQ(1, numbered.messageID);
    EXPECT_EQ(1, shared.messageID);
    // An unnumbered twin is no conflicting definition.
    EXPECT_EQ("", log.GetText());
}

TEST(MessageNumbering, LogsConflictingDefinitionsAndKeepsTheFirst)
{
    static const char kTypeName[] = "NetworkPlayer";
    // Same characters at another address. A comparison of pointers would report a conflict here,
    // while one of text does not.
    char sameTypeElsewhere[sizeof(kTypeName)];
    std::memcpy(sameTypeElsewhere, kTypeName, sizeof(kTypeName));

    // Errors about the parameter and about the managed type share this text, so only the number of
    // occurrences tells them apart.
    const std::string definitions = "There are conflicting definitions of the message: OnPing. The parameter of one "
                                    "message has to be the same across all definitions of that message.";
    const std::string options = "There are conflicting options of the message: OnPing";
    // What the second definition looks like, and how many errors of each kind it must cause
    // against the fixed first one.
    struct Case
    {
        const char* what;
        MessageIdentifier second;
        int definitionErrors;
        int optionErrors;
    };
    // Each case changes one property of the second definition, except the one that changes both
    // the parameter and the managed type and so expects two errors. Different options are reported
    // separately and cause no definition error.
    const Case cases[] = {
        {"identical", Local("OnPing", 1, kIntMessageParameter, kTypeName), 0, 0},
        {"same managed type at another address", Local("OnPing", 1, kIntMessageParameter, sameTypeElsewhere), 0, 0},
        {"other parameter", Local("OnPing", 1, kFloatMessageParameter, kTypeName), 1, 0},
        {"other managed type", Local("OnPing", 1, kIntMessageParameter, "NetworkDisconnection"), 1, 0},
        {"no managed type", Local("OnPing", 1, kIntMessageParameter, nullptr), 1, 0},
        {"parameter and managed type", Local("OnPing", 1, kBoolMessageParameter, nullptr), 2, 0},
        {"other options", Local("OnPing", 5, kIntMessageParameter, kTypeName), 0, 1},
    };
    for (const Case& test : cases)
    {
        // Built anew for each case, because the numbering writes into the identifiers; the second
        // is copied since the cases are const.
        MessageIdentifier first = Local("OnPing", 1, kIntMessageParameter, kTypeName);
        MessageIdentifier second = test.second;
        MessageIdentifier::RegisteredList list = {&first, &second};

        LogCapture log;
        MessageHandler handler;
        handler.InitializeMessageIdentifiers(list);

        // Counts occurrences, as a plain search could not tell one error from two. Each search
        // starts one character after the last hit and the loop ends when nothing more is found.
        auto count = [&log](const std::string& text) {
            int found = 0;
            for (size_t at = log.GetText().find(text); at != std::string::npos; at = log.GetText().find(text, at + 1))
                ++found;
            return found;
        };
        EXPECT_EQ(test.definitionErrors, count(definitions)) << test.what;
        EXPECT_EQ(test.optionErrors, count(options)) << test.what;
        // Two definitions of one name make one message with ID 0; the checks below depend on that
        // ID being valid.
        ASSERT_EQ(1, handler.GetMessageCount()) << test.what;
        // The handler keeps the parameter and options of the first definition, even where the
        // second differs.
        EXPECT_EQ(kIntMessageParameter, handler.MessageIDToParameter(0)) << test.what;
        EXPECT_EQ(1, handler.MessageIDToMessageIdentifier(0).options) << test.what;
        // The conflict is only logged: the second identifier still gets the shared ID and can be
        // used to send.
        EXPECT_EQ(0, second.messageID) << test.what;
    }
}

// --- Handler tables ---

namespace
{
// A small class hierarchy of its own: 0 <- 2 <- 4 <- 224, 2 <- 56 <- 65, 2 <- 114 <- 115.
// Class 150 is registered with no handlers; class 151 is not registered.
int FakeSuperClass(int classID)
{
    // 0 is the root, and it is also the answer for the root itself and for unknown classes, so a
    // walk upwards has to stop at 0.
    switch (classID)
    {
        case 2: return 0;
        case 4: return 2;
        case 224: return 4;
        case 56: return 2;
        case 65: return 56;
        case 114: return 2;
        case 115: return 114;
        case 150: return 2;
        default: return 0;
    }
}
// Tells the registry which numbers below kFakeClassCount are classes at all; the gaps between them
// get no handlers.
bool FakeIsRegistered(int classID)
{
    switch (classID)
    {
        case 0:
        case 2:
        case 4:
        case 224:
        case 56:
        case 65:
        case 114:
        case 115:
        case 150: return true;
        default: return false;
    }
}
// Must be greater than the largest class ID used here, 224, because it bounds the IDs that are
// resolved.
const int kFakeClassCount = 300;

// Shared by all handlers, which are plain functions without state. The fixture and Deliver clear
// it, so lines do not leak from one delivery to the next.
std::vector<std::string> s_Received;
// Writes handler, message ID, receiver and integer payload in one line. Message A (ID 0) sent to
// class 224 with the value 3 gives "transform 0 224 3" when the transform handler takes it. The
// receiver is printed as a number and never followed.
void Record(const char* who, Object* receiver, int messageID, MessageData& data)
{
    s_Received.push_back(std::string(who) + " " + std::to_string(messageID) + " " +
                         std::to_string(reinterpret_cast<intptr_t>(receiver)) + " " + std::to_string(data.GetInt()));
}
// The handlers differ only in their label, which shows whose registration was chosen.
void ComponentHandler(Object* r, int m, MessageData& d) { Record("component", r, m, d); }
void TransformHandler(Object* r, int m, MessageData& d) { Record("transform", r, m, d); }
void RectHandler(Object* r, int m, MessageData& d) { Record("rect", r, m, d); }
void ColliderHandler(Object* r, int m, MessageData& d) { Record("collider", r, m, d); }
void ScriptHandler(Object* r, int m, MessageData& d) { Record("script", r, m, d); }
void SubScriptHandler(Object* r, int m, MessageData& d) { Record("subscript", r, m, d); }
// Lets a test turn the predicate below off without registering again.
bool s_ScriptWants = true;
// Predicate of the catch-all handler. It also insists on an empty MessageData, so
// WillHandleMessage has to ask with no payload set.
bool ScriptWants(Object*, int, MessageData& data) { return s_ScriptWants && data.type == 0 && data.data == 0; }

// Four messages: 0 "A" (to scripts), 1 "B" (native only, int parameter), 2 "C" (to scripts),
// 3 "D" (native only).
class MessageTablesTest : public ::testing::Test
{
protected:
    MessageTablesTest()
        : m_A(Local("A", MessageIdentifier::kMessageToScripts)), m_B(Local("B", 0, kIntMessageParameter)),
          m_C(Local("C", MessageIdentifier::kMessageToScripts)), m_D(Local("D", 0)), m_Registry(151)
    {
        // Given in reverse, so the IDs 0 to 3 come from sorting and not from the order of the
        // list. It happens in the constructor because tests register handlers under these IDs.
        MessageIdentifier::RegisteredList list = {&m_D, &m_C, &m_B, &m_A};
        m_Handler.InitializeMessageIdentifiers(list);
        s_Received.clear();
        s_ScriptWants = true;
    }

    // Call it once the test has made its registrations. Inheritance is resolved first, because the
    // handler takes the tables as they are and would otherwise miss the inherited entries.
    void Build()
    {
        m_Registry.ResolveInheritance(kFakeClassCount, &FakeIsRegistered, &FakeSuperClass);
        m_Handler.Initialize(m_Registry.GetTables());
    }

    // Sends one message and returns the lines it caused; an empty result means that no handler
    // took it. A value of 0 sends no payload at all, so the type stays 0.
    std::vector<std::string> Deliver(int classID, const MessageIdentifier& message, int value = 0)
    {
        s_Received.clear();
        MessageData data;
        if (value != 0)
            data.SetInt(value);
        // The class ID doubles as the receiver's address, which makes the receiver recognisable in
        // the recorded line.
        m_Handler.HandleMessage(reinterpret_cast<Object*>(intptr_t(classID)), classID, message.messageID, data);
        return s_Received;
    }

    // Declared ahead of the handler, so the identifiers are constructed before it and destroyed
    // after it.
    MessageIdentifier m_A, m_B, m_C, m_D;
    MessageHandler m_Handler;
    ClassMessageTableRegistry m_Registry;
};
} // namespace

TEST_F(MessageTablesTest, SubclassesInheritHandlersNearerAncestorsFirstAndOwnRegistrationsWin)
{
    // Class 2 offers A and D to everything below it; 4 replaces A, 224 replaces D, and 56 adds B
    // for its own branch.
    m_Registry.RegisterMessageHandler(2, m_A.messageID, &ComponentHandler, 0);
    m_Registry.RegisterMessageHandler(2, m_D.messageID, &ComponentHandler, 0);
    m_Registry.RegisterMessageHandler(4, m_A.messageID, &TransformHandler, 0);
    m_Registry.RegisterMessageHandler(224, m_D.messageID, &RectHandler, 0);
    m_Registry.RegisterMessageHandler(56, m_B.messageID, &ColliderHandler, kIntMessageParameter);
    Build();

    struct Case
    {
        int classID;
        const MessageIdentifier& message;
        const char* handler; // null: not accepted
    };
    // For 224 and A, the walk finds nothing at 224, then the transform handler at 4, and never
    // gets to the one at 2. For 65 and D, it passes 56, which has only B, and ends at 2. Class 4
    // refuses B, because 56 is not among its ancestors.
    const Case cases[] = {
        {2, m_A, "component"},   {4, m_A, "transform"},  {224, m_A, "transform"}, // nearer ancestor wins
        {224, m_D, "rect"},                                                       // own registration wins
        {4, m_D, "component"},   {65, m_D, "component"}, {65, m_B, "collider"},   // inherited over two steps
        {150, m_A, "component"}, {4, m_B, nullptr},      {2, m_C, nullptr},
        {0, m_A, nullptr},   // the root takes nothing
        {151, m_A, nullptr}, // not registered
    };
    for (const Case& test : cases)
    {
        // The query and the actual delivery must agree, for accepted and refused messages alike.
        EXPECT_EQ(test.handler != nullptr, m_Handler.HasMessageCallback(test.message, test.classID))
            << test.classID << " " << test.message.name;
        const std::vector<std::string> received = Deliver(test.classID, test.message, 3);
        if (test.handler == nullptr)
        {
            EXPECT_TRUE(received.empty()) << test.classID << " " << test.message.name;
            continue;
        }
        const std::string expected = std::string(test.handler) + " " + std::to_string(test.message.messageID) + " " +
                                     std::to_string(test.classID) + " 3";
        // Compares the whole list, so a message that was also passed on to an ancestor's handler
        // would fail.
        EXPECT_EQ(std::vector<std::string>{expected}, received) << test.classID << " " << test.message.name;
    }
}

TEST_F(MessageTablesTest, CatchAllHandlersTakeOnlyMessagesForScriptsAndAreInheritedWithTheirPredicate)
{
    // The catch-all covers A and C, which go to scripts. D is native only and is accepted just
    // because of the separate registration.
    m_Registry.RegisterAllMessagesHandler(114, &ScriptHandler, &ScriptWants);
    m_Registry.RegisterMessageHandler(114, m_D.messageID, &SubScriptHandler, 0);
    Build();

    // 115 registers nothing itself, so its results show that both kinds of registration are
    // inherited from 114.
    for (int classID : {114, 115})
    {
        EXPECT_TRUE(m_Handler.HasMessageCallback(m_A, classID)) << classID;
        EXPECT_TRUE(m_Handler.HasMessageCallback(m_C, classID)) << classID;
        EXPECT_FALSE(m_Handler.HasMessageCallback(m_B, classID)) << classID; // not for scripts
        EXPECT_TRUE(m_Handler.HasMessageCallback(m_D, classID)) << classID;  // own native handler
        // Only the label is compared. at(0) throws when nothing was delivered, which fails the
        // test instead of reading past the end.
        EXPECT_EQ("script", Deliver(classID, m_C).at(0).substr(0, 6));
        EXPECT_EQ("subscript", Deliver(classID, m_D).at(0).substr(0, 9));
    }

    // An arbitrary number; the predicate ignores its receiver.
    Object* receiver = reinterpret_cast<Object*>(intptr_t(1));
    EXPECT_TRUE(m_Handler.WillHandleMessage(receiver, 115, m_D.messageID));
    EXPECT_TRUE(m_Handler.WillHandleMessage(receiver, 115, m_A.messageID));
    EXPECT_FALSE(m_Handler.WillHandleMessage(receiver, 115, m_B.messageID));
    // From here on the predicate refuses. That stops A, which only the catch-all would take, but
    // not D.
    s_ScriptWants = false;
    EXPECT_FALSE(m_Handler.WillHandleMessage(receiver, 115, m_A.messageID));
    EXPECT_TRUE(m_Handler.WillHandleMessage(receiver, 115, m_D.messageID)); // a handler of its own needs no predicate
    // Class 4 lies outside the branch of 114 and has no registration in this test.
    EXPECT_FALSE(m_Handler.WillHandleMessage(receiver, 4, m_A.messageID));
}

TEST_F(MessageTablesTest, AParameterKindThatDiffersFromTheMessageIsLoggedAndNeverDelivered)
{
    m_Registry.RegisterMessageHandler(4, m_D.messageID, &TransformHandler, kIntMessageParameter); // D has none
    m_Registry.RegisterMessageHandler(4, m_B.messageID, &TransformHandler, kIntMessageParameter); // matches
    m_Registry.RegisterMessageHandler(56, m_B.messageID, &ColliderHandler, 0);                    // 0: unspecified
    // Opened after the registrations and before Build: the kinds are compared while the tables are
    // built, not when a handler is registered.
    LogCapture log;
    Build();

    // The registration's kind is printed first and the message's second, so 0 here means that D
    // has no parameter.
    EXPECT_TRUE(log.Contains("The message: D in the class with classID: 4 uses a parameter type that is different "
                             "from the message's parameter type: 100000 != 0."))
        << log.GetText();
    // The subclass inherits the registration and with it the mismatch.
    EXPECT_TRUE(log.Contains("The message: D in the class with classID: 224 uses a parameter type"));
    // The mismatched entry is dropped from the table, so class 4 behaves as if it had never
    // registered for D.
    EXPECT_FALSE(m_Handler.HasMessageCallback(m_D, 4));
    EXPECT_FALSE(m_Handler.HasMessageCallback(m_D, 224));
    EXPECT_TRUE(Deliver(4, m_D).empty());
    EXPECT_TRUE(m_Handler.HasMessageCallback(m_B, 4));
    // A registration with kind 0 is accepted for B although B carries an integer, and no mismatch
    // arises from it.
    EXPECT_TRUE(m_Handler.HasMessageCallback(m_B, 56));
}

TEST_F(MessageTablesTest, RegistrationsReplaceEarlierOnesAndIgnoreUnnumberedMessages)
{
    // Not part of the list the fixture numbered, so it never receives an ID that could address a
    // table entry.
    MessageIdentifier unnumbered = Local("OnNothing", MessageIdentifier::kMessageUnnumbered);
    m_Registry.RegisterMessageHandler(4, m_A.messageID, &ComponentHandler, 0);
    // Same class and message as the line before: the later registration takes the place, and the
    // handlers do not add up.
    m_Registry.RegisterMessageHandler(4, m_A.messageID, &TransformHandler, 0);
    m_Registry.RegisterMessageHandler(4, unnumbered.messageID, &RectHandler, 0);
    // A negative class ID has no table; the call must be ignored and leave the others intact.
    m_Registry.RegisterMessageHandler(-3, m_A.messageID, &RectHandler, 0);
    Build();

    EXPECT_EQ("transform", Deliver(4, m_A).at(0).substr(0, 9));
    EXPECT_FALSE(m_Handler.HasMessageCallback(unnumbered, 4));
    // A raw ID of -1 is answered with false, so callers may ask about unnumbered messages.
    EXPECT_FALSE(m_Handler.HasMessageCallback(-1, 4));
    EXPECT_EQ(kFakeClassCount, m_Handler.GetClassCount());
    EXPECT_EQ(4, m_Handler.GetMessageCount());
}

// --- MessageData ---

TEST(MessageData, IsThreePointerSizedWordsAndStartsEmpty)
{
    // One word each for type, data and script parameter, which makes 24 bytes with 64-bit
    // pointers.
    EXPECT_EQ(3 * sizeof(void*), sizeof(MessageData));
    MessageData data;
    EXPECT_EQ(0, data.type);
    EXPECT_EQ(0, data.data);
    EXPECT_EQ(nullptr, data.scriptParameter);
}

TEST(MessageData, CarriesEveryPayloadKindUnchanged)
{
    MessageData data;
    // A negative number, so a lost sign would show. The same object is used again below, and each
    // setter must replace the type left by the one before.
    data.SetInt(-123456);
    EXPECT_EQ(kIntMessageParameter, data.type);
    EXPECT_EQ(-123456, data.GetInt());

    data.SetBool(true);
    EXPECT_EQ(kBoolMessageParameter, data.type);
    EXPECT_TRUE(data.GetBool());
    // Set after true, so a setter that left the old data in place would be caught.
    data.SetBool(false);
    EXPECT_FALSE(data.GetBool());

    // Values that a conversion could change: negative zero, a number near the limit of the range,
    // and a NaN with payload bits.
    for (float value : {1.5f, -0.0f, -3.0e38f, std::nanf("0x5")})
    {
        data.SetFloat(value);
        EXPECT_EQ(kFloatMessageParameter, data.type);
        const float back = data.GetFloat();
        // Compares bytes, because == would call -0.0 equal to 0.0 and a NaN unequal to itself.
        EXPECT_EQ(0, std::memcmp(&value, &back, sizeof(float))) << value;
    }

    // Needs more than 32 bits, so storing it in an int would cut it. It is never dereferenced.
    Object* object = reinterpret_cast<Object*>(intptr_t(0x7fff12345670)); // a 64-bit address survives
    // For objects the type is the class ID itself, not one of the parameter constants.
    data.SetObject(object, ClassID(Component));
    EXPECT_EQ(ClassID(Component), data.type);
    EXPECT_EQ(object, data.GetObject());

    ScriptingObjectPtr managed = reinterpret_cast<ScriptingObjectPtr>(intptr_t(0x10));
    // Starts from an empty value, so the check that data is still 0 shows that the script
    // parameter has a field of its own.
    data = MessageData();
    data.SetScriptParameter(managed);
    EXPECT_EQ(kScriptObjectMessageParameter, data.type);
    EXPECT_EQ(managed, data.GetScriptParameter());
    EXPECT_EQ(0, data.data);

    struct Collision
    {
        float impulse;
    } collision = {2.0f};
    // Only the address is stored, as the comparison of pointers shows, so a record has to outlive
    // the message that carries it.
    data.SetRecord(&collision, kCollisionMessageParameter);
    EXPECT_EQ(kCollisionMessageParameter, data.type);
    EXPECT_EQ(&collision, data.GetRecord<Collision>());
}
