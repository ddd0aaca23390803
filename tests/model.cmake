sv_test(model_test SOURCES map_test.cpp crypt_test.cpp entry_test.cpp ini_test.cpp LIBS SVCore)
add_executable(ini_peer ini_peer.cpp)
target_link_libraries(ini_peer PRIVATE SVCore)
add_dependencies(model_test ini_peer)
