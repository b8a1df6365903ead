using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    // The 2D queries as scripts run them against unit boxes at x = 3 ("A", z 0), 6 ("B", z 2,
    // layer 8) and 9 ("C", z -1).
    public static class Physics2DQueryTests
    {
        static GameObject Box(string name, float x, float z)
        {
            GameObject made = Scene.CreateGameObject(name);
            made.transform.position = new Vector3(x, 0, z);
            made.AddComponent<BoxCollider2D>();
            return made;
        }

        static string Hits(RaycastHit2D[] hits, int count)
        {
            string seen = "";
            for (int i = 0; i < count; ++i)
                seen += hits[i].collider.name + Scene.Text(hits[i].point) + Scene.Text(hits[i].fraction) + " ";
            return seen;
        }

        static string Names(Collider2D[] colliders, int count)
        {
            string seen = "";
            for (int i = 0; i < count; ++i)
                seen += colliders[i] == null ? "-" : colliders[i].name;
            return seen;
        }

        // Rays (one, all, into an array too short), a line, a circle cast, a layer mask and a depth
        // range, overlaps (one, all, into an array), the 3D ray, and queries that find nothing.
        public static string Queries()
        {
            GameObject a = Box("A", 3, 0), b = Box("B", 6, 2), c = Box("C", 9, -1);
            b.layer = 8;
            RaycastHit2D first = Physics2D.Raycast(Vector2.zero, Vector2.right, 20);
            string seen = (bool)first + " " + first.collider.name + Scene.Text(first.point) +
                          Scene.Text(first.normal) + Scene.Text(first.distance) + "|";
            RaycastHit2D[] all = Physics2D.RaycastAll(Vector2.zero, Vector2.right);
            seen += all.Length + " " + Hits(all, all.Length) + "|";
            RaycastHit2D[] two = new RaycastHit2D[2];
            int written = Physics2D.RaycastNonAlloc(Vector2.zero, Vector2.right, two, 20);
            seen += written + " " + Hits(two, written) + "|";
            seen += Hits(Physics2D.LinecastAll(new Vector2(10, 0), Vector2.zero), 3) + "|";
            seen += Physics2D.CircleCast(Vector2.zero, 0.25f, Vector2.right, 20).collider.name + "|";
            seen += Hits(Physics2D.RaycastAll(Vector2.zero, Vector2.right, 20, ~(1 << 8)), 2) +
                    Physics2D.RaycastAll(Vector2.zero, Vector2.right, 20, Physics2D.AllLayers, 1, 5).Length + "|";
            GameObject under = Box("Under", 6, -3);
            seen += Physics2D.OverlapPoint(new Vector2(6, 0)).name + " " +
                    Names(Physics2D.OverlapPointAll(new Vector2(6, 0)), 2) + " ";
            Collider2D[] found = new Collider2D[3];
            seen += Physics2D.OverlapAreaNonAlloc(new Vector2(10, 1), new Vector2(5, -1), found) + " " +
                    Names(found, 3) + " " + Physics2D.OverlapCircleAll(new Vector2(4.5f, 0), 1.01f).Length + "|";
            RaycastHit2D picked = Physics2D.GetRayIntersection(new Ray(new Vector3(6, 0, -10), Vector3.forward));
            RaycastHit2D[] falling = Physics2D.GetRayIntersectionAll(new Ray(new Vector3(6, 0, 10), Vector3.back));
            seen += picked.collider.name + Scene.Text(picked.distance) + " " + falling[0].collider.name + "|";
            RaycastHit2D none = Physics2D.Raycast(new Vector2(0, 5), Vector2.right);
            seen += (bool)none + " " + (none.collider == null) + " " + Physics2D.RaycastAll(new Vector2(0, 5),
                                                                                           Vector2.right).Length + " " +
                    Physics2D.RaycastNonAlloc(Vector2.zero, Vector2.right, null) + " " +
                    (Physics2D.OverlapPoint(new Vector2(0, 5)) == null) + " " +
                    Physics2D.CircleCastAll(Vector2.zero, 0, Vector2.right).Length;
            Object.DestroyImmediate(a);
            Object.DestroyImmediate(b);
            Object.DestroyImmediate(c);
            Object.DestroyImmediate(under);
            return seen;
        }
    }
}
