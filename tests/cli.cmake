sv_test(cli_test
  SOURCES cli_test_usage.cpp cli_test_entry.cpp cli_test_mirror.cpp cli_test_dry_run.cpp
          cli_test_json.cpp cli_test_completion.cpp
  LIBS SVCore SVBoard SVEngineCore)
add_dependencies(cli_test sorvane)
target_compile_definitions(cli_test PRIVATE
  SORVANE_COMPLETION="${PROJECT_SOURCE_DIR}/tools/completion/sorvane")

# Runs killed at random moments lose nothing (a short version; tools/kill_test.py --kills 200
# is the full one).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME kill_test
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/kill_test.py --kills 20 --files 600
          --time-limit 900 --sorvane $<TARGET_FILE:sorvane>)
set_tests_properties(kill_test PROPERTIES TIMEOUT 1200
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")

# Runs cut off by a simulated power loss lose nothing: only what the program made durable
# (syncfs, fsync, fdatasync) survives each cut. The stand-in is a plain library of its own.
add_library(sv_crash_point SHARED support/crash_point.c)
target_compile_options(sv_crash_point PRIVATE -fno-sanitize=all)
target_link_options(sv_crash_point PRIVATE -fno-sanitize=all)
target_link_libraries(sv_crash_point PRIVATE ${CMAKE_DL_LIBS})
add_test(NAME power_loss_test
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/power_loss_test.py --cuts 20
          --sorvane $<TARGET_FILE:sorvane> --crash-point $<TARGET_FILE:sv_crash_point>)
set_tests_properties(power_loss_test PROPERTIES TIMEOUT 1200
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:verify_asan_link_order=0")
