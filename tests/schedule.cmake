sv_test(schedule_test
  SOURCES schedule_test_forms.cpp schedule_test_checks.cpp schedule_test_calendar.cpp
  LIBS SVSchedule SVCalendar)
