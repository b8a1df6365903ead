/*
 * Defines message identifiers as global objects whose constructors enter them in the registration
 * list during static initialisation; the numbering later writes an ID into each one that takes
 * part. The options decide who can receive a message: kMessageToScripts opens it to catch-all
 * handlers, while 0 leaves it to classes with a registered or inherited handler. The kind is a
 * contract between sender and handler, checked when the tables are built. IDs follow the byte
 * order of the quoted names, so the order here matters only when a name is defined twice and the
 * first definition is kept.
 */
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"

// Construction order is the registration order; keep these in one file.
MessageIdentifier kEnterTrigger("OnTriggerEnter", MessageIdentifier::kMessageToScripts, ClassID(Collider));
// Kinds are compared as plain numbers, without regard to inheritance: a handler registered with
// the ID of a class derived from Collider is refused.
MessageIdentifier kExitTrigger("OnTriggerExit", MessageIdentifier::kMessageToScripts, ClassID(Collider));
MessageIdentifier kStayTrigger("OnTriggerStay", MessageIdentifier::kMessageToScripts, ClassID(Collider));
// The payload is a pointer to a record that is only guaranteed to live for the duration of the
// send, so a receiver must copy what it wants to keep.
MessageIdentifier kEnterContact("OnCollisionEnter", MessageIdentifier::kMessageToScripts, kCollisionMessageParameter);
MessageIdentifier kExitContact("OnCollisionExit", MessageIdentifier::kMessageToScripts, kCollisionMessageParameter);
MessageIdentifier kStayContact("OnCollisionStay", MessageIdentifier::kMessageToScripts, kCollisionMessageParameter);
// The separate 2D kind (100007 against 100004) makes a handler written for the 3D record fail the
// check instead of misreading the data.
MessageIdentifier kCollisionEnter2D("OnCollisionEnter2D", MessageIdentifier::kMessageToScripts,
                                    kCollision2DMessageParameter);
MessageIdentifier kCollisionExit2D("OnCollisionExit2D", MessageIdentifier::kMessageToScripts,
                                   kCollision2DMessageParameter);
MessageIdentifier kCollisionStay2D("OnCollisionStay2D", MessageIdentifier::kMessageToScripts,
                                   kCollision2DMessageParameter);
// Collider2D is a different class ID from Collider, so 2D and 3D trigger handlers cannot be
// registered for each other's messages with their own kinds.
MessageIdentifier kTriggerEnter2D("OnTriggerEnter2D", MessageIdentifier::kMessageToScripts, ClassID(Collider2D));
MessageIdentifier kTriggerExit2D("OnTriggerExit2D", MessageIdentifier::kMessageToScripts, ClassID(Collider2D));
MessageIdentifier kTriggerStay2D("OnTriggerStay2D", MessageIdentifier::kMessageToScripts, ClassID(Collider2D));
// The float travels as its bits: 1.0f is stored as 0x3F800000, so reading it with GetInt would
// give 1065353216. Handlers must use GetFloat.
MessageIdentifier kJointBreak("OnJointBreak", MessageIdentifier::kMessageToScripts, kFloatMessageParameter);
// With options 0, a class that has just a catch-all handler gets no bit in the matrix for this
// message.
MessageIdentifier kTransformChanged("OnTransformChanged", 0, kIntMessageParameter);
MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", MessageIdentifier::kMessageToScripts,
                                                kNoMessageParameter);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", MessageIdentifier::kMessageToScripts,
                                          kNoMessageParameter);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", MessageIdentifier::kMessageToScripts,
                                            kNoMessageParameter);
// The payload is a game object, not a collider as in the trigger messages, so the handler must
// cast accordingly.
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", MessageIdentifier::kMessageToScripts,
                                          ClassID(GameObject));
// Lookups by name need the quoted text, which differs from the constant here: MessageNameToID
// knows OnDidModifyMeshValidity.
MessageIdentifier kDidModifyValidity("OnDidModifyMeshValidity", 0, kNoMessageParameter);
// This one carries the mesh while the neighbouring mesh messages carry nothing. A handler shared
// between them must be registered with ClassID(Mesh) here and with 0 for the others.
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", 0, ClassID(Mesh));
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", 0, kNoMessageParameter);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", 0, kNoMessageParameter);
MessageIdentifier kLayerChanged("OnLayersChanged", 0, kNoMessageParameter);
// Left out of the numbering, so the ID stays -1 unless a numbered message has the same name. With
// -1, handler registrations are ignored and HasMessageCallback returns false.
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", MessageIdentifier::kMessageUnnumbered,
                                                  kNoMessageParameter);
// Senders have to set the type to ClassID(Component) whatever the concrete class is, because
// CheckMessageDataType tests for equality.
MessageIdentifier kDidAddComponent("OnDidAddComponent", 0, ClassID(Component));
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", 0, ClassID(Component));
MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::kMessageToScripts, kNoMessageParameter);
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::kMessageToScripts, kNoMessageParameter);
// The options combine to 5, and 5 & 1 still opens the message to scripts. Skipping disabled
// components cannot be done in the matrix, which has one bit per class and knows nothing of single
// components.
MessageIdentifier kOnWillRenderObject("OnWillRenderObject",
                                      MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled,
                                      kNoMessageParameter);
MessageIdentifier kPreCull("OnPreCull", MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled,
                           kNoMessageParameter);
