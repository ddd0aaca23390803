// Strips line breaks from texts that go into one-line places (event details, log lines).
#pragma once

// Removes every carriage return and line feed from `text` in place; null is left alone.
void CutEnterCode(wchar_t* text);
