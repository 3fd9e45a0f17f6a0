# Run at build time for one layer (see zeb_layer in CMakeLists.txt): every quoted include in the
# layer's files must name a header by its path from src/ that its view holds. The compiler looks
# beside the including file first, and the view's folders are links into src/, so an include
# such as "../screen/window.h" or a bare "window.h" of another folder would otherwise reach a
# layer the view leaves out.
#   cmake -DLAYER=<name> -DVIEW=<view dir> -DFILES=<file listing the layer's files> -DSTAMP=<file> -P this
file(STRINGS "${FILES}" files)
set(faults)
foreach(source IN LISTS files)
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(header MATCHES "(^|/)\\.\\.?/" OR NOT EXISTS "${VIEW}/${header}")
      list(APPEND faults "${source}: #include \"${header}\" is not a header of ${LAYER} or a layer below it")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n" message)
  message(FATAL_ERROR "${message}")
endif()
file(TOUCH "${STAMP}")
