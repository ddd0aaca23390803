/*
 * Stores the five pointers as given without taking ownership. The destructor frees nothing.
 */
#include "CEntryControl.h"

CEntryControl::CEntryControl(CPassFiles* filter, CEntryAccess* entry, CLogFile* log,
                             CCounter* counter, CDryRun* dryRun)
    : m_filter(filter), m_entry(entry), m_log(log), m_counter(counter), m_dryRun(dryRun) {}

CEntryControl::~CEntryControl() = default;
