# The layers of the source folders: the one table of which folder may include
# which. Each entry names the folders a folder builds on directly; what those build
# on is allowed too (the check follows the arrows down). Arrows only point down:
# a folder never includes a folder above it.
#
# A GUI folder keeps its widgets in a `widgets/` subfolder (its own library, see
# BrellixModule.cmake). Only widgets subfolders and `app` may include widgets
# headers (`<folder>/widgets/...`), and only those of folders they may include.
#
# Checked by cmake/check_layering.cmake (test `include_layering`).
set(BRELLIX_LAYERS
  "platform:"
  "nativelib:platform"
  "recording:nativelib platform"
  "model:recording"
  "signal:platform"
  "raster:platform"
  "analysis:model signal"
  "view:analysis raster model"
  "export:view raster analysis model"
  "radio:recording signal model platform"
  "player:radio view raster"
  "carrierview:radio view raster analysis"
  "stations:view radio model"
  "logbook:stations view radio model"
  "dialogs:player carrierview logbook stations export view radio analysis"
  "batch:export view analysis raster stations"
  "app:dialogs batch player carrierview logbook stations export view radio analysis raster signal model recording nativelib platform")

# Folders that may include widgets headers outside a widgets subfolder: the top,
# which builds the window and starts the program.
set(BRELLIX_WIDGETS_ASSEMBLY_FOLDERS app)
