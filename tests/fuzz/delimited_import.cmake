# A delimited text file imported into a small in-memory table.
lantica_fuzz(delimited_import_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/delimited_import_fuzz.cpp
  DEPS lantica_cursor)
