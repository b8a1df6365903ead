#pragma once
// The kit's message IDs (the first byte of a packet it hands out) and its send options.
// IDs from 127 up belong to the kit's users.
#include <cstdint>

namespace NetKit
{
enum MessageId : uint8_t
{
    kIdInternalPing = 1,
    kIdRemoteProcedureCall = 11,
    kIdConnectionRequestAccepted = 14,
    kIdConnectionAttemptFailed = 15,
    kIdAlreadyConnected = 16,
    kIdNewIncomingConnection = 17,
    kIdNoFreeIncomingConnections = 18,
    kIdDisconnectionNotification = 19,
    kIdConnectionLost = 20,
    kIdRsaPublicKeyMismatch = 21,
    kIdConnectionBanned = 22,
    kIdInvalidPassword = 23,
    kIdModifiedPacket = 26,
    kIdTimestamp = 27,
    kIdPong = 28,
    kIdNatTargetNotConnected = 69,
    // The kit's punch-through: a peer asks its facilitator for a target GUID (8 bytes); the
    // facilitator introduces both (the other's GUID, its address as the facilitator sees it, and
    // one byte: 1 to the peer that asked). The kit takes introductions itself.
    kIdNatPunchthroughRequest = 70,
    kIdNatTargetUnresponsive = 71,
    kIdNatIntroduction = 72,
    kIdNatPunchthroughFailed = 73,
    kIdNatPunchthroughSucceeded = 74,
    // The kit's remote database (NetKitDatabase.h).
    kIdDatabaseQuery = 75,
    kIdDatabaseUpdateRow = 76,
    kIdDatabaseRemoveRow = 77,
    kIdDatabaseQueryResult = 78,
    kIdDatabaseUnknownTable = 79,
    kIdDatabaseIncorrectPassword = 80,
    // The kit's NAT type detection: the request a peer sends to a detection server, and the
    // server's answer (the second byte is the NAT type, 0 none to 4 symmetric).
    kIdNatTypeDetectionRequest = 107,
    kIdNatTypeDetectionResult = 108,
    kIdUserPacketEnum = 127
};

enum PacketPriority
{
    kSystemPriority = 0,
    kHighPriority = 1,
    kMediumPriority = 2,
    kLowPriority = 3
};

// How a packet travels. Sequenced and ordered delivery hold within one ordering channel.
enum PacketReliability
{
    kUnreliable = 0,
    kUnreliableSequenced = 1,
    kReliable = 2,
    kReliableOrdered = 3,
    kReliableSequenced = 4
};

// Ordering channels a sender may name: 0 to kOrderingChannels - 1.
const int kOrderingChannels = 32;
} // namespace NetKit