MessageIdentifier kPostRender("OnPostRender",
                              MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled,
                              kNoMessageParameter);
MessageIdentifier kPreRender("OnPreRender",
                             MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled,
                             kNoMessageParameter);
// The managed object is in scriptParameter; SetScriptParameter leaves data alone, so GetObject
// does not return it.
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", MessageIdentifier::kMessageToScripts,
                                         kScriptObjectMessageParameter);
// The script message and the native one below need separate names because their kinds differ;
// under one name they would be logged as conflicting.
MessageIdentifier kAnimatorMove("OnAnimatorMove",
                                MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled,
                                kNoMessageParameter);
// The record also carries the answer back: a receiver sets handled in the sender's
// AnimatorMoveData, so the sender must read it after the send.
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", 0, kAnimatorMoveMessageParameter);
MessageIdentifier kAnimatorIK("OnAnimatorIK",
                              MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled,
                              kIntMessageParameter);
// The other names here begin with "On", and F sorts before O, so this message gets the lowest ID
// among them.
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", 0, kNoMessageParameter);
// Native handlers still get a plain int; the last argument names the managed type for scripts. It
// is compared as text if the message is defined again.
MessageIdentifier kServerInitialized("OnServerInitialized", MessageIdentifier::kMessageToScripts, kIntMessageParameter,
                                     "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", MessageIdentifier::kMessageToScripts, kIntMessageParameter,
                                   "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", MessageIdentifier::kMessageToScripts, kNoMessageParameter);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", MessageIdentifier::kMessageToScripts,
                                      kIntMessageParameter, "NetworkPlayer");
// The kind is the same int as for the player messages, so the kind check cannot tell these
// payloads apart; only the managed type name differs.
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", MessageIdentifier::kMessageToScripts,
                                          kIntMessageParameter, "NetworkDisconnection");
MessageIdentifier kConnectionAttemptFailed("OnFailedToConnect", MessageIdentifier::kMessageToScripts,
                                           kIntMessageParameter, "NetworkConnectionError");
MessageIdentifier kMasterServerConnectionAttemptFailed("OnFailedToConnectToMasterServer",
                                                       MessageIdentifier::kMessageToScripts, kIntMessageParameter,
                                                       "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", MessageIdentifier::kMessageToScripts,
                                                kIntMessageParameter, "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", MessageIdentifier::kMessageToScripts, kIntMessageParameter,
                                     "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kMessageToScripts, kIntMessageParameter);
// The value is stored in data as 0 or 1, yet the kind differs from that of an int, so a handler
// registered with kIntMessageParameter is refused.
MessageIdentifier kPlayerPause("OnApplicationPause", MessageIdentifier::kMessageToScripts, kBoolMessageParameter);
MessageIdentifier kPlayerFocus("OnApplicationFocus", MessageIdentifier::kMessageToScripts, kBoolMessageParameter);
MessageIdentifier kPlayerQuit("OnApplicationQuit", MessageIdentifier::kMessageToScripts, kNoMessageParameter);
MessageIdentifier kTerrainChanged("OnTerrainChanged", MessageIdentifier::kMessageToScripts, kIntMessageParameter,
                                  "TerrainChangedFlags");
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", 0, kNoMessageParameter);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", 0, kNoMessageParameter);
// Option 4 alone lacks the script bit (4 & 1 is 0), so this message reaches only classes with a
// registered or inherited handler.
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", MessageIdentifier::kMessageSkipDisabled,
                                     kVelocityChangeMessageParameter);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", 0, kNoMessageParameter);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", MessageIdentifier::kMessageToScripts,
                                          kNoMessageParameter);
MessageIdentifier kDidModifyAudioMixer("OnDidModifyAudioMixer", 0, kNoMessageParameter);
MessageIdentifier kChangeAudioMixerFloat("OnChangeAudioMixerFloat", 0, kAudioMixerFloatMessageParameter);
// The mute, solo and bypass messages share one record kind, so a function registered for several
// of them must tell them apart by the message ID it is given.
MessageIdentifier kChangeAudioMixerMute("OnChangeAudioMixerMute", 0, kAudioMixerFlagMessageParameter);
MessageIdentifier kChangeAudioMixerSolo("OnChangeAudioMixerSolo", 0, kAudioMixerFlagMessageParameter);
MessageIdentifier kChangeAudioMixerBypassGroupEffects("OnChangeAudioMixerBypassGroupEffects", 0,
                                                      kAudioMixerFlagMessageParameter);
MessageIdentifier kChangeAudioMixerBypassSingleEffect("OnChangeAudioMixerBypassSingleEffect", 0,
                                                      kAudioMixerFlagMessageParameter);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange",
                                                   MessageIdentifier::kMessageToScripts, kNoMessageParameter);
MessageIdentifier kMovieEvent("OnMovieEvent", MessageIdentifier::kMessageToScripts, kIntMessageParameter);
MessageIdentifier kCanvasGroupChanged("OnCanvasGroupChanged", MessageIdentifier::kMessageToScripts,
                                      kNoMessageParameter);
// Although defined last, this name sorts right after OnCanvasGroupChanged. A new name shifts the
// IDs of those sorting after it, so IDs must not be stored or hard-coded.
MessageIdentifier kCanvasHierarchyChanged("OnCanvasHierarchyChanged", 0, kNoMessageParameter);
