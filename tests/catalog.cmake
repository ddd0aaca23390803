sv_test(catalog_test SOURCES catalog_test_dummy.cpp LIBS SVCatalog)
