using System;
using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The component that plays a controller's state machines and blend trees on its game object's
    /// hierarchy. Scripts set its parameters and triggers, start states, and read the states,
    /// transitions and clips of its layers; what they set takes effect at the next evaluation.
    /// Parameter calls for a name or hash the controller does not have change nothing and read 0.
    /// </summary>
    public class Animator : Behaviour
    {
        // --- Settings and assets ---

        /// <summary>The controller the Animator plays; setting another one binds it again.</summary>
        public extern RuntimeAnimatorController runtimeAnimatorController
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The avatar the Animator animates through.</summary>
        public extern Avatar avatar
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether root motion moves the game object.</summary>
        public extern bool applyRootMotion
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether root velocities are blended as they are rather than as displacements.</summary>
        public extern bool linearVelocityBlending
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>When the Animator advances.</summary>
        public extern AnimatorUpdateMode updateMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>What the Animator does while none of its renderers is visible.</summary>
        public extern AnimatorCullingMode cullingMode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the skeleton exists as transforms.</summary>
        public extern bool hasTransformHierarchy { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether curves that never change are sampled once.</summary>
        public extern bool allowConstantClipSamplingOptimization
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Multiplies every delta time; a negative or NaN speed is set to 0 with a warning.</summary>
        public extern float speed
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the Animator logs warnings.</summary>
        public extern bool logWarnings
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the animation events of the clips it plays are sent.</summary>
        public extern bool fireEvents
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the Animator is in the lists the frame updates.</summary>
        public extern bool isInManagerList { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Binds the controller and avatar to the hierarchy again.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Rebind();

        /// <summary>Evaluates the Animator at once, advancing it by the delta time.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Update(float deltaTime);

        /// <summary>What the Animator samples, as text ("Not initialized" while it is not bound).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern string GetStats();

        // --- Avatar ---

        /// <summary>Whether the avatar can have its bone transforms removed.</summary>
        public extern bool isOptimizable { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the avatar is humanoid.</summary>
        public extern bool isHuman { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the avatar has a root-motion bone.</summary>
        public extern bool hasRootMotion { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The humanoid's scale; 1 for other avatars.</summary>
        public extern float humanScale { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The height of the left foot's sole above its bone.</summary>
        public extern float leftFeetBottomHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The height of the right foot's sole above its bone.</summary>
        public extern float rightFeetBottomHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The transform the avatar's skeleton hangs from.</summary>
        public extern Transform avatarRoot { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The transform of a humanoid bone; null when there is none.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Transform GetBoneTransform(int humanBoneId);

        /// <summary>Whether the transform is one of the avatar's bones.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool IsBoneTransform(Transform transform);

        /// <summary>Whether the Animator controls the transform.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool IsControlled(Transform transform);

        // --- Root motion ---

        /// <summary>The root's world displacement in the last evaluation.</summary>
        public extern Vector3 deltaPosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The root's rotation change in the last evaluation.</summary>
        public extern Quaternion deltaRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The root's world velocity in the last evaluation.</summary>
        public extern Vector3 velocity { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The root's world angular velocity in the last evaluation.</summary>
        public extern Vector3 angularVelocity { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The root as root motion moves it.</summary>
        public Vector3 rootPosition
        {
            get
            {
                Vector3 value;
                INTERNAL_get_rootPosition(out value);
                return value;
            }
            set { INTERNAL_set_rootPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rootPosition(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_rootPosition(ref Vector3 value);

        /// <summary>The root's rotation as root motion turns it.</summary>
        public Quaternion rootRotation
        {
            get
            {
                Quaternion value;
                INTERNAL_get_rootRotation(out value);
                return value;
            }
            set { INTERNAL_set_rootRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_rootRotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_rootRotation(ref Quaternion value);

        /// <summary>Whether curves drive the root's position or rotation.</summary>
        public extern bool isRootPositionOrRotationControlledByCurves
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
        }

        /// <summary>How much gravity rather than the animation moves the root vertically.</summary>
        public extern float gravityWeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the feet stick to the ground between evaluations.</summary>
        public extern bool stabilizeFeet
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the layers move the humanoid's centre of mass.</summary>
        public extern bool layersAffectMassCenter
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much the feet pivot follows the feet.</summary>
        public extern float feetPivotActive
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The right foot's share of the feet pivot.</summary>
        public extern float pivotWeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The feet pivot in world space.</summary>
        public extern Vector3 pivotPosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // --- The humanoid body, inverse kinematics and target matching ---

        /// <summary>The humanoid's centre of mass.</summary>
        public Vector3 bodyPosition
        {
            get
            {
                Vector3 value;
                INTERNAL_get_bodyPosition(out value);
                return value;
            }
            set { INTERNAL_set_bodyPosition(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_bodyPosition(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_bodyPosition(ref Vector3 value);

        /// <summary>The humanoid's body rotation.</summary>
        public Quaternion bodyRotation
        {
            get
            {
                Quaternion value;
                INTERNAL_get_bodyRotation(out value);
                return value;
            }
            set { INTERNAL_set_bodyRotation(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_get_bodyRotation(out Quaternion value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void INTERNAL_set_bodyRotation(ref Quaternion value);

        /// <summary>Where the limb reaches to.</summary>
        public Vector3 GetIKPosition(AvatarIKGoal goal) { return GetIKPositionInternal((int)goal); }

        /// <summary>Sets where the limb reaches to (in the IK pass only).</summary>
        public void SetIKPosition(AvatarIKGoal goal, Vector3 goalPosition)
        {
            INTERNAL_CALL_SetIKPositionInternal(this, (int)goal, ref goalPosition);
        }

        /// <summary>The limb's rotation goal.</summary>
        public Quaternion GetIKRotation(AvatarIKGoal goal) { return GetIKRotationInternal((int)goal); }

        /// <summary>Sets the limb's rotation goal (in the IK pass only).</summary>
        public void SetIKRotation(AvatarIKGoal goal, Quaternion goalRotation)
        {
            INTERNAL_CALL_SetIKRotationInternal(this, (int)goal, ref goalRotation);
        }

        /// <summary>How much the limb reaches for its position goal.</summary>
        public float GetIKPositionWeight(AvatarIKGoal goal) { return GetIKPositionWeightInternal((int)goal); }

        /// <summary>Sets how much the limb reaches for its position goal (in the IK pass only).</summary>
        public void SetIKPositionWeight(AvatarIKGoal goal, float value)
        {
            SetIKPositionWeightInternal((int)goal, value);
        }

        /// <summary>How much the limb turns to its rotation goal.</summary>
        public float GetIKRotationWeight(AvatarIKGoal goal) { return GetIKRotationWeightInternal((int)goal); }

        /// <summary>Sets how much the limb turns to its rotation goal (in the IK pass only).</summary>
        public void SetIKRotationWeight(AvatarIKGoal goal, float value)
        {
            SetIKRotationWeightInternal((int)goal, value);
        }

        /// <summary>Where the joint bends towards.</summary>
        public Vector3 GetIKHintPosition(AvatarIKHint hint) { return GetIKHintPositionInternal((int)hint); }

        /// <summary>Sets where the joint bends towards (in the IK pass only).</summary>
        public void SetIKHintPosition(AvatarIKHint hint, Vector3 hintPosition)
        {
            INTERNAL_CALL_SetIKHintPositionInternal(this, (int)hint, ref hintPosition);
        }

        /// <summary>How much the joint bends towards its hint.</summary>
        public float GetIKHintPositionWeight(AvatarIKHint hint) { return GetHintWeightPositionInternal((int)hint); }

        /// <summary>Sets how much the joint bends towards its hint (in the IK pass only).</summary>
        public void SetIKHintPositionWeight(AvatarIKHint hint, float value)
        {
            SetIKHintPositionWeightInternal((int)hint, value);
        }

        /// <summary>Sets the point the humanoid looks at (in the IK pass only).</summary>
        public void SetLookAtPosition(Vector3 lookAtPosition)
        {
            INTERNAL_CALL_SetLookAtPositionInternal(this, ref lookAtPosition);
        }

        /// <summary>Sets how much the humanoid looks at its point, and with which parts.</summary>
        public void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f,
                                    float eyesWeight = 0.0f, float clampWeight = 0.5f)
        {
            SetLookAtWeightInternal(weight, bodyWeight, headWeight, eyesWeight, clampWeight);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Vector3 GetIKPositionInternal(int goal);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetIKPositionInternal(Animator self, int goal, ref Vector3 goalPosition);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Quaternion GetIKRotationInternal(int goal);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetIKRotationInternal(Animator self, int goal, ref Quaternion goalRotation);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern float GetIKPositionWeightInternal(int goal);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetIKPositionWeightInternal(int goal, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern float GetIKRotationWeightInternal(int goal);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetIKRotationWeightInternal(int goal, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Vector3 GetIKHintPositionInternal(int hint);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetIKHintPositionInternal(Animator self, int hint, ref Vector3 hintPosition);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern float GetHintWeightPositionInternal(int hint);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetIKHintPositionWeightInternal(int hint, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetLookAtPositionInternal(Animator self, ref Vector3 lookAtPosition);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetLookAtWeightInternal(float weight, float bodyWeight, float headWeight, float eyesWeight,
                                            float clampWeight);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool CheckIfInIKPassInternal();

        /// <summary>Moves a body part to a target between two normalized times of the current state.</summary>
        public void MatchTarget(Vector3 matchPosition, Quaternion matchRotation, AvatarTarget targetBodyPart,
                                MatchTargetWeightMask weightMask, float startNormalizedTime,
                                float targetNormalizedTime = 1.0f)
        {
            INTERNAL_CALL_MatchTarget(this, ref matchPosition, ref matchRotation, targetBodyPart, ref weightMask,
                                      startNormalizedTime, targetNormalizedTime);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_MatchTarget(Animator self, ref Vector3 matchPosition,
                                                     ref Quaternion matchRotation, AvatarTarget targetBodyPart,
                                                     ref MatchTargetWeightMask weightMask, float startNormalizedTime,
                                                     float targetNormalizedTime);

        /// <summary>Stops target matching, finishing it at once when completeMatch is set.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InterruptMatchTarget(bool completeMatch = true);

        /// <summary>Whether target matching runs.</summary>
        public extern bool isMatchingTarget { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Chooses the body part whose pose <see cref="targetPosition"/> reports.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetTarget(AvatarTarget targetIndex, float targetNormalizedTime);

        /// <summary>The chosen body part's world position.</summary>
        public extern Vector3 targetPosition { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The chosen body part's world rotation.</summary>
        public extern Quaternion targetRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        // --- Parameters ---

        /// <summary>The hash a name is known by: its CRC-32; 0 for null.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int StringToHash(string name);

        /// <summary>The name behind a hash of the controller.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern string ResolveHash(int hash);

        /// <summary>The float parameter's value.</summary>
        public float GetFloat(string name) { return GetFloatString(name); }

        /// <summary>The float parameter's value.</summary>
        public float GetFloat(int id) { return GetFloatID(id); }

        /// <summary>Sets the float parameter.</summary>
        public void SetFloat(string name, float value) { SetFloatString(name, value); }

        /// <summary>Moves the float parameter towards the value, damped over the delta time.</summary>
        public void SetFloat(string name, float value, float dampTime, float deltaTime)
        {
            SetFloatStringDamp(name, value, dampTime, deltaTime);
        }

        /// <summary>Sets the float parameter.</summary>
        public void SetFloat(int id, float value) { SetFloatID(id, value); }

        /// <summary>Moves the float parameter towards the value, damped over the delta time.</summary>
        public void SetFloat(int id, float value, float dampTime, float deltaTime)
        {
            SetFloatIDDamp(id, value, dampTime, deltaTime);
        }

        /// <summary>The bool or trigger parameter's value.</summary>
        public bool GetBool(string name) { return GetBoolString(name); }

        /// <summary>The bool or trigger parameter's value.</summary>
        public bool GetBool(int id) { return GetBoolID(id); }

        /// <summary>Sets the bool or trigger parameter.</summary>
        public void SetBool(string name, bool value) { SetBoolString(name, value); }

        /// <summary>Sets the bool or trigger parameter.</summary>
        public void SetBool(int id, bool value) { SetBoolID(id, value); }

        /// <summary>The integer parameter's value.</summary>
        public int GetInteger(string name) { return GetIntegerString(name); }

        /// <summary>The integer parameter's value.</summary>
        public int GetInteger(int id) { return GetIntegerID(id); }

        /// <summary>Sets the integer parameter.</summary>
        public void SetInteger(string name, int value) { SetIntegerString(name, value); }

        /// <summary>Sets the integer parameter.</summary>
        public void SetInteger(int id, int value) { SetIntegerID(id, value); }

        /// <summary>Sets the trigger; the transition it fires resets it.</summary>
        public void SetTrigger(string name) { SetTriggerString(name); }

        /// <summary>Sets the trigger; the transition it fires resets it.</summary>
        public void SetTrigger(int id) { SetTriggerID(id); }

        /// <summary>Clears the trigger.</summary>
        public void ResetTrigger(string name) { ResetTriggerString(name); }

        /// <summary>Clears the trigger.</summary>
        public void ResetTrigger(int id) { ResetTriggerID(id); }

        /// <summary>Whether a clip curve drives the parameter.</summary>
        public bool IsParameterControlledByCurve(string name) { return IsParameterControlledByCurveString(name); }

        /// <summary>Whether a clip curve drives the parameter.</summary>
        public bool IsParameterControlledByCurve(int id) { return IsParameterControlledByCurveID(id); }

        /// <summary>The controller's parameters with their defaults; empty while nothing is bound.</summary>
        public extern AnimatorControllerParameter[] parameters { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetFloatString(string name, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetFloatID(int id, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern float GetFloatString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern float GetFloatID(int id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetBoolString(string name, bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetBoolID(int id, bool value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool GetBoolString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool GetBoolID(int id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetIntegerString(string name, int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetIntegerID(int id, int value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int GetIntegerString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern int GetIntegerID(int id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetTriggerString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetTriggerID(int id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ResetTriggerString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ResetTriggerID(int id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool IsParameterControlledByCurveString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool IsParameterControlledByCurveID(int id);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetFloatStringDamp(string name, float value, float dampTime, float deltaTime);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void SetFloatIDDamp(int id, float value, float dampTime, float deltaTime);

        // --- Layers and states ---

        /// <summary>The controller's layer count; 0 while nothing is bound.</summary>
        public extern int layerCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The layer's name.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern string GetLayerName(int layerIndex);

        /// <summary>The index of the layer with the name; -1 when none has it.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int GetLayerIndex(string layerName);

        /// <summary>The layer's weight (the base layer always weighs 1).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetLayerWeight(int layerIndex);

        /// <summary>Sets the layer's weight.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetLayerWeight(int layerIndex, float weight);

        /// <summary>The state the layer plays.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimatorStateInfo GetCurrentAnimatorStateInfo(int layerIndex);

        /// <summary>The state the layer moves to; all zero outside a transition.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimatorStateInfo GetNextAnimatorStateInfo(int layerIndex);

        /// <summary>The layer's running transition; all zero outside one.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimatorTransitionInfo GetAnimatorTransitionInfo(int layerIndex);

        /// <summary>The clips the layer's current state plays, with their weights.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimatorClipInfo[] GetCurrentAnimatorClipInfo(int layerIndex);

        /// <summary>The clips the layer's next state plays, with their weights.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AnimatorClipInfo[] GetNextAnimatorClipInfo(int layerIndex);

        /// <summary>Whether the layer is in a transition.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsInTransition(int layerIndex);

        /// <summary>Whether the layer has a state with the hash.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool HasState(int layerIndex, int stateID);

        /// <summary>Plays the state from the normalized time (from its start unless it plays already).</summary>
        public void Play(string stateName, int layer = -1, float normalizedTime = float.NegativeInfinity)
        {
            Play(StringToHash(stateName), layer, normalizedTime);
        }

        /// <summary>Plays the state from the normalized time (from its start unless it plays already).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Play(int stateNameHash, int layer = -1, float normalizedTime = float.NegativeInfinity);

        /// <summary>Moves to the state over a transition of the duration (a share of the current state).</summary>
        public void CrossFade(string stateName, float transitionDuration, int layer = -1,
                              float normalizedTime = float.NegativeInfinity)
        {
            CrossFade(StringToHash(stateName), transitionDuration, layer, normalizedTime);
        }

        /// <summary>Moves to the state over a transition of the duration (a share of the current state).</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CrossFade(int stateNameHash, float transitionDuration, int layer = -1,
                                     float normalizedTime = float.NegativeInfinity);

        // --- State machine behaviours ---

        /// <summary>The first of the Animator's state machine behaviours of the type.</summary>
        public T GetBehaviour<T>() where T : StateMachineBehaviour { return GetBehaviour(typeof(T)) as T; }

        /// <summary>The Animator's state machine behaviours of the type.</summary>
        public T[] GetBehaviours<T>() where T : StateMachineBehaviour
        {
            StateMachineBehaviour[] found = GetBehaviours(typeof(T));
            T[] result = new T[found.Length];
            for (int i = 0; i < found.Length; ++i)
                result[i] = (T)found[i];
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern ScriptableObject GetBehaviour(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern StateMachineBehaviour[] GetBehaviours(Type type);

        // --- Recording and playback ---

        /// <summary>
        /// Starts recording every evaluation, keeping the last frame count of them (at most 10000;
        /// 0 or less keeps every one). A negative speed while recording walks back through them.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StartRecording(int frameCount);

        /// <summary>Stops recording.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopRecording();

        /// <summary>Starts playing back what was recorded.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StartPlayback();

        /// <summary>Stops playing back.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopPlayback();

        /// <summary>The playback time; -1 while not playing back.</summary>
        public extern float playbackTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The time of the first recorded frame; -1 while nothing is recorded.</summary>
        public extern float recorderStartTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The time of the last recorded frame; -1 while nothing is recorded.</summary>
        public extern float recorderStopTime
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>What the recorder does.</summary>
        public extern AnimatorRecorderMode recorderMode { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
