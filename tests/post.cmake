sv_test(post_test
  SOURCES post_test_encoding.cpp post_test_mail.cpp
  LIBS SVPost)
target_compile_definitions(post_test PRIVATE
  SORVANE_SMTP_PEER="${CMAKE_CURRENT_SOURCE_DIR}/support/smtp_peer.py")
