# The RTF reader on arbitrary bytes: it must never crash, whatever it reads.
lantica_fuzz(rtf_reader_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/rtf_reader_fuzz.cpp DEPS lantica_platform_richtext)
