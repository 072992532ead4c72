#pragma once
// The numbers of the command line and of the layout file, read the way the
// standard string-to-long conversion reads them.

// White space, an optional sign, then digits up to the first other
// character; no digits read as 0. A value beyond a long is held at its
// limit, so that a long run of digits never wraps to a small number.
long LeadingInteger(const char* text);
