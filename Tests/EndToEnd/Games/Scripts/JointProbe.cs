using KavriEngine;

namespace PhysicsGames
{
    // A pendulum on a hinge with limits, let go level with its pivot: logs the angle it rests at
    // after three seconds (gravity holds it against a limit) and whether it swung at all.
    public class Pendulum : MonoBehaviour
    {
        HingeJoint hinge;
        float lowest, highest;
        int steps;

        void Awake()
        {
            Time.captureFramerate = 50;
        }

        void Start()
        {
            hinge = GetComponent<HingeJoint>();
        }

        void FixedUpdate()
        {
            lowest = Mathf.Min(lowest, hinge.angle);
            highest = Mathf.Max(highest, hinge.angle);
            if (++steps == 150)
            {
                JointLimits limits = hinge.limits;
                Debug.Log("[Joints] " + name + " limits " + limits.min + " to " + limits.max + ", swung " +
                          (highest - lowest > 30) + ", rests at its limit " +
                          (Mathf.Abs(Mathf.Abs(hinge.angle) - limits.max) < 3));
                JointProbe.Done();
            }
        }
    }

    // A weight on a joint too weak for it: logs "OnJointBreak" with the break force, then whether
    // the joint is gone and the weight falls.
    public class Weight : MonoBehaviour
    {
        float brokeAtY;
        int stepsAfterBreak = -1;

        void OnJointBreak(float force)
        {
            Debug.Log("[Joints] " + name + " OnJointBreak " + force);
            brokeAtY = transform.position.y;
            stepsAfterBreak = 0;
        }

        void FixedUpdate()
        {
            if (stepsAfterBreak < 0 || ++stepsAfterBreak != 25)
                return;
            Debug.Log("[Joints] " + name + " after the break: joint " +
                      (GetComponent<FixedJoint>() == null ? "gone" : "still there") + ", fell " +
                      (transform.position.y < brokeAtY - 0.5f));
            JointProbe.Done();
        }
    }

    // Quits once both probes have reported.
    public static class JointProbe
    {
        static int reported;

        public static void Done()
        {
            if (++reported == 2)
                Application.Quit();
        }
    }
}
