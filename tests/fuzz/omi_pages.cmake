# The OMI page readers over arbitrary text: the zone options and the result
# page's quotations must come out or not, never a crash.
lantica_fuzz(omi_pages_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/omi_pages_fuzz.cpp ${PROJECT_SOURCE_DIR}/src/imports/omi/omi_pagine.cpp
    ${PROJECT_SOURCE_DIR}/src/imports/omi/omi_tipologie.cpp
  DEPS lantica_common)
