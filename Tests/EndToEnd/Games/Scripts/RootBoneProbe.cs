using KavriEngine;

namespace RootMotionTests
{
    // Game time steps by 0.1 s a frame. After the animator passes of the frames at 0.5 s and 1.5 s
    // (the second past the loop's wrap), logs where the walker stands and where its root-motion
    // bone stands below it; then quits.
    public class RootBoneProbe : MonoBehaviour
    {
        void Awake()
        {
            Time.captureFramerate = 10;
        }

        void LateUpdate()
        {
            string time = Time.time.ToString("F2");
            if (time == "0.50" || time == "1.50")
                Debug.Log("[RootBone] t=" + time + " walker=" + transform.position.x.ToString("F2") + " body=" +
                          transform.Find("Body").localPosition.x.ToString("F2"));
            if (time == "1.50" || Time.frameCount > 100)
                Application.Quit();
        }
    }
}
