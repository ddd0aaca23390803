# The engine process run as a child in a machine root of its own, with the sorvane command and
# SVCmd as its peers.
sv_test(engine_process_test
  SOURCES engine_test_process.cpp
  LIBS SVCore SVBoard)
add_dependencies(engine_process_test SVEngine sorvane SVCmd)
