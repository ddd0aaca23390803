# The settings application's dialogs, driven with QTest on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Test)
sv_test(settings_test
  SOURCES settings_test_support.cpp settings_test_checks.cpp settings_test_schedule.cpp
          settings_test_mail.cpp
  LIBS SVSettingsUi Qt6::Test)

# Pictures of the dialogs for a person to look at (tools/screenshots.sh); not a test.
add_executable(settings_screenshots settings_screenshots.cpp)
target_link_libraries(settings_screenshots PRIVATE SVSettingsUi)
