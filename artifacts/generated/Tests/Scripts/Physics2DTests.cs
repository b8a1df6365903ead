using System;
using System.Globalization;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // The 2D physics settings, rigid bodies and materials as scripts use them. Scene.Text writes
    // numbers in thousandths; Exact writes a float as it is stored.
    public static class Physics2DTests
    {
        static string Exact(float value) { return value.ToString("R", CultureInfo.InvariantCulture); }

        // Each setter with a value inside, below and above its range, read back.
        public static string SettingsClamps()
        {
            string seen = "";
            foreach (int count in new int[] { 0, -5, 1, 2, 8, int.MaxValue })
            {
                Physics2D.velocityIterations = count;
                Physics2D.positionIterations = count;
                seen += Physics2D.velocityIterations + "/" + Physics2D.positionIterations + " ";
            }
            Physics2D.baumgarteScale = 0;
            Physics2D.minPenetrationForPenalty = 5;
            Physics2D.maxTranslationSpeed = 2000000;
            Physics2D.maxAngularCorrection = 8;
            Physics2D.velocityThreshold = float.NaN;
            seen += "|" + Exact(Physics2D.baumgarteScale) + " " + Exact(Physics2D.minPenetrationForPenalty) + " " +
                    Exact(Physics2D.maxTranslationSpeed) + " " + Exact(Physics2D.maxAngularCorrection) + " " +
                    Exact(Physics2D.velocityThreshold);
            return seen;
        }

        // The two names of the callbacks switch are one switch; the query switches are stored as given.
        public static string Switches()
        {
            Physics2D.deleteStopsCallbacks = true;
            string seen = Physics2D.changeStopsCallbacks + " ";
            Physics2D.changeStopsCallbacks = false;
            seen += Physics2D.deleteStopsCallbacks + " ";
            Physics2D.raycastsHitTriggers = false;
            Physics2D.raycastsStartInColliders = false;
            return seen + Physics2D.raycastsHitTriggers + " " + Physics2D.raycastsStartInColliders;
        }

        // Pairs of layers ignored both ways; a layer outside 0 to 31 changes nothing (logged).
        public static string LayerMatrix()
        {
            Physics2D.IgnoreLayerCollision(3, 5, true);
            Physics2D.IgnoreLayerCollision(3, 3);
            string seen = Physics2D.GetIgnoreLayerCollision(3, 5) + " " + Physics2D.GetIgnoreLayerCollision(5, 3) +
                          " " + Physics2D.GetIgnoreLayerCollision(3, 3) + " " +
                          Physics2D.GetIgnoreLayerCollision(3, 4);
            Physics2D.IgnoreLayerCollision(3, 5, false);
            Physics2D.IgnoreLayerCollision(32, 0, true);
            return seen + "|" + Physics2D.GetIgnoreLayerCollision(5, 3) + " " +
                   Physics2D.GetIgnoreLayerCollision(32, 0) + " " + Physics2D.GetIgnoreLayerCollision(0, -1);
        }

        // A body with no collider: pulled by gravity for a second, written back to its transform.
        static Rigidbody2D MakeBody(string name, Vector2 position)
        {
            GameObject holder = Scene.CreateGameObject(name);
            holder.transform.position = new Vector3(position.x, position.y, 7);
            return holder.AddComponent<Rigidbody2D>();
        }

        // Gravity: read back as written (a gravity that is not finite is refused); a body asleep is
        // woken by a non-zero gravity and not by a zero one; a falling body's transform keeps its z.
        public static string Gravity()
        {
            Rigidbody2D body = MakeBody("Falling", new Vector2(1, 2));
            body.Sleep();
            Physics2D.gravity = Vector2.zero;
            string seen = body.IsSleeping() + " ";
            Physics2D.gravity = new Vector2(0, -1);
            Physics2D.gravity = new Vector2(float.NaN, 0);
            seen += body.IsSleeping() + " " + Scene.Text(Physics2D.gravity);
            Physics2D.gravity = new Vector2(0, -9.81f);
            Scene.StepPhysics2D(50);
            seen += "|" + Scene.Text(body.transform.position) + " " + Scene.Text(body.velocity);
            Object.DestroyImmediate(body.gameObject);
            return seen;
        }

        // The stored values with their ranges, and the modes.
        public static string StoredValues()
        {
            Rigidbody2D body = MakeBody("Stored", Vector2.zero);
            string seen = Exact(body.mass) + " " + Exact(body.drag) + " " + Exact(body.angularDrag) + " " +
                          Exact(body.gravityScale) + " " + body.interpolation + " " + body.sleepMode + " " +
                          body.collisionDetectionMode + " " + body.isKinematic + " " + body.fixedAngle;
            body.mass = 0;
            body.drag = -1;
            body.angularDrag = 2000000;
            body.gravityScale = -3;
            body.interpolation = RigidbodyInterpolation2D.Extrapolate;
            body.sleepMode = RigidbodySleepMode2D.NeverSleep;
            body.collisionDetectionMode = CollisionDetectionMode2D.Continuous;
            body.fixedAngle = true;
            seen += "|" + Exact(body.mass) + " " + Exact(body.drag) + " " + Exact(body.angularDrag) + " " +
                    Exact(body.gravityScale) + " " + body.interpolation + " " + body.sleepMode + " " +
                    body.collisionDetectionMode + " " + body.fixedAngle;
            body.interpolation = (RigidbodyInterpolation2D)7;
            body.sleepMode = (RigidbodySleepMode2D)(-1);
            seen += "|" + body.interpolation + " " + body.sleepMode;
            Object.DestroyImmediate(body.gameObject);
            return seen;
        }

        // Teleports, velocities in degrees, sleeping, simulation and the kinematic switch.
        public static string PoseAndVelocities()
        {
            Rigidbody2D body = MakeBody("Moved", new Vector2(1, 2));
            body.gravityScale = 0;
            string seen = Scene.Text(body.position) + " " + Scene.Text(body.rotation) + " ";
            body.position = new Vector2(3, 4);
            body.rotation = 90;
            body.velocity = new Vector2(2, 0);
            body.angularVelocity = 90;
            seen += Scene.Text(body.position) + " " + Scene.Text(body.rotation) + " " + Scene.Text(body.velocity) +
                    " " + Scene.Text(body.angularVelocity);
            body.position = new Vector2(2e7f, float.NaN);
            body.velocity = new Vector2(float.PositiveInfinity, 0);
            seen += "|" + Scene.Text(body.position) + " " + Scene.Text(body.velocity);
            body.position = new Vector2(2e7f, -2e7f);
            seen += " " + Scene.Text(body.position);
            body.position = new Vector2(3, 4);
            Scene.StepPhysics2D(1);
            seen += "|" + Scene.Text(body.transform.position) + " " + Scene.Text(body.rotation);
            body.Sleep();
            seen += "|" + body.IsSleeping() + " " + body.IsAwake() + " " + Scene.Text(body.velocity) + " ";
            body.WakeUp();
            seen += body.IsSleeping() + " " + body.simulated + " ";
            body.simulated = false;
            seen += body.simulated + " ";
            body.simulated = true;
            body.velocity = new Vector2(5, 5);
            body.isKinematic = true;
            seen += Scene.Text(body.velocity) + " " + body.isKinematic;
            Object.DestroyImmediate(body.gameObject);
            return seen;
        }

        // Forces and impulses on a body of mass 2 with no shapes (inertia 1); torques unchanged.
        public static string Forces()
        {
            Rigidbody2D body = MakeBody("Pushed", Vector2.zero);
            body.gravityScale = 0;
            body.angularDrag = 0;
            body.mass = 2;
            body.AddForce(new Vector2(4, 0), ForceMode2D.Impulse);
            body.AddTorque(1, ForceMode2D.Impulse);
            string seen = Scene.Text(body.velocity) + " " + Scene.Text(body.angularVelocity) + " ";
            body.velocity = Vector2.zero;
            body.angularVelocity = 0;
            body.rotation = 90;
            body.AddRelativeForce(new Vector2(2, 0), ForceMode2D.Impulse);
            seen += Scene.Text(body.velocity) + " ";
            body.velocity = Vector2.zero;
            body.AddForce(new Vector2(10, 0));
            Scene.StepPhysics2D(1);
            seen += Scene.Text(body.velocity) + " ";
            body.velocity = Vector2.zero;
            body.position = Vector2.zero;
            body.AddForceAtPosition(new Vector2(0, 2), new Vector2(1, 0), ForceMode2D.Impulse);
            seen += Scene.Text(body.velocity) + " " + Scene.Text(body.angularVelocity) + " ";
            body.AddForce(new Vector2(float.NaN, 0), ForceMode2D.Impulse);
            seen += Scene.Text(body.velocity) + " ";
            body.isKinematic = true;
            body.AddForce(new Vector2(100, 0), ForceMode2D.Impulse);
            seen += Scene.Text(body.velocity);
            Object.DestroyImmediate(body.gameObject);
            return seen;
        }

        // Points and vectors between world and body space, velocities of points; mass overrides.
        public static string PointsAndMass()
        {
            Rigidbody2D body = MakeBody("Turned", new Vector2(1, 2));
            body.gravityScale = 0;
            body.rotation = 90;
            string seen = Scene.Text(body.GetRelativePoint(new Vector2(1, 0))) + " " +
                          Scene.Text(body.GetPoint(new Vector2(1, 3))) + " " +
                          Scene.Text(body.GetRelativeVector(new Vector2(1, 0))) + " " +
                          Scene.Text(body.GetVector(new Vector2(0, 1))) + " ";
            body.angularVelocity = Mathf.Rad2Deg;
            seen += Scene.Text(body.GetPointVelocity(new Vector2(2, 2))) + " " +
                    Scene.Text(body.GetRelativePointVelocity(new Vector2(0, 1))) + "|";
            seen += Scene.Text(body.centerOfMass) + " " + Scene.Text(body.worldCenterOfMass) + " " +
                    Scene.Text(body.inertia) + " ";
            body.centerOfMass = new Vector2(0.5f, 0);
            body.inertia = 3;
            body.mass = 4;
            seen += Scene.Text(body.centerOfMass) + " " + Scene.Text(body.worldCenterOfMass) + " " +
                    Scene.Text(body.inertia) + " " + Scene.Text(body.mass);
            body.inertia = -1;
            seen += " " + Exact(body.inertia);
            Object.DestroyImmediate(body.gameObject);
            return seen;
        }

        // On an inactive game object there is no body: neutral answers, setters ignored.
        public static string WithoutABody()
        {
            Rigidbody2D body = MakeBody("Inactive", new Vector2(1, 2));
            body.gameObject.SetActive(false);
            body.velocity = new Vector2(3, 3);
            body.centerOfMass = new Vector2(1, 1);
            body.AddForce(Vector2.one, ForceMode2D.Impulse);
            string seen = Scene.Text(body.position) + " " + Scene.Text(body.velocity) + " " + body.IsAwake() + " " +
                          body.IsSleeping() + " " + body.simulated + " " + Scene.Text(body.inertia) + " " +
                          Scene.Text(body.GetRelativePoint(Vector2.one)) + " " + Scene.Text(body.centerOfMass);
            Object.DestroyImmediate(body.gameObject);
            return seen;
        }

        public static string DestroyedBody()
        {
            Rigidbody2D body = MakeBody("Destroyed", Vector2.zero);
            Object.DestroyImmediate(body.gameObject);
            body.AddTorque(1);
            return "no exception";
        }

        // Materials as scripts make them: defaults, writes and the range.
        public static string Materials()
        {
            PhysicsMaterial2D made = new PhysicsMaterial2D("Ice");
            string seen = made.name + " " + Exact(made.friction) + " " + Exact(made.bounciness) + " ";
            made.friction = 0.05f;
            made.bounciness = 0.5f;
            seen += Exact(made.friction) + " " + Exact(made.bounciness) + " ";
            made.friction = -1;
            made.bounciness = 200000;
            PhysicsMaterial2D unnamed = new PhysicsMaterial2D();
            seen += Exact(made.friction) + " " + Exact(made.bounciness) + " " + unnamed.name.Length;
            Object.DestroyImmediate(made);
            Object.DestroyImmediate(unnamed);
            return seen;
        }

        public static string DestroyedMaterial()
        {
            PhysicsMaterial2D made = new PhysicsMaterial2D("Gone");
            Object.DestroyImmediate(made);
            made.friction = 1;
            return "no exception";
        }
    }
}
