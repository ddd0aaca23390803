sv_test(files_test
  SOURCES files_test_names.cpp files_test_attributes.cpp files_test_list_sort.cpp
          files_test_directory_list.cpp
  LIBS SVCore)
