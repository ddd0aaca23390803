foreach(peer registry_peer named_object_peer)
  add_executable(${peer} ${peer}.cpp)
  target_link_libraries(${peer} PRIVATE SVPlatform)
endforeach()
# file_ops_peer: holds files, copies under limits and traces, for the file-operation tests.
add_executable(file_ops_peer file_ops_peer.cpp)
target_link_libraries(file_ops_peer PRIVATE SVCore)

sv_test(platform_test
  SOURCES registry_test.cpp named_object_test.cpp text_test.cpp platform_test_file_ops.cpp
          platform_test_file_walk.cpp
  LIBS SVPlatform)
target_link_libraries(platform_test PRIVATE SQLite::SQLite3)
add_dependencies(platform_test registry_peer named_object_peer file_ops_peer)
