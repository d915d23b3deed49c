# The reader of the agency's quotation files over arbitrary bytes.
lantica_fuzz(omi_csv_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/omi_csv_fuzz.cpp ${PROJECT_SOURCE_DIR}/src/imports/omi/omi_csv.cpp
  DEPS lantica_common)
