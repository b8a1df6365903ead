using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // Writes down the 2D collision and trigger messages its game object hears: for collisions the
    // other party, the contact points in decimetres with the normals in hundredths, the point's two
    // colliders and the relative velocity's sign; for triggers the other collider.
    public class ContactListener2D : MonoBehaviour
    {
        public static string heard = "";

        static string Rounded(Vector2 v, float scale)
        {
            return "(" + (int)Math.Round(v.x * scale) + " " + (int)Math.Round(v.y * scale) + ")";
        }

        void Heard(string message, Collision2D collision)
        {
            heard += name + " " + message + " " + collision.collider.name + " " +
                     (collision.rigidbody != null ? collision.rigidbody.name : "-") + " " + collision.enabled;
            foreach (ContactPoint2D contact in collision.contacts)
                heard += " " + Rounded(contact.point, 10) + Rounded(contact.normal, 100) + contact.collider.name + "/" +
                         contact.otherCollider.name;
            heard += " v" + Math.Sign(Math.Round(collision.relativeVelocity.y, 1)) + ";";
        }

        void OnCollisionEnter2D(Collision2D collision) { Heard("enter", collision); }
        void OnCollisionExit2D(Collision2D collision) { Heard("exit", collision); }
        void OnTriggerEnter2D(Collider2D other) { heard += name + " trigger " + other.name + ";"; }
        void OnTriggerExit2D(Collider2D other) { heard += name + " untrigger " + other.name + ";"; }
    }

    // The 2D colliders as scripts set them up and hear them collide.
    public static class Collider2DTests
    {
        static string Exact(float value)
        {
            return value.ToString("R", System.Globalization.CultureInfo.InvariantCulture);
        }

        static GameObject At(string name, float x, float y)
        {
            GameObject made = Scene.CreateGameObject(name);
            made.transform.position = new Vector3(x, y, 0);
            return made;
        }

        // The shared values, the attached body, the shapes, the bounds and the point test of a box;
        // a circle's radius; an edge's points, refused points and reset.
        public static string Shapes()
        {
            GameObject holder = At("Holder", 3, 4);
            BoxCollider2D box = holder.AddComponent<BoxCollider2D>();
            box.size = new Vector2(2, 1);
            string seen = (box.attachedRigidbody == null) + " " + box.shapeCount + " " + box.errorState + " " +
                          Scene.Text(box.bounds.center) + Scene.Text(box.bounds.extents) + " " +
                          box.OverlapPoint(new Vector2(3.9f, 4)) + " " + box.OverlapPoint(new Vector2(4.1f, 4));
            Rigidbody2D body = holder.AddComponent<Rigidbody2D>();
            box.offset = new Vector2(1, 0);
            box.isTrigger = true;
            box.usedByEffector = true;
            PhysicsMaterial2D ice = new PhysicsMaterial2D("Ice");
            box.sharedMaterial = ice;
            seen += "|" + (box.attachedRigidbody == body) + " " + Scene.Text(box.offset) + " " + box.isTrigger + " " +
                    box.usedByEffector + " " + box.sharedMaterial.name + " " + box.OverlapPoint(new Vector2(4.9f, 4));
            box.sharedMaterial = null;
            box.size = new Vector2(float.NaN, 1);
            seen += " " + (box.sharedMaterial == null) + " " + Scene.Text(box.size);

            CircleCollider2D circle = At("Circle", 0, 0).AddComponent<CircleCollider2D>();
            circle.radius = 2.5f;
            seen += "|" + Exact(circle.radius);

            EdgeCollider2D edge = At("Edge", 0, 0).AddComponent<EdgeCollider2D>();
            seen += "|" + edge.pointCount + " " + edge.edgeCount + " ";
            edge.points = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(2, 1) };
            seen += edge.pointCount + " " + edge.edgeCount + " " + edge.shapeCount + " " + Scene.Text(edge.points[2]) +
                    " ";
            edge.points = null;
            edge.points = new Vector2[] { new Vector2(float.NaN, 0), Vector2.one };
            seen += edge.pointCount + " ";
            edge.Reset();
            seen += edge.pointCount + " " + edge.shapeCount;
            Object.DestroyImmediate(holder);
            Object.DestroyImmediate(circle.gameObject);
            Object.DestroyImmediate(edge.gameObject);
            Object.DestroyImmediate(ice);
            return seen;
        }

        static string Raised(Action call)
        {
            try
            {
                call();
                return "none";
            }
            catch (ArgumentException e)
            {
                return e.Message;
            }
        }

        // A polygon's paths: the pentagon it starts with, one square path, a square with a hole
        // (the hole's centre is empty), the path index errors, a primitive and its refusals, and
        // no paths at all.
        public static string Polygons()
        {
            PolygonCollider2D polygon = At("Polygon", 0, 0).AddComponent<PolygonCollider2D>();
            string seen = polygon.pathCount + " " + polygon.GetTotalPointCount() + " " + Scene.Text(polygon.points[0]) +
                          " " + polygon.shapeCount;
            polygon.points = new Vector2[] { new Vector2(-2, -2), new Vector2(2, -2), new Vector2(2, 2),
                                             new Vector2(-2, 2) };
            seen += "|" + polygon.pathCount + " " + polygon.shapeCount + " " + polygon.OverlapPoint(Vector2.zero);
            polygon.pathCount = 2;
            polygon.SetPath(1, new Vector2[] { new Vector2(-1, -1), new Vector2(1, -1), new Vector2(1, 1),
                                               new Vector2(-1, 1) });
            seen += "|" + polygon.GetTotalPointCount() + " " + Scene.Text(polygon.GetPath(1)[2]) + " " +
                    polygon.OverlapPoint(Vector2.zero) + " " + polygon.OverlapPoint(new Vector2(1.5f, 0)) + " " +
                    (polygon.shapeCount >= 2) + " " + polygon.errorState;
            seen += "|" + Raised(() => polygon.GetPath(2)) + "|" + Raised(() => polygon.GetPath(-1)) + "|" +
                    Raised(() => polygon.SetPath(-3, new Vector2[0])) + "|";
            polygon.SetPath(5, new Vector2[0]);
            polygon.CreatePrimitive(4, new Vector2(1, 2), new Vector2(3, 0));
            seen += polygon.pathCount + " " + Scene.Text(polygon.points[0]) + " " +
                    polygon.OverlapPoint(new Vector2(3, 1.5f));
            polygon.CreatePrimitive(2);
            polygon.CreatePrimitive(6, new Vector2(0, 1), Vector2.zero);
            polygon.pathCount = -1;
            polygon.pathCount = 0;
            seen += "|" + polygon.pathCount + " " + polygon.points.Length + " " + polygon.shapeCount + " " +
                    polygon.errorState;
            Object.DestroyImmediate(polygon.gameObject);
            return seen;
        }

        // Null and destroyed colliders: as arguments they raise nothing, as self they raise.
        public static string NullAndDestroyed()
        {
            BoxCollider2D box = At("Box", 0, 0).AddComponent<BoxCollider2D>();
            string seen = box.IsTouching(null) + " " + Physics2D.GetIgnoreCollision(null, box) + " " +
                          Physics2D.IsTouching(box, null) + " " + Physics2D.IsTouchingLayers(null) + " ";
            Physics2D.IgnoreCollision(box, null);
            Physics2D.IgnoreCollision(box, box);
            seen += Physics2D.GetIgnoreCollision(box, box);
            Object.DestroyImmediate(box.gameObject);
            try
            {
                box.isTrigger = true;
            }
            catch (NullReferenceException)
            {
                seen += " raised";
            }
            return seen;
        }

        // A unit box dropped from (2, 1) onto a ground whose top is y 0: both hear the collision,
        // with two points on the top at x 1.5 and 2.5 and the normal towards each receiver; the
        // box then passes a trigger coin on its way up, and leaves the ground. A pair told to ignore
        // each other does not collide.
        public static string Messages()
        {
            ContactListener2D.heard = "";
            GameObject ground = At("Ground", 0, -0.5f);
            ground.AddComponent<BoxCollider2D>().size = new Vector2(10, 1);
            ground.AddComponent<ContactListener2D>();
            GameObject box = At("Box", 2, 1);
            BoxCollider2D boxCollider = box.AddComponent<BoxCollider2D>();
            Rigidbody2D body = box.AddComponent<Rigidbody2D>();
            box.AddComponent<ContactListener2D>();
            GameObject coin = At("Coin", 2, 3);
            coin.AddComponent<CircleCollider2D>().isTrigger = true;
            coin.AddComponent<ContactListener2D>();
            Scene.StepPhysics2D(80);
            string seen = Physics2D.IsTouching(boxCollider, ground.GetComponent<BoxCollider2D>()) + " " +
                          boxCollider.IsTouchingLayers(1) + " " + body.IsSleeping() + "|";
            body.gravityScale = 0;
            body.velocity = new Vector2(0, 10);
            Scene.StepPhysics2D(40);
            seen += ContactListener2D.heard + "|";

            ContactListener2D.heard = "";
            Physics2D.IgnoreCollision(boxCollider, ground.GetComponent<BoxCollider2D>());
            body.gravityScale = 1;
            body.position = new Vector2(6, 1);
            body.velocity = Vector2.zero;
            Scene.StepPhysics2D(40);
            seen += Physics2D.GetIgnoreCollision(ground.GetComponent<BoxCollider2D>(), boxCollider) + " " +
                    (body.position.y < -1) + " [" + ContactListener2D.heard + "]";
            Object.DestroyImmediate(box);
            Object.DestroyImmediate(ground);
            Object.DestroyImmediate(coin);
            return seen;
        }

        // Constant forces as scripts set them: read back as written, and pushing the body.
        public static string ConstantForces()
        {
            GameObject pushed = At("Pushed", 0, 0);
            Rigidbody2D body = pushed.AddComponent<Rigidbody2D>();
            body.gravityScale = 0;
            ConstantForce2D push = pushed.AddComponent<ConstantForce2D>();
            push.force = new Vector2(10, 0);
            push.relativeForce = new Vector2(0, 5);
            push.torque = 90;
            string seen = Scene.Text(push.force) + " " + Scene.Text(push.relativeForce) + " " + Scene.Text(push.torque);
            push.force = new Vector2(float.NaN, 0);
            seen += " " + float.IsNaN(push.force.x);
            Object.DestroyImmediate(pushed);
            return seen;
        }
    }
}
