#!/usr/bin/env bash
# Fails (exit 1) when a file includes a header of a higher layer, listing file:line and the
# include. The layers, lowest first:
#   1 the foundation (Runtime/Foundation, External/TLSF, External/Win32)
#   2 the transfer framework and the file system (Runtime/Serialization: Transfer, TypeTree,
#     SafeBinaryRead, Blob, FileSystem, CommonString)
#   3 the object model (Runtime/ObjectModel)
#   4 the persistence side of serialization (the rest of Runtime/Serialization), the player's
#     managers (Runtime/Player/Managers) and the delayed calls (Runtime/ObjectModel/DelayedCalls)
#   5 the modules above (Runtime/GfxDevice, Runtime/Shaders, Runtime/Mono)
#   6 Runtime/Player
#   7 Platform/Windows and the bindings (artifacts/generated)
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
      if (path ~ /^Runtime\/(ObjectModel\/DelayedCalls|Player\/Managers)\//) return 4
      if (path ~ /^Runtime\/ObjectModel\//) return 3
      if (path ~ /^Runtime\/Serialization\//) return 4
      if (path ~ /^Runtime\/(GfxDevice|Shaders|Mono)\//) return 5
      if (path ~ /^Runtime\/Player\//) return 6
      if (path ~ /^(Platform\/Windows|artifacts\/generated)\//) return 7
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

# The link lines: a library or program may link only targets of its own layer or below, so a
# lower library cannot pull a higher one into every program that uses it. Every target the tree
# defines has a layer: by name below, or layer 8 for whatever Tools, Benchmarks, Tests/Fuzz and
# Tests/EndToEnd define. A test program <Name>Tests sits at the layer of <Name>; like the includes, it may also
# link the test main and, from layer 4 up, the serialized-file writer. Names the tree does not
# define (system and package libraries) are not checked.
git ls-files --cached --others --exclude-standard -- 'CMakeLists.txt' '*/CMakeLists.txt' |
  while read -r file; do printf 'kavri_file(%s)\n' "$file"; sed 's/#.*//' "$file"; done | awk -v RS=')' '
    function targetLayer(name, base) {
      if (name in layers) return layers[name]
      if (name ~ /Tests$/) { base = name; sub(/Tests$/, "", base); if (base in layers) return layers[base] }
      return 0
    }
    # The command of a record (the text up to one closing parenthesis) and its words.
    function parse(record, command, words,    text, n) {
      if (!match(record, "(^|[^A-Za-z0-9_])" command "[ \t\n]*\\(")) return 0
      text = substr(record, RSTART + RLENGTH)
      gsub(/[ \t\n]+/, " ", text)
      sub(/^ /, "", text)
      n = split(text, words, " ")
      return n
    }
    # Targets defined in the tool folders sit on top unless named in the table.
    function define(name) {
      defined[name] = 1
      if (toolFolder && !(name in layers)) layers[name] = 8
    }
    function link(from, to) {
      if (to ~ /^(PUBLIC|PRIVATE|INTERFACE)$/ || to ~ /[$]/ || from ~ /[$]/) return
      links[++linkCount] = from SUBSEP to
    }
    BEGIN {
      split("Foundation KavriTLSF KavriWin32 KavriTestMain", l1); for (i in l1) layers[l1[i]] = 1
      layers["SerializationTransfer"] = 2
      layers["ObjectModel"] = 3
      layers["Serialization"] = 4
      layers["PlayerManagers"] = 4
      layers["DelayedCalls"] = 4
      split("GfxDevice Shaders Mono kavrimono kavrimono-incomplete KavriScriptTestPlugin", l5); for (i in l5) layers[l5[i]] = 5
      layers["Player"] = 6
      split("PlatformWindows kavri-player KavriTestPluginFull KavriTestPluginBare KavriBindings KavriBindingsAtStartup KavriBindingsScriptDataTests", l7); for (i in l7) layers[l7[i]] = 7
      layers["KavriSerializedFileWriter"] = 8
    }
    {
      if ((n = parse($0, "kavri_file", w)) > 0) {
        toolFolder = w[1] ~ /^(Tools|Benchmarks|Tests\/Fuzz|Tests\/EndToEnd)\//
      } else if ((n = parse($0, "kavri_add_module", w)) > 0) {
        define(w[1])
        list = ""
        for (i = 2; i <= n; ++i) {
          if (w[i] == "DEPENDS" || w[i] == "TEST_DEPENDS" || w[i] ~ /^(DIRECTORY|SOURCE_DIRS|TEST_DIRS)$/) { list = w[i]; continue }
          if (list == "DEPENDS") link(w[1], w[i])
          else if (list == "TEST_DEPENDS") link(w[1] "Tests", w[i])
        }
      } else if ((n = parse($0, "add_library", w)) > 0 || (n = parse($0, "add_executable", w)) > 0) {
        define(w[1])
      } else if ((n = parse($0, "target_link_libraries", w)) > 0) {
        for (i = 2; i <= n; ++i) link(w[1], w[i])
      }
    }
    END {
      for (name in defined) {
        if (name ~ /[$]/ || targetLayer(name) > 0) continue
        printf "CMake target %s has no layer: give it one in scripts/check-layers.sh\n", name
        failed = 1
      }
      for (i = 1; i <= linkCount; ++i) {
        split(links[i], pair, SUBSEP)
        from = targetLayer(pair[1]); to = targetLayer(pair[2])
        if (from == 0 || to == 0 || from == 8) continue
        if (pair[1] ~ /Tests$/ && (pair[2] == "KavriTestMain" || (pair[2] == "KavriSerializedFileWriter" && from >= 4))) continue
        if (to > from) { printf "CMake: %s links %s (layer %d above layer %d)\n", pair[1], pair[2], to, from; failed = 1 }
      }
      exit failed
    }
  ' && status=0 || status=$?

if [ "$status" != 0 ]; then
  echo "check-layers: a lower target links a higher one (reach up through a *Hooks table instead)" >&2
  exit 1
fi
echo "check-layers: every link points down"
