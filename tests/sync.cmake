sv_test(sync_test SOURCES sync_test.cpp sync_test_queue.cpp LIBS SVCore)
add_dependencies(sync_test named_object_peer)
