# The data-packet readers on arbitrary bytes: a damaged table file gives the
# packet error, never a crash.
lantica_fuzz(data_packets_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_packets_fuzz.cpp DEPS lantica_platform_data)
