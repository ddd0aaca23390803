sv_test(util_test
  SOURCES util_test_path.cpp util_test_time.cpp util_test_text.cpp util_test_folder.cpp
          util_test_security.cpp
  LIBS SVCore)
