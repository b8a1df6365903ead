using KavriEngine;

namespace AnimatorTests
{
    // Fields its object's Animator clip drives: logged once the clip has ended (game time past
    // 1.1 s), where the curves hold their last keys; the material field also at 0.2 s, before its
    // second key.
    public class SwapProbe : MonoBehaviour
    {
        public float speed = -5;
        public Material look;
        private bool early, logged;

        void LateUpdate()
        {
            if (!early && Time.time >= 0.2f)
            {
                early = true;
                Debug.Log("[Swaps] early look=" + Named(look));
            }
            if (logged || Time.time < 1.1f)
                return;
            logged = true;
            Debug.Log("[Swaps] speed=" + speed.ToString("F2") + " look=" + Named(look));
        }

        static string Named(Material material)
        {
            return material != null ? material.name : "none";
        }
    }
}
