sv_test(platform_test SOURCES registry_test.cpp text_test.cpp LIBS SVPlatform)
