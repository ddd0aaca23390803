add_executable(registry_peer registry_peer.cpp)
target_link_libraries(registry_peer PRIVATE SVPlatform)

sv_test(platform_test SOURCES registry_test.cpp text_test.cpp LIBS SVPlatform)
add_dependencies(platform_test registry_peer)
