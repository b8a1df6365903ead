using KavriEngine;

namespace AnimatorTests
{
    // Drives its object's Animator: from the fourth frame on it asks for Walk ("Go"), and after
    // each frame's animator passes it logs the base layer's state, its normalized time, the
    // transition's weight, the current clip's weight and the Arm's x, then quits after twelve
    // frames. Game time steps by 0.1 s a frame. Idle's event at 0.5 s calls Step, which logs
    // what the event says of its state and clip. Its OnAnimatorMove logs each evaluation. After the
    // first frame it logs how many StateLogger behaviours the Animator has.
    public class AnimatorProbe : MonoBehaviour
    {
        private Animator animator;
        private Transform arm;
        private int frames;

        public int Frames { get { return frames; } }

        void Awake()
        {
            Time.captureFramerate = 10;
            animator = GetComponent<Animator>();
            arm = transform.Find("Arm");
        }

        void Update()
        {
            if (frames == 3)
                animator.SetBool("Go", true);
        }

        void Step(AnimationEvent fired)
        {
            Debug.Log("[AnimatorEvent] frames=" + frames + " byAnimator=" + fired.isFiredByAnimator + " idle=" +
                      fired.animatorStateInfo.IsName("Idle") + " weight=" +
                      fired.animatorClipInfo.weight.ToString("F2"));
        }

        // Taking the root motion over (the game's clips have none): called once per evaluation.
        void OnAnimatorMove()
        {
            Debug.Log("[AnimatorMove] frames=" + frames + " delta=" + animator.deltaPosition.magnitude.ToString("F2"));
        }

        void LateUpdate()
        {
            ++frames;
            AnimatorStateInfo state = animator.GetCurrentAnimatorStateInfo(0);
            AnimatorTransitionInfo transition = animator.GetAnimatorTransitionInfo(0);
            AnimatorClipInfo[] clips = animator.GetCurrentAnimatorClipInfo(0);
            string name = state.IsName("Idle") ? "Idle" : state.IsName("Walk") ? "Walk" : "?";
            Debug.Log("[Animator] frame=" + frames + " state=" + name + " t=" + state.normalizedTime.ToString("F4") +
                      " w=" + transition.normalizedTime.ToString("F4") + " clip=" +
                      (clips.Length > 0 ? clips[0].weight.ToString("F4") : "none") + " arm=" +
                      arm.localPosition.x.ToString("F4") + " go=" + animator.GetBool("Go"));
            if (frames == 1)
                Debug.Log("[Behaviours] loggers=" + animator.GetBehaviours<StateLogger>().Length + " first=" +
                          (animator.GetBehaviour<StateLogger>() != null));
            if (frames == 12)
                Application.Quit();
        }
    }
}
