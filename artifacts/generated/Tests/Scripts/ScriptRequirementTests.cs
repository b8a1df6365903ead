using System;
using KavriEngine;
using Object = KavriEngine.Object;

namespace KavriBindingTests
{
    public class Needed : MonoBehaviour
    {
    }

    [RequireComponent(typeof(Needed))]
    public class Needy : MonoBehaviour
    {
    }

    // Requirements of a base class hold for the derived script.
    public class DerivedNeedy : Needy
    {
    }

    [RequireComponent(typeof(Camera), typeof(Transform))]
    public class NeedsEngineClasses : MonoBehaviour
    {
    }

    // The script is a Behaviour itself: that satisfies the requirement, nothing is added.
    [RequireComponent(typeof(Behaviour))]
    public class NeedsBehaviour : MonoBehaviour
    {
    }

    [RequireComponent(typeof(ChainMiddle))]
    public class ChainTop : MonoBehaviour
    {
    }

    [RequireComponent(typeof(ChainBottom))]
    public class ChainMiddle : MonoBehaviour
    {
    }

    public class ChainBottom : MonoBehaviour
    {
    }

    [RequireComponent(typeof(CycleB))]
    public class CycleA : MonoBehaviour
    {
    }

    [RequireComponent(typeof(CycleA))]
    public class CycleB : MonoBehaviour
    {
    }

    // Added by name only: the test gives it a runtime script asset first, as game data would,
    // and none to the script it requires.
    [RequireComponent(typeof(NamedNeeded))]
    public class NamedNeedy : MonoBehaviour
    {
    }

    public class NamedNeeded : MonoBehaviour
    {
    }

    public static class ScriptRequirementTests
    {
        // The class names of the game object's components, in order.
        static string Components(GameObject gameObject)
        {
            string text = "";
            foreach (Component component in gameObject.GetComponents<Component>())
                text += component.GetType().Name + ",";
            return text.TrimEnd(',');
        }

        static string AddAndList(Func<GameObject, Component> add, Type first)
        {
            GameObject gameObject = new GameObject("Requirements");
            if (first != null)
                gameObject.AddComponent(first);
            Component added = add(gameObject);
            string text = (added != null ? added.GetType().Name : "null") + ":" + Components(gameObject);
            Object.DestroyImmediate(gameObject);
            return text;
        }

        public static string AddedFirst()
        {
            string text = "";
            foreach (Type type in new Type[] { typeof(Needy), typeof(DerivedNeedy), typeof(NeedsEngineClasses),
                                               typeof(ChainTop), typeof(CycleA), typeof(CycleB),
                                               typeof(NeedsBehaviour) })
                text += AddAndList(gameObject => gameObject.AddComponent(type), null) + " ";
            return text.Trim();
        }

        public static string AlreadyPresent()
        {
            return AddAndList(gameObject => gameObject.AddComponent<Needy>(), typeof(Needed)) + " " +
                   AddAndList(gameObject => gameObject.AddComponent<ChainTop>(), typeof(ChainBottom));
        }

        public static string ByName()
        {
            return AddAndList(gameObject => gameObject.AddComponent("NamedNeedy"), null);
        }

        // A required component stays while the script that needs it is there, and goes after it.
        public static string RemovalRefused()
        {
            GameObject gameObject = new GameObject("Dependant");
            Needy needy = gameObject.AddComponent<Needy>();
            NeedsEngineClasses engine = gameObject.AddComponent<NeedsEngineClasses>();
            Object.DestroyImmediate(gameObject.GetComponent<Needed>());
            Object.DestroyImmediate(gameObject.GetComponent<Camera>());
            string text = Components(gameObject);
            Object.DestroyImmediate(needy);
            Object.DestroyImmediate(engine);
            Object.DestroyImmediate(gameObject.GetComponent<Needed>());
            Object.DestroyImmediate(gameObject.GetComponent<Camera>());
            text += "|" + Components(gameObject);
            Object.DestroyImmediate(gameObject);
            return text;
        }
    }
}
