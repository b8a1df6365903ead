using KavriEngine;

namespace AnimatorTests
{
    // A field its object's Animator clip drives: logged once the clip has ended (game time past
    // 1.1 s), where the curve holds its last key.
    public class SwapProbe : MonoBehaviour
    {
        public float speed = -5;
        private bool logged;

        void LateUpdate()
        {
            if (logged || Time.time < 1.1f)
                return;
            logged = true;
            Debug.Log("[Swaps] speed=" + speed.ToString("F2"));
        }
    }
}
