# The clean-up of an article's RTF after each placeholder pass, on arbitrary
# text: it must never crash, and what it gives must still read as RTF.
lantica_fuzz(contratti_rtf_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/contratti_rtf_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/src/contracts/contratti_rtf.cpp DEPS lantica_platform_richtext)
