#!/usr/bin/env bash
# Fails (exit 1) when a file includes a header of a higher layer, listing file:line and the
# include. The layers, lowest first:
#   1 the foundation (Runtime/Foundation, External/TLSF, External/Win32)
#   2 the transfer framework and the file system (Runtime/Serialization: Transfer, TypeTree,
#     SafeBinaryRead, Blob, FileSystem, CommonString)
#   3 the object model (Runtime/ObjectModel)
#   4 the persistence side of serialization (the rest of Runtime/Serialization)
#   5 the modules above (Runtime/GfxDevice, Runtime/Shaders, Runtime/Mono)
#   6 Runtime/Player
#   7 Platform/Windows
#   8 Tools and Benchmarks (may include anything)
# A Tests folder sits at its module's layer and may also include Tests/Support, which itself
# may include the foundation only. The persistence side's tests may use the serialized-file
# writer of Tools/SerializedFileWriter to make their fixtures.
set -euo pipefail
cd "$(dirname "$0")/.."

git ls-files -z --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.c' '*.inl' |
  xargs -0 awk '
    # The layer of a path (file or included header); 0 for paths outside the layers.
    function layer(path) {
      if (path ~ /^Tests\/Support\//) return 1
      if (path ~ /^(Runtime\/Foundation|External\/TLSF|External\/Win32)\//) return 1
      if (path ~ /^Runtime\/Serialization\/Tests\/Transfer\//) return 2
      if (path ~ /^Runtime\/Serialization\/(Transfer|TypeTree|SafeBinaryRead|Blob|FileSystem)\//) return 2
      if (path ~ /^Runtime\/Serialization\/CommonString\./) return 2
      if (path ~ /^Runtime\/ObjectModel\//) return 3
      if (path ~ /^Runtime\/Serialization\//) return 4
      if (path ~ /^Runtime\/(GfxDevice|Shaders|Mono)\//) return 5
      if (path ~ /^Runtime\/Player\//) return 6
      if (path ~ /^Platform\/Windows\//) return 7
      if (path ~ /^(Tools|Benchmarks)\//) return 8
      return 0
    }
    FNR == 1 { from = layer(FILENAME); isTest = FILENAME ~ /\/Tests\//; isSupport = FILENAME ~ /^Tests\/Support\// }
    from == 0 || from == 8 { next }
    /^[ \t]*#[ \t]*include[ \t]*"/ {
      header = $0
      sub(/^[^"]*"/, "", header)
      sub(/".*$/, "", header)
      to = layer(header)
      if (to == 0) next
      if (isSupport) bad = header !~ /^Runtime\/Foundation\//
      else if (isTest) bad = header !~ /^Tests\/Support\// && !(header ~ /^Tools\/SerializedFileWriter\// && from >= 4) && to > from
      else bad = header ~ /(^|\/)Tests\// || to > from
      if (bad) { printf "%s:%d: includes \"%s\" (layer %d above layer %d)\n", FILENAME, FNR, header, to, from; failed = 1 }
    }
    END { exit failed }
  ' && status=0 || status=$?

if [ "$status" != 0 ]; then
  echo "check-layers: a lower layer includes a higher one (reach up through a *Hooks table instead)" >&2
  exit 1
fi
echo "check-layers: every include points down"
