using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // The 2D joints and effectors as scripts set them up.
    public static class Joint2DTests
    {
        static GameObject At(string name, float x, float y)
        {
            GameObject made = Scene.CreateGameObject(name);
            made.transform.position = new Vector3(x, y, 0);
            return made;
        }

        static string Rounded(float value) { return ((int)Math.Round(value)).ToString(); }

        // A bar hinged to the world at its left end, turned by its motor at 90 degrees a second for a
        // second; then tied to another body, to itself (refused) and back to the world.
        public static string HingeMotor()
        {
            GameObject bar = At("Bar", 1, 0);
            Rigidbody2D body = bar.AddComponent<Rigidbody2D>();
            body.gravityScale = 0;
            bar.AddComponent<BoxCollider2D>().size = new Vector2(2, 0.2f);
            HingeJoint2D hinge = bar.AddComponent<HingeJoint2D>();
            hinge.anchor = new Vector2(-1, 0);
            JointMotor2D motor = hinge.motor;
            string seen = (hinge.connectedBody == null) + " " + Rounded(motor.maxMotorTorque) + " " + hinge.useMotor;
            motor.motorSpeed = 90;
            hinge.motor = motor;
            JointAngleLimits2D limits = new JointAngleLimits2D();
            limits.min = 30;
            limits.max = -30;
            hinge.limits = limits;
            hinge.useLimits = false;
            Scene.StepPhysics2D(50);
            seen += " " + hinge.useMotor + " " + Rounded(hinge.jointSpeed) + " " +
                    Rounded(hinge.jointAngle / 10) + " " + Rounded(body.rotation / 10) + " " + hinge.limitState + " " +
                    Rounded(hinge.limits.min) + " " +
                    Scene.Text(hinge.GetReactionForce(0)) + " " + Scene.Text(hinge.GetReactionTorque(0.00001f));
            Rigidbody2D other = At("Other", 5, 0).AddComponent<Rigidbody2D>();
            hinge.connectedBody = other;
            seen += " " + (hinge.connectedBody == other);
            hinge.connectedBody = body;
            hinge.connectedBody = null;
            seen += " " + (hinge.connectedBody == null) + " " + Scene.Text(hinge.anchor);
            Object.DestroyImmediate(bar);
            Object.DestroyImmediate(other.gameObject);
            return seen;
        }

        // The kinds' settings read back as the components keep them.
        public static string Settings()
        {
            GameObject holder = At("Holder", 0, 0);
            holder.AddComponent<Rigidbody2D>();
            DistanceJoint2D distance = holder.AddComponent<DistanceJoint2D>();
            distance.distance = 0;
            distance.maxDistanceOnly = true;
            SpringJoint2D spring = holder.AddComponent<SpringJoint2D>();
            spring.dampingRatio = 5;
            spring.frequency = 3;
            SliderJoint2D slider = holder.AddComponent<SliderJoint2D>();
            slider.angle = 45;
            JointTranslationLimits2D range = new JointTranslationLimits2D();
            range.min = 2;
            range.max = 1;
            slider.limits = range;
            WheelJoint2D wheel = holder.AddComponent<WheelJoint2D>();
            JointSuspension2D suspension = wheel.suspension;
            suspension.frequency = 4;
            wheel.suspension = suspension;
            string seen = Scene.Text(distance.distance) + " " + distance.maxDistanceOnly + " " +
                          Scene.Text(spring.dampingRatio) + " " + Scene.Text(spring.frequency) + " " +
                          Scene.Text(slider.angle) + " " + Scene.Text(slider.limits.max) + " " +
                          slider.useLimits + " " +
                          Scene.Text(wheel.suspension.angle) + " " + Scene.Text(wheel.suspension.frequency) + " " +
                          Scene.Text(wheel.jointTranslation);

            GameObject area = At("Area", 0, 5);
            area.AddComponent<BoxCollider2D>().usedByEffector = true;
            AreaEffector2D push = area.AddComponent<AreaEffector2D>();
            push.forceDirection = 1000;
            push.drag = -1;
            push.forceTarget = EffectorSelection2D.Collider;
            push.colliderMask = 5;
            PointEffector2D point = At("Point", 0, 10).AddComponent<PointEffector2D>();
            point.distanceScale = 0;
            point.forceMode = EffectorForceMode2D.InverseSquared;
            PlatformEffector2D platform = At("Platform", 0, 15).AddComponent<PlatformEffector2D>();
            platform.sideAngleVariance = 100;
            SurfaceEffector2D surface = At("Surface", 0, 20).AddComponent<SurfaceEffector2D>();
            surface.speed = 3;
            seen += "|" + Scene.Text(push.forceDirection) + " " + Scene.Text(push.drag) + " " + push.forceTarget + " " +
                    push.colliderMask + " " + push.designedForTrigger + " " + Scene.Text(point.distanceScale) + " " +
                    point.forceMode + " " + Scene.Text(point.forceMagnitude) + " " + platform.oneWay + " " +
                    Scene.Text(platform.sideAngleVariance) + " " + platform.designedForNonTrigger + " " +
                    Scene.Text(surface.speed);
            Object.DestroyImmediate(holder);
            Object.DestroyImmediate(area);
            Object.DestroyImmediate(point.gameObject);
            Object.DestroyImmediate(platform.gameObject);
            Object.DestroyImmediate(surface.gameObject);
            return seen;
        }

        // A destroyed joint raises on every call.
        public static string Destroyed()
        {
            GameObject holder = At("Holder", 0, 0);
            HingeJoint2D hinge = holder.AddComponent<HingeJoint2D>();
            Object.DestroyImmediate(holder);
            try
            {
                return hinge.jointAngle.ToString();
            }
            catch (NullReferenceException)
            {
                return "raised";
            }
        }
    }
}
