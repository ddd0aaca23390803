# The service with real processes: the engine started by the launcher, users made for a test
# when run as root, and SVDaemon run in the foreground.
sv_test(service_test
  SOURCES service_test_launcher.cpp service_test_daemon.cpp service_test_runtime.cpp
  LIBS SVService)
add_dependencies(service_test SVEngine SVDaemon sorvane named_object_peer)
