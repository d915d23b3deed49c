# Metafile pictures (WMF and EMF) on arbitrary bytes: the record checks run
# in the program, the drawing in a child; neither may take the program down.
lantica_fuzz(metafile_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/metafile_fuzz.cpp DEPS lantica_platform_richtext)
