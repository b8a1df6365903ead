using KavriEngine;

namespace AnimatorTests
{
    // Optimises its Animator's transform hierarchy when the game starts, exposing nothing by
    // path: the bone that carries a renderer below it stays as a direct child of the root.
    public class HierarchyOptimizer : MonoBehaviour
    {
        void Start()
        {
            AnimatorUtility.OptimizeTransformHierarchy(gameObject, new string[0]);
        }
    }
}
