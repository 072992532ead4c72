#pragma once
// The system's own words for why a call failed, for the messages that say
// why a file could not be opened, read, created, written, closed or renamed.

// The system's text for the error number (strerror), as "No such file or
// directory" for ENOENT. The messages keep the C locale's texts.
const char* SystemErrorText(int error);
