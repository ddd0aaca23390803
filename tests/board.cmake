sv_test(board_test SOURCES board_test.cpp cmd_test.cpp LIBS SVBoard SVCmdRequest)
add_dependencies(board_test SVCmd)
