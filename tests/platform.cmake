foreach(peer registry_peer named_object_peer)
  add_executable(${peer} ${peer}.cpp)
  target_link_libraries(${peer} PRIVATE SVPlatform)
endforeach()

sv_test(platform_test
  SOURCES registry_test.cpp named_object_test.cpp text_test.cpp
  LIBS SVPlatform)
target_link_libraries(platform_test PRIVATE SQLite::SQLite3)
add_dependencies(platform_test registry_peer named_object_peer)
