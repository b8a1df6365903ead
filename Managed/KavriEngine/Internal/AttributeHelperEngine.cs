using System;
using System.Collections.Generic;

namespace KavriEngine
{
    // Component rules and flags that the engine reads from script classes.
    internal static class AttributeHelperEngine
    {
        // The types of every RequireComponent of the class and its base classes (the class's own
        // first), or null when there are none.
        internal static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            for (Type type = klass; type != null && type != typeof(MonoBehaviour); type = type.BaseType)
            {
                foreach (RequireComponent attribute in type.GetCustomAttributes(typeof(RequireComponent), false))
                {
                    foreach (Type requiredType in new Type[] { attribute.m_Type0, attribute.m_Type1,
                                                               attribute.m_Type2 })
                    {
                        if (requiredType == null)
                            continue;
                        if (required == null)
                            required = new List<Type>();
                        required.Add(requiredType);
                    }
                }
            }
            return required != null ? required.ToArray() : null;
        }

        internal static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            return null;
        }

        internal static bool CheckIsEditorScript(Type klass)
        {
            return false;
        }
    }
}
