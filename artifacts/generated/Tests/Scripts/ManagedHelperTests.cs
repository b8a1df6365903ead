using System;
using System.Globalization;
using KavriEngine;

namespace KavriBindingTests
{
    // The managed helpers of Mathf and AnimationCurve. Each method compares the helper's results
    // with values it works out itself (closed forms, or the curve's Hermite polynomial) and answers
    // "ok" per value, or what it got against what it expected.
    public static class ManagedHelperTests
    {
        static string Near(float actual, double expected, double tolerance)
        {
            if (Math.Abs(actual - expected) <= tolerance)
                return "ok";
            return actual.ToString("G9", CultureInfo.InvariantCulture) + "!=" +
                   expected.ToString("G9", CultureInfo.InvariantCulture);
        }

        static string Near(float actual, double expected)
        {
            return Near(actual, expected, 1e-5);
        }

        // The critically damped spring x'' = -ω²(x - target) - 2ωx' with ω = 2 / smoothTime,
        // solved exactly from (x0, v0) after t seconds.
        static void Spring(double x0, double v0, double target, double smoothTime, double t, out double x,
                           out double v)
        {
            double omega = 2.0 / smoothTime;
            double c = x0 - target;
            double slope = v0 + omega * c;
            double decay = Math.Exp(-omega * t);
            x = target + (c + slope * t) * decay;
            v = (v0 - omega * slope * t) * decay;
        }

        // SmoothDamp stepped at 60 frames a second follows the exact spring, never passes the
        // target and comes to rest on it; a speed limit moves the spring's goal to within
        // maxSpeed × smoothTime of the start.
        public static string SmoothDampFollowsTheCriticallyDampedSpring()
        {
            const float dt = 1.0f / 60.0f;
            float x = 0.0f, velocity = 0.0f, highest = 0.0f;
            string text = "";
            for (int frame = 1; frame <= 240; ++frame)
            {
                x = Mathf.SmoothDamp(x, 10.0f, ref velocity, 0.3f, Mathf.Infinity, dt);
                highest = Math.Max(highest, x);
                if (frame == 30)
                {
                    double exactX, exactV;
                    Spring(0.0, 0.0, 10.0, 0.3, frame * (double)dt, out exactX, out exactV);
                    // The step's e^-x is a rational approximation (0.02% high at this step), so
                    // after 30 steps the distance left is within 1% of the exact spring's.
                    text += Near(x, exactX, 0.02) + " " + Near(velocity, exactV, 0.1) + " ";
                }
            }
            text += (highest <= 10.0f ? "ok" : "passed " + highest) + " " + Near(x, 10.0, 1e-3) + " ";

            // From 0 towards 100 with at most 1 unit a second over a 2 s spring: the goal of this
            // step is 2, reached along the spring.
            float limitedVelocity = 0.0f;
            double limitedX, limitedV;
            Spring(0.0, 0.0, 2.0, 2.0, 0.1, out limitedX, out limitedV);
            float limited = Mathf.SmoothDamp(0.0f, 100.0f, ref limitedVelocity, 2.0f, 1.0f, 0.1f);
            text += Near(limited, limitedX, 1e-3) + " " + Near(limitedVelocity, limitedV, 1e-3) + " ";

            // A step long enough to pass the target stops on it at rest.
            float overshootVelocity = 50.0f;
            float stopped = Mathf.SmoothDamp(9.9f, 10.0f, ref overshootVelocity, 0.1f, Mathf.Infinity, 0.5f);
            return text + Near(stopped, 10.0) + " " + Near(overshootVelocity, 0.0);
        }

        // The vector forms follow the spring in every component at once; a speed limit shortens
        // the way left along its direction; a step that would pass the target stops on it.
        public static string VectorSmoothDampFollowsTheSpringAlongTheWayLeft()
        {
            Vector3 velocity = new Vector3(1, 0, -2);
            Vector3 moved = Vector3.SmoothDamp(new Vector3(0, 4, 2), new Vector3(6, 1, 2), ref velocity, 0.5f,
                                               Mathf.Infinity, 0.05f);
            double[] start = {0, 4, 2}, goal = {6, 1, 2}, speed = {1, 0, -2};
            string text = "";
            for (int i = 0; i < 3; ++i)
            {
                double x, v;
                Spring(start[i], speed[i], goal[i], 0.5, 0.05, out x, out v);
                // The step's e^-x is 0.03% high at x = 0.2: within 5e-3 of the exact spring here.
                text += Near(moved[i], x, 5e-3) + "/" + Near(velocity[i], v, 2e-2) + " ";
            }
            // 3-4-5: at most 2 a second over a 1 s spring, the goal of this step lies 2 along
            // (0.6, 0.8) from the start.
            Vector2 flatVelocity = Vector2.zero;
            Vector2 limited = Vector2.SmoothDamp(Vector2.zero, new Vector2(30, 40), ref flatVelocity, 1.0f, 2.0f, 0.1f);
            double along, alongSpeed;
            Spring(0, 0, 2, 1.0, 0.1, out along, out alongSpeed);
            text += Near(limited.x, 0.6 * along, 1e-3) + " " + Near(limited.y, 0.8 * along, 1e-3) + " " +
                    Near(flatVelocity.magnitude, alongSpeed, 1e-3) + " ";
            Vector3 fast = new Vector3(0, 0, 100);
            Vector3 stopped = Vector3.SmoothDamp(new Vector3(0, 0, 9.9f), new Vector3(0, 0, 10), ref fast, 0.1f,
                                                 Mathf.Infinity, 0.5f);
            return text + Near(stopped.z, 10) + " " + Near(fast.magnitude, 0) + " " + Mathf.Abs(-7);
        }

