# The user's language: the English catalog against the sources' message ids, the language rule,
# and the commands as a user under an English or a Japanese locale sees them.
sv_test(i18n_test
  SOURCES i18n_test_catalog.cpp i18n_test_language.cpp i18n_test_commands.cpp
  LIBS SVCore SVPost)
target_compile_definitions(i18n_test PRIVATE SORVANE_POT="${SORVANE_POT}"
                           SORVANE_EN_PO="${PROJECT_SOURCE_DIR}/po/en.po"
                           SORVANE_LOCALE_FROM_PROGRAM="${SORVANE_LOCALE_FROM_PROGRAM}"
                           SORVANE_LOCALE_DIR_INSTALLED="${CMAKE_INSTALL_FULL_LOCALEDIR}")
add_dependencies(i18n_test sorvane_catalogs sorvane SVCmd)
