using KavriEngine;

namespace AnimatorTests
{
    // Attached to the Idle and Walk states of the AnimatorWalk game's controller: logs each state
    // message the Hero's copy hears with the probe's frame count, the state's name and the layer.
    public class StateLogger : StateMachineBehaviour
    {
        public override void OnStateEnter(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
            Log(animator, "Enter", stateInfo, layerIndex);
        }

        public override void OnStateUpdate(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
            Log(animator, "Update", stateInfo, layerIndex);
        }

        public override void OnStateExit(Animator animator, AnimatorStateInfo stateInfo, int layerIndex)
        {
            Log(animator, "Exit", stateInfo, layerIndex);
        }

        static void Log(Animator animator, string message, AnimatorStateInfo stateInfo, int layerIndex)
        {
            AnimatorProbe probe = animator.GetComponent<AnimatorProbe>();
            if (probe == null)
                return; // the twin's copy of the behaviour
            string name = stateInfo.IsName("Idle") ? "Idle" : stateInfo.IsName("Walk") ? "Walk" : "?";
            Debug.Log("[Behaviour] frames=" + probe.Frames + " " + message + " " + name + " layer=" + layerIndex);
        }
    }
}
