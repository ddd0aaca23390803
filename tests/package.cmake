# The Debian package built from a Release build, installed with dpkg, used and purged on this
# machine: root only (skipped otherwise), one at a time, label "package".
add_test(NAME package_test COMMAND ${PROJECT_SOURCE_DIR}/tools/package_test.sh)
set_tests_properties(package_test PROPERTIES LABELS package TIMEOUT 3600 SKIP_RETURN_CODE 77
                     RUN_SERIAL TRUE)
