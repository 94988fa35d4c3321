# shellcheck shell=bash
# shellcheck disable=SC2034  # generator_args is the caller's to read
# Sourced by the scripts that configure a build folder of this checkout:
#   cmake_generator_args FOLDER   sets generator_args to (-G GENERATOR) for a new
#                                 folder, to () for one that keeps its generator
# Ninja, except where it cannot follow the compiler's lists of headers: Ninja 1.11
# (Debian 12) ends a path in such a list at an apostrophe, an ampersand, * ? < > ^,
# ` or a control character, takes every object as out of date and builds all again
# on every build. Under such a path the build uses Make, which reads those lists
# whole. Blanks, # and $ (the compiler escapes them), [ ] and non-ASCII letters are
# read by both. The paths that neither can build under (a tab, ${ and $(x) among
# them) are refused before this by scripts/checkout_path.sh.
cmake_generator_args() {
  local folder="$1" wanted=Ninja
  if LC_ALL=C grep -q $'[\'&*?<>^`\x01-\x09\x0b-\x1f\x7f]' <<< "$PWD"; then
    wanted="Unix Makefiles"
  fi
  generator_args=()
  if [ -f "$folder/CMakeCache.txt" ]; then
    # A folder that an older script made with Ninja here is made again with Make
    # (its objects with it); any other generator stays as it was chosen.
    if [ "$wanted" = Ninja ] || ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$folder/CMakeCache.txt"; then
      return 0
    fi
    echo "$folder: made with Ninja, which cannot follow headers under this path; made again with Make." >&2
    rm -rf "$folder/CMakeCache.txt" "$folder/CMakeFiles"
  fi
  generator_args=(-G "$wanted")
}
