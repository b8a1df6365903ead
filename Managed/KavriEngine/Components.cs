namespace KavriEngine
{
    // The component hierarchy that script components derive from.
    public class Component : Object
    {
    }

    public class Behaviour : Component
    {
    }

    public class MonoBehaviour : Behaviour
    {
    }

    public class ScriptableObject : Object
    {
    }
}
