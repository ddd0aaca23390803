sv_test(catalog_test SOURCES catalog_test_dummy.cpp LIBS SVCatalog)
# The database list on real SQLite files; the folder tracker gives the order it must deliver in.
sv_test(catalog_db_test
  SOURCES catalog_test_db.cpp catalog_test_db_file.cpp catalog_test_list_file.cpp
          catalog_test_list_conversion.cpp
  LIBS SVCatalog SVVolume SQLite::SQLite3)
