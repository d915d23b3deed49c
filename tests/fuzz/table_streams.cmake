# A stream of records loaded into a small in-memory table in each mode.
lantica_fuzz(table_streams_fuzz
  SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/table_streams_fuzz.cpp
  DEPS lantica_cursor)
