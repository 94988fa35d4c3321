# file(GLOB) reads every [, ], * and ? of its expression as a wildcard, those of
# the folder too: a checkout in "my clone [x]" would find no source at all.
#   brellix_glob_folder(<out> <folder>)      then   file(GLOB files ${<out>}/*.cpp)
# gives the folder as a pattern that matches only that folder.
function(brellix_glob_folder out folder)
  # "[" first: the other two become bracket expressions themselves.
  string(REPLACE "[" "[[]" pattern "${folder}")
  string(REPLACE "*" "[*]" pattern "${pattern}")
  string(REPLACE "?" "[?]" pattern "${pattern}")
  set(${out} "${pattern}" PARENT_SCOPE)
endfunction()
