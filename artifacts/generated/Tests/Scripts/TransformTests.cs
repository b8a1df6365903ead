using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    public static class TransformTests
    {
        static Transform s_Destroyed;

        static void Dispose(Transform root)
        {
            Object.DestroyImmediate(Scene.GameObjectOf(root));
        }

        static string Names(Transform parent)
        {
            string names = "";
            for (int i = 0; i < parent.childCount; ++i)
                names += (i == 0 ? "" : ",") + parent.GetChild(i).name;
            return names;
        }

        public static string Hierarchy()
        {
            Transform a = Scene.Create("A");
            Transform b = Scene.Create("B", a);
            Transform c = Scene.Create("C", b);
            Transform d = Scene.Create("D", a);
            string seen = a.childCount + " " + a.GetChildCount() + " " + Names(a) + " " + (c.parent == b) + " " +
                          (c.root == a) + " " + (a.parent == null) + " " + (a.Find("B/C") == c) + " " +
                          (a.Find("X") == null);
            seen += "|" + c.IsChildOf(a) + " " + a.IsChildOf(a) + " " + a.IsChildOf(c) + " " + d.GetSiblingIndex();
            d.SetAsFirstSibling();
            seen += "|" + Names(a);
            d.SetSiblingIndex(1);
            seen += " " + Names(a);
            b.SetAsLastSibling();
            seen += " " + Names(a);
            int enumerated = 0;
            foreach (Transform child in a)
                enumerated += child != null ? 1 : 0;
            seen += " " + enumerated;
            c.parent = null;
            seen += "|" + (c.parent == null) + " " + b.childCount + " " + (c.root == c);
            Dispose(a);
            Dispose(c);
            return seen;
        }

        public static string GetChildOutOfRange(int index)
        {
            Transform a = Scene.Create("A");
            Scene.Create("Only", a);
            try
            {
                return a.GetChild(index).name;
            }
            finally
            {
                Dispose(a);
            }
        }

        public static string GetChildAtCount() { return GetChildOutOfRange(1); }
        public static string GetChildBelowZero() { return GetChildOutOfRange(-1); }

        public static string IsChildOfNull()
        {
            Transform a = Scene.Create("A");
            try
            {
                return a.IsChildOf(null).ToString();
            }
            finally
            {
                Dispose(a);
            }
        }

        public static string Spaces()
        {
            Transform parent = Scene.Create("Parent");
            parent.position = new Vector3(1, 2, 3);
            parent.localScale = new Vector3(2, 2, 2);
            parent.localEulerAngles = new Vector3(0, 90, 0);
            Transform child = Scene.Create("Child", parent);
            child.localPosition = new Vector3(1, 0, 0);
            string seen = Scene.Text(child.position) + " " + Scene.Text(child.lossyScale) + " " +
                          Scene.Text(parent.localEulerAngles) + " " + Scene.Text(parent.localRotation);
            seen += "|" + Scene.Text(parent.TransformPoint(new Vector3(1, 0, 0))) + " " +
                    Scene.Text(parent.InverseTransformPoint(new Vector3(1, 2, 1))) + " " +
                    Scene.Text(parent.TransformDirection(new Vector3(1, 0, 0))) + " " +
                    Scene.Text(parent.TransformVector(new Vector3(1, 0, 0))) + " " +
                    Scene.Text(parent.InverseTransformVector(new Vector3(0, 0, -2))) + " " +
                    Scene.Text(parent.InverseTransformDirection(new Vector3(0, 0, -1)));
            Matrix4x4 toWorld = child.localToWorldMatrix;
            Matrix4x4 toLocal = child.worldToLocalMatrix;
            seen += "|" + Scene.Text(new Vector3(toWorld.m03, toWorld.m13, toWorld.m23)) + " " +
                    Scene.Text(toLocal.m33) + " " + Scene.Text(child.forward) + " " + Scene.Text(child.up);
            Dispose(parent);
            return seen;
        }

        public static string Reparenting()
        {
            Transform parent = Scene.Create("Parent");
            parent.position = new Vector3(10, 0, 0);
            Transform kept = Scene.Create("KeepsWorld");
            kept.position = new Vector3(1, 1, 1);
            kept.SetParent(parent);
            Transform local = Scene.Create("KeepsLocal");
            local.position = new Vector3(1, 1, 1);
            local.SetParent(parent, false);
            string seen =
                Scene.Text(kept.position) + " " + Scene.Text(kept.localPosition) + " " + Scene.Text(local.position);
            parent.SetParent(kept);
            seen += " " + (parent.parent == null);
            parent.DetachChildren();
            seen += "|" + parent.childCount + " " + Scene.Text(kept.position) + " " + Scene.Text(local.position);
            Dispose(parent);
            Dispose(kept);
            Dispose(local);
            return seen;
        }

        public static string Rotations()
        {
            Transform t = Scene.Create("Turner");
            t.LookAt(new Vector3(10, 0, 0));
            string seen = Scene.Text(t.rotation);
            t.LookAt(new Vector3(10, 0, 0));
            seen += " " + Scene.Text(t.rotation);
            t.position = new Vector3(0, 0, 5);
            t.LookAt(new Vector3(0, 0, 5));
            seen += " " + Scene.Text(t.rotation);
            t.LookAt(new Vector3(0, 10, 5));
            seen += " " + Scene.Text(t.forward);
            t.rotation = new Quaternion(0, 0, 0, 1);
            t.RotateAround(new Vector3(0, 1, 0), (float)(System.Math.PI / 2));
            seen += "|" + Scene.Text(t.rotation);
            t.RotateAroundLocal(new Vector3(0, 1, 0), (float)(-System.Math.PI / 2));
            seen += " " + Scene.Text(t.rotation);
            t.rotation = new Quaternion(0, 0, 0, 2);
            seen += " " + Scene.Text(t.rotation);
            Dispose(t);
            return seen;
        }

        // A parent at (1,2,3) turned a quarter about y with scale 2, and a child one unit along
        // the parent's x (world (1,2,1)) turned a further quarter about y: the two frames differ
        // in both the order of turns and the length of a step.
        static Transform TurnedChild(out Transform parent)
        {
            parent = Scene.Create("Parent");
            parent.position = new Vector3(1, 2, 3);
            parent.localScale = new Vector3(2, 2, 2);
            parent.localEulerAngles = new Vector3(0, 90, 0);
            Transform child = Scene.Create("Child", parent);
            child.localPosition = new Vector3(1, 0, 0);
            child.localEulerAngles = new Vector3(0, 90, 0);
            return child;
        }

        static string Pose(Transform t)
        {
            return Scene.Text(t.position) + " " + Scene.Text(t.forward) + " " + Scene.Text(t.up);
        }

        public static string TranslateInEachFrame()
        {
            Transform parent;
            Transform child = TurnedChild(out parent);
            child.Translate(1, 0, 0);
            string seen = Scene.Text(child.position);
            child.Translate(new Vector3(1, 0, 0), Space.World);
            seen += " " + Scene.Text(child.position);
            child.Translate(new Vector3(0, 0, 1), parent);
            seen += " " + Scene.Text(child.position);
            child.Translate(0, 1, 0, (Transform)null);
            seen += " " + Scene.Text(child.position);
            child.Translate(0, 0, 1, Space.Self);
            seen += " " + Scene.Text(child.position) + " " + Scene.Text(child.forward);
            Dispose(parent);
            return seen;
        }

        // Each turn starts again from the fixture: own axes, world axes, and the same by axis
        // and angle.
        public static string RotateInEachFrame()
        {
            string seen = "";
            for (int form = 0; form < 6; ++form)
            {
                Transform parent;
                Transform child = TurnedChild(out parent);
                if (form == 0) child.Rotate(90, 0, 0);
                if (form == 1) child.Rotate(new Vector3(90, 0, 0), Space.World);
                if (form == 2) child.Rotate(Vector3.right, 90);
                if (form == 3) child.Rotate(Vector3.right, 90, Space.World);
                if (form == 4) child.Rotate(0, 0, 0, Space.World);
                if (form == 5) child.Rotate(Vector3.zero, 90, Space.World);
                seen += (form == 0 ? "" : "|") + Pose(child);
                Dispose(parent);
            }
            return seen;
        }

        public static string RotateAroundAPoint()
        {
            Transform t = Scene.Create("Orbiter");
            t.position = new Vector3(2, 0, 0);
            t.RotateAround(new Vector3(1, 0, 0), Vector3.up, 90);
            string seen = Pose(t) + " " + Scene.Text(t.rotation);
            t.RotateAround(new Vector3(5, 5, 5), Vector3.zero, 90);
            seen += "|" + Pose(t);
            Dispose(t);
            return seen;
        }

        public static string EulerAnglesWorldAndLocal()
        {
            Transform parent;
            Transform child = TurnedChild(out parent);
            string seen = Scene.Text(child.eulerAngles) + " " + Scene.Text(child.localEulerAngles);
            child.eulerAngles = new Vector3(0, 0, 0);
            seen += " " + Scene.Text(child.localEulerAngles) + " " + Scene.Text(child.forward);
            child.eulerAngles = new Vector3(0, 450, 0);
            seen += " " + Scene.Text(child.eulerAngles);
            Dispose(parent);
            return seen;
        }

        public static string DirectionSetters()
        {
            Transform parent;
            Transform child = TurnedChild(out parent);
            child.forward = new Vector3(0, 0, 1);
            string seen = Scene.Text(child.localEulerAngles) + " " + Pose(child);
            child.up = new Vector3(0, 0, 1);
            seen += "|" + Pose(child);
            child.right = new Vector3(0, 1, 0);
            seen += "|" + Pose(child) + " " + Scene.Text(child.right);
            Dispose(parent);
            return seen;
        }

        public static string ChangedFlag()
        {
            Transform t = Scene.Create("Flagged");
            t.hasChanged = false;
            string seen = t.hasChanged.ToString();
            t.position = new Vector3(0, 1, 0);
            seen += " " + t.hasChanged;
            t.hasChanged = false;
            seen += " " + t.hasChanged;
            Dispose(t);
            return seen;
        }

        public static string UseAfterDestroy()
        {
            s_Destroyed = Scene.Create("Short-lived");
            Dispose(s_Destroyed);
            return (s_Destroyed == null).ToString();
        }

        public static string PositionOfDestroyed()
        {
            return Scene.Text(s_Destroyed.position);
        }

        public static string ChildCountOfDestroyed()
        {
            return s_Destroyed.childCount.ToString();
        }

        public static string TranslateOfDestroyed()
        {
            s_Destroyed.Translate(1, 0, 0);
            return "no exception";
        }

        public static string LookAtOfDestroyed()
        {
            s_Destroyed.LookAt(new Vector3(1, 0, 0));
            return "no exception";
        }
    }
}
