# shellcheck shell=bash
# Sourced by every script that sets up, configures or builds this checkout, and
# called at its root before any of that:
#   refuse_unbuildable_checkout   ends the script (status 1) with one line that
#                                 names the sign when the checkout's path holds
#                                 one that no build can work under
# CMake splits a path at a ; (and then makes folders beside the checkout), takes
# " and \ as quote and escape, refuses a custom command's output with a # in its
# path, and neither Make nor Ninja runs a command with a | in a path as written.
# Under a tab Make finds no source and Ninja, which splits the compiler's lists of
# headers there, builds all again every time; a line break stops CMake itself.
# A $ both take as written, but for two forms: CMake reads ${ in the projects it
# writes to test the compiler as its own variable, and it leaves $( followed by a
# name of letters and _ (or none) and ) unescaped in commands, as a variable of
# Make's: Make makes it nothing, Ninja refuses the $(. A $( before anything else
# ($(1), $(é), $(x y)) is taken as written.
# CMake takes $PWD as the checkout's path, so that is the one checked.
refuse_unbuildable_checkout() {
  local signs=(";" "|" "\"" "\\" "#" $'\t' $'\n') i found
  local names=("a semicolon (;)" "a vertical bar (|)" "a double quote (\")" "a backslash (\\)"
               "a number sign (#)" "a tab" "a line break")
  for i in "${!signs[@]}"; do
    [[ "$PWD" == *"${signs[i]}"* ]] || continue
    refuse_checkout_with "${names[i]}"
  done
  if [[ "$PWD" == *'${'* ]]; then
    refuse_checkout_with 'a dollar sign before a brace (${)'
  fi
  found="$(LC_ALL=C grep -oE '[$][(][A-Za-z_]*[)]' <<< "$PWD" | head -n 1 || true)"
  if [ -n "$found" ]; then
    refuse_checkout_with "a dollar sign before a name in parentheses ($found)"
  fi
}

refuse_checkout_with() {
  echo "A checkout at a path with $1 cannot be built; move it to a path without one: $(printable_path "$PWD")" >&2
  exit 1
}

# The path on one line: a line break, a tab and any other control character as
# an escape (\n, \t, \xNN), and a backslash doubled so that the escapes read back.
printable_path() {
  local path="$1" shown="" c i code
  for ((i = 0; i < ${#path}; i++)); do
    c="${path:i:1}"
    case "$c" in
      $'\n') shown+='\n' ;;
      $'\t') shown+='\t' ;;
      '\') shown+='\\' ;;
      [[:cntrl:]]) printf -v code '\\x%02x' "'$c"; shown+="$code" ;;
      *) shown+="$c" ;;
    esac
  done
  printf '%s' "$shown"
}
