# The filter language on arbitrary text: parsed, verified and evaluated, it
# must never crash, leak or overflow the stack; errors are the engine's.
lantica_fuzz(expression_parser_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/expression_parser_fuzz.cpp
  DEPS lantica_tables_expressions)
