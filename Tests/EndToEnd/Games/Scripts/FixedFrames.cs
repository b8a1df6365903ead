using KavriEngine;

namespace PhysicsTests
{
    // Steps game time by a fixed 1/50 second a frame, so that frame n shows n physics steps.
    public class FixedFrames : MonoBehaviour
    {
        void Awake()
        {
            Time.captureFramerate = 50;
        }
    }
}
