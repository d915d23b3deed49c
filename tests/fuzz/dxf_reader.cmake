lantica_fuzz(dxf_reader_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dxf_reader_fuzz.cpp
  DEPS lantica_platform_cad)
