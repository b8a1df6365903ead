namespace KavriEngine
{
    /// <summary>
    /// The base class of scripts attached to the states of an animator's state machine: the
    /// engine calls the methods a script overrides as states are entered, updated and left.
    /// Each Animator plays its own copy of the controller's behaviours, unless the class carries
    /// <see cref="SharedBetweenAnimatorsAttribute"/>.
    /// </summary>
    public abstract class StateMachineBehaviour : ScriptableObject
    {
        /// <summary>Called when the animator starts playing the state.</summary>
        public virtual void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        /// <summary>Called when the animator stops playing the state.</summary>
        public virtual void OnStateExit(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        /// <summary>Called on each animator update while the state plays (not on its first and last).</summary>
        public virtual void OnStateUpdate(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        /// <summary>Called after the animator has applied root motion while the state plays.</summary>
        public virtual void OnStateMove(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        /// <summary>Called after the animator has applied inverse kinematics while the state plays.</summary>
        public virtual void OnStateIK(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
        }

        /// <summary>Called when the animator enters a sub-state machine through its entry node.</summary>
        public virtual void OnStateMachineEnter(Animator animator, int stateMachinePathHash)
        {
        }

        /// <summary>Called when the animator leaves a sub-state machine through its exit node.</summary>
        public virtual void OnStateMachineExit(Animator animator, int stateMachinePathHash)
        {
        }
    }
}
