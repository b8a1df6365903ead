using KavriEngine;

namespace RootMotionTests
{
    // On a 2D body whose Animator plays a clip moving its root 2 units a second along x: frames of
    // 0.02 s; after the twentieth frame logs the body's velocity and position, then quits.
    public class RootMotion2DProbe : MonoBehaviour
    {
        int frames;

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void LateUpdate()
        {
            if (++frames != 20)
                return;
            Rigidbody2D body = GetComponent<Rigidbody2D>();
            Debug.Log("[RootMotion2D] velocity=" + body.velocity.x.ToString("F2") + "," +
                      body.velocity.y.ToString("F2") + " x=" + transform.position.x.ToString("F2"));
            Application.Quit();
        }
    }
}
