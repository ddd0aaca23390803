sv_test(model_test SOURCES map_test.cpp crypt_test.cpp entry_test.cpp LIBS SVCore)