        // The angle forms take the short way round: 350 towards 10 rises through 360.
        public static string AngleHelpersTurnTheShortWay()
        {
            float velocity = 0.0f;
            float damped = Mathf.SmoothDampAngle(350.0f, 10.0f, ref velocity, 0.5f, Mathf.Infinity, 0.1f);
            double exactX, exactV;
            Spring(350.0, 0.0, 370.0, 0.5, 0.1, out exactX, out exactV);
            return Near(damped, exactX, 1e-3) + " " + Near(velocity, exactV, 1e-2) + " " +
                   Near(Mathf.MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0) + " " +
                   Near(Mathf.MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0) + " " +
                   Near(Mathf.MoveTowardsAngle(10.0f, 350.0f, 5.0f), 5.0) + " " +
                   Near(Mathf.MoveTowardsAngle(0.0f, 90.0f, -5.0f), -5.0);
        }

        // Gamma shapes the magnitude within ±absmax and keeps the sign; beyond it values pass.
        // Min and Max over lists; an empty list gives 0.
        public static string GammaAndListExtremes()
        {
            return Near(Mathf.Gamma(0.5f, 1.0f, 2.0f), 0.25) + " " + Near(Mathf.Gamma(-3.0f, 4.0f, 0.5f),
                                                                          -4.0 * Math.Sqrt(0.75)) +
                   " " + Near(Mathf.Gamma(-6.0f, 4.0f, 2.0f), -6.0) + " " + Mathf.Min(4, -2, 9) + " " +
                   Mathf.Max(4, -2, 9) + " " + Near(Mathf.Min(1.5f, 0.5f, 2.5f), 0.5) + " " +
                   Near(Mathf.Max(1.5f, 0.5f, 2.5f), 2.5) + " " + Mathf.Max(new int[0]) + " " +
                   Near(Mathf.Min(new float[0]), 0.0);
        }

        // The cubic Hermite segment between two keys at the normalised position s.
        static double Hermite(Keyframe a, Keyframe b, double time)
        {
            double span = b.time - a.time;
            double s = (time - a.time) / span;
            double s2 = s * s, s3 = s2 * s;
            return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.outTangent +
                   (-2 * s3 + 3 * s2) * b.value + (s3 - s2) * span * b.inTangent;
        }

        // The made curves evaluate as their two keys' Hermite segment: a line, a smoothstep and a
        // constant; outside the keys they clamp.
        public static string CurveHelpersMakeTheirShapes()
        {
            AnimationCurve line = AnimationCurve.Linear(1.0f, 2.0f, 3.0f, 12.0f);
            AnimationCurve ease = AnimationCurve.EaseInOut(0.0f, -4.0f, 2.0f, 4.0f);
            AnimationCurve flat = AnimationCurve.Constant(-1.0f, 1.0f, 7.0f);
            string text = line.length + " " + ease.length + " " + flat.length;
            double[] lineTimes = { 1.0, 1.5, 2.25, 3.0 };
            foreach (double t in lineTimes)
                text += " " + Near(line.Evaluate((float)t), 2.0 + 5.0 * (t - 1.0), 1e-4) + "/" +
                        Near(line.Evaluate((float)t), Hermite(line[0], line[1], t), 1e-4);
            double[] easeTimes = { 0.0, 0.5, 1.25, 2.0 };
            foreach (double t in easeTimes)
            {
                double s = t / 2.0;
                text += " " + Near(ease.Evaluate((float)t), -4.0 + 8.0 * (3 * s * s - 2 * s * s * s), 1e-4);
            }
            return text + " " + Near(flat.Evaluate(0.3f), 7.0) + " " + Near(flat.Evaluate(-1.0f), 7.0) + " " +
                   Near(line.Evaluate(5.0f), 12.0) + " " + Near(line.Evaluate(0.0f), 2.0) + " " +
                   Near(ease.Evaluate(-1.0f), -4.0);
        }
    }
}
