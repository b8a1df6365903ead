using KavriEngine;

namespace AnimatorTests
{
    // The twin plays an override controller of the Hero's controller whose Idle clip is Walk's:
    // after its third frame it logs its Arm's x and the clips its controller plays.
    public class TwinProbe : MonoBehaviour
    {
        private int frames;

        void LateUpdate()
        {
            if (++frames != 3)
                return;
            Animator animator = GetComponent<Animator>();
            AnimationClip[] clips = animator.runtimeAnimatorController.animationClips;
            Debug.Log("[Twin] arm=" + transform.Find("Arm").localPosition.x.ToString("F4") + " clips=" + clips.Length +
                      " first=" + clips[0].name + " override=" +
                      (animator.runtimeAnimatorController is AnimatorOverrideController));
        }
    }
}
