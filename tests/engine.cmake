sv_test(engine_test
  SOURCES engine_test_date_macros.cpp engine_test_history.cpp engine_test_counter.cpp
          engine_test_file_operation.cpp engine_test_worker.cpp
          engine_test_two_way.cpp
  LIBS SVEngineCore)
add_dependencies(engine_test SVCmd)
