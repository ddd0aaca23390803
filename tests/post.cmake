sv_test(post_test
  SOURCES post_test_encoding.cpp post_test_mail.cpp
  LIBS SVPost)
target_compile_definitions(post_test PRIVATE
  SORVANE_SMTP_PEER="${CMAKE_CURRENT_SOURCE_DIR}/support/smtp_peer.py")

sv_test(statistics_test
  SOURCES statistics_test_report.cpp statistics_test_thread.cpp statistics_test_engine.cpp
  LIBS SVEngineCore)
add_dependencies(statistics_test SVEngine)
target_compile_definitions(statistics_test PRIVATE
  SORVANE_SMTP_PEER="${CMAKE_CURRENT_SOURCE_DIR}/support/smtp_peer.py")
