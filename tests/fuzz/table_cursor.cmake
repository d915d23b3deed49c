# A table made by the cursor, damaged, opened through a cursor and read whole.
lantica_fuzz(table_cursor_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/table_cursor_fuzz.cpp
  DEPS lantica_cursor)
