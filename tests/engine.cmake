sv_test(engine_test
  SOURCES engine_test_date_macros.cpp engine_test_history.cpp engine_test_counter.cpp
          engine_test_file_operation.cpp
  LIBS SVEngineCore)
