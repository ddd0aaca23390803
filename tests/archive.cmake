# The archive tracker and its records on archives made with the lha tool (jlha-utils).
sv_test(archive_test SOURCES archive_test_lzh.cpp LIBS SVArchive)
