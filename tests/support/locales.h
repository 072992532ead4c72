#pragma once
// Locales for the tests that must see the program unaffected by one: a
// locale the machine lacks is generated with localedef into the build tree,
// so that nothing outside it is touched, and found there through LOCPATH.

#include <string>

// Makes the locale (e.g. "de_DE.UTF-8") available and returns the folder to
// put in LOCPATH; empty, with the reason in `whyNot`, when it cannot be made.
std::string GeneratedLocaleFolder(const std::string& locale, std::string& whyNot);

// Puts the process in the locale from the folder for the object's life and
// back into the "C" locale, with LOCPATH as it was, after it.
class LocaleSwitch {
 public:
  LocaleSwitch(const std::string& folder, const std::string& locale);
  ~LocaleSwitch();
  LocaleSwitch(const LocaleSwitch&) = delete;
  LocaleSwitch& operator=(const LocaleSwitch&) = delete;
  bool active() const { return active_; }

 private:
  bool hadPath_ = false;
  std::string previousPath_;
  bool active_ = false;
};
