sv_test(cli_test
  SOURCES cli_test_usage.cpp cli_test_entry.cpp cli_test_mirror.cpp
  LIBS SVCore SVBoard)
add_dependencies(cli_test sorvane)
