sv_test(files_test
  SOURCES files_test_names.cpp files_test_attributes.cpp files_test_list_sort.cpp
          files_test_directory_list.cpp files_test_w2000.cpp files_test_pass.cpp
  LIBS SVCore)
add_dependencies(files_test file_ops_peer)
