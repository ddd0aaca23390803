# journal_peer: a second process appending to a shared log (multi-process tests).
add_executable(journal_peer journal_peer.cpp)
target_link_libraries(journal_peer PRIVATE SVJournal)

sv_test(journal_test
  SOURCES journal_test_logfile.cpp journal_test_format.cpp journal_test_event.cpp
  LIBS SVJournal)
add_dependencies(journal_test journal_peer)
