# The settings application's help pages: found in the user's language beside the program and in
# an installed layout, and every link in them leads somewhere.
find_package(Qt6 REQUIRED COMPONENTS Core)
sv_test(settings_help_test SOURCES settings_help_test.cpp LIBS SVSettingsUi Qt6::Core)
target_compile_definitions(settings_help_test PRIVATE
                           SVSETTINGS_PROGRAM="$<TARGET_FILE:SVSettings>"
                           SVSETTINGS_HELP_FROM_BIN="${SVSETTINGS_HELP_FROM_BIN}")
add_dependencies(settings_help_test SVSettingsHelp)
