foreach(peer registry_peer named_object_peer)
  add_executable(${peer} ${peer}.cpp)
  target_link_libraries(${peer} PRIVATE SVPlatform)
endforeach()

sv_test(platform_test
  SOURCES registry_test.cpp named_object_test.cpp text_test.cpp
  LIBS SVPlatform)
target_link_libraries(platform_test PRIVATE SQLite::SQLite3)
add_dependencies(platform_test registry_peer named_object_peer)

# File operations of the platform layer and the retry policy on top of them (CW2000), on real
# temporary trees and with a peer process that holds files, copies under limits and traces.
add_executable(file_ops_peer file_ops_peer.cpp)
target_link_libraries(file_ops_peer PRIVATE SVCore)
sv_test(file_ops_test SOURCES platform_test_file_ops.cpp LIBS SVPlatform)
sv_test(w2000_test SOURCES files_test_w2000.cpp LIBS SVCore)
add_dependencies(file_ops_test file_ops_peer)
add_dependencies(w2000_test file_ops_peer)
