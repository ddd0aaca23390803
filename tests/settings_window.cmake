# The settings application's main window, entry list and wizard, driven with QTest on the
# offscreen platform against a real store and a real worker's board row; and the control-panel
# item's answers.
find_package(Qt6 REQUIRED COMPONENTS Test)
sv_test(settings_window_test
  SOURCES settings_test_support.cpp settings_window_test_list.cpp settings_window_test_wizard.cpp
  LIBS SVSettingsUi SVEngineCore Qt6::Test)

sv_test(panel_test SOURCES panel_test.cpp LIBS SVPanel SVCore)

# Pictures of the main window and the wizard's pages for a person to look at
# (tools/screenshots.sh); not a test.
add_executable(settings_window_screenshots settings_window_screenshots.cpp)
target_link_libraries(settings_window_screenshots PRIVATE SVSettingsUi)
