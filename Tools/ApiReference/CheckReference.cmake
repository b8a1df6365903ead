# Checks the generated scripting API reference: every member row carries its summary (a row
# without one means the documentation's member ID was not matched), and signatures of the forms
# game makers meet most (methods with defaults, properties, generics, ref and out, operators,
# enums) read as C# declares them.
file(READ ${REFERENCE} page)
string(REGEX MATCHALL "\n\\| `[^\n]*` \\|  \\|" unmatched "${page}")
if(unmatched)
  list(LENGTH unmatched count)
  list(GET unmatched 0 first)
  message(FATAL_ERROR "${count} rows of ${REFERENCE} without a summary, the first:${first}")
endif()
foreach(expected
    "### class KavriEngine.MonoBehaviour"
    "`public class MonoBehaviour : Behaviour`"
    "| `void Invoke(string methodName, float time)` |"
    "| `Vector3 position { get; set; }` |"
    "| `T GetComponent<T>()` |"
    "| `static bool Raycast(Ray ray, out RaycastHit hitInfo, float maxDistance = float.PositiveInfinity, int layerMask = -5)` |"
    "| `static Vector3 operator +(Vector3 a, Vector3 b)` |"
    "| `static implicit operator bool(Object exists)` |"
    "| `void Translate(Vector3 translation, Space relativeTo)` |"
    "### enum KavriEngine.KeyCode")
  string(FIND "${page}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${REFERENCE} lacks: ${expected}")
  endif()
endforeach()
