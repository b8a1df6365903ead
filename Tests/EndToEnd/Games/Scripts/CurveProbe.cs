using KavriEngine;

namespace CurveTests
{
    [System.Serializable] public struct Lean { public float x; public float y; }

    // Animated by its object's clip: logs the fields the clip drives and the sprite it swaps at
    // two known clip times, then quits. Game time steps by 0.1 s a frame, so the clip's time
    // passes exactly through 0.3 and 0.8.
    public class CurveProbe : MonoBehaviour
    {
        public float speed = -5;
        public Lean lean;
        public bool glowing = true;

        private int frames;

        void Awake()
        {
            Time.captureFramerate = 10;
        }

        // After the frame's animation pass: the values sampled at the state's time.
        void LateUpdate()
        {
            AnimationState state = GetComponent<Animation>()["Wink"];
            string time = state.time.ToString("F2");
            if (time == "0.30" || time == "0.80")
            {
                Sprite sprite = GetComponent<SpriteRenderer>().sprite;
                Debug.Log("[Curves] t=" + time + " speed=" + speed.ToString("F2") + " lean.y=" +
                          lean.y.ToString("F2") + " glowing=" + glowing + " sprite=" +
                          (sprite != null ? sprite.name : "none"));
            }
            if (time == "0.80" || ++frames > 100)
                Application.Quit();
        }
    }
}
