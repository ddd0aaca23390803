# volume_test_peer: walks a tree as another user (unreadable directories when tests run as root).
add_executable(volume_test_peer volume_test_peer.cpp)
target_link_libraries(volume_test_peer PRIVATE SVVolume)

sv_test(volume_test
  SOURCES volume_test_tracking.cpp volume_test_attributes.cpp volume_test_auth.cpp
  LIBS SVVolume)
add_dependencies(volume_test volume_test_peer)
