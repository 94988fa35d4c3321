# shellcheck shell=bash
# Sourced by every script that sets up, configures or builds this checkout, and
# called at its root before any of that:
#   refuse_unbuildable_checkout   ends the script (status 1) with one line that
#                                 names the sign when the checkout's path holds
#                                 one that no build can work under
# CMake splits a path at a ; (and then makes folders beside the checkout), takes
# " and \ as quote and escape, and neither Make nor Ninja runs a command with a |
# or a $( in a path as written. Under a tab Make finds no source and Ninja, which
# splits the compiler's lists of headers there, builds all again every time; a
# line break stops CMake itself. CMake takes $PWD as the checkout's path, so that
# is the one checked.
refuse_unbuildable_checkout() {
  local signs=(";" "|" "\"" "\\" "\$(" $'\t' $'\n') i
  local names=("a semicolon (;)" "a vertical bar (|)" "a double quote (\")" "a backslash (\\)"
               "a dollar sign before a parenthesis (\$()" "a tab" "a line break")
  for i in "${!signs[@]}"; do
    [[ "$PWD" == *"${signs[i]}"* ]] || continue
    echo "A checkout at a path with ${names[i]} cannot be built; move it to a path without one: $PWD" >&2
    exit 1
  done
}
