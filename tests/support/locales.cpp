/*
 * Builds a missing locale with localedef and switches the process into it. The folder that
 * GeneratedLocaleFolder returns is what LocaleSwitch expects for LOCPATH. An empty one means the
 * locale could not be had, so the caller has to check it before making the switch.
 */
#include "support/locales.h"

#include "support/run.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

std::string GeneratedLocaleFolder(const std::string& locale, std::string& whyNot) {
  const std::string folder = std::string(KOLVERTA_TEST_BUILD_DIR) + "/locales";
  const std::string target = folder + "/" + locale;
  if (PathExists(target + "/LC_NUMERIC")) return folder;

  std::size_t dot = locale.find('.');
  if (dot == std::string::npos) {
    whyNot = "the locale name " + locale + " names no character set";
    return "";
  }
  if (!CommandSucceeds({"localedef", "--help"})) {
    whyNot = "localedef is not installed (Debian: locales), so " + locale + " cannot be generated";
    return "";
  }
  // Made beside its place and renamed into it whole, so that a run at the
  // same time never sees half a locale.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  std::string building = folder + "/.building-XXXXXX";
  if (!mkdtemp(building.data())) {
    whyNot = "cannot make a folder in " + folder;
    return "";
  }
  const std::string made = building + "/" + locale;
  std::filesystem::create_directory(made, error);
  // The name is split at its dot: "de_DE.UTF-8" gives -i de_DE and -f UTF-8.
  RunResult result = RunProgram(
      {"localedef", "-i", locale.substr(0, dot), "-f", locale.substr(dot + 1), made}, building);
  // The rename fails when another run has already put a filled folder there; the check for
  // LC_NUMERIC below then still finds a usable locale.
  if (result.exitCode == 0) std::rename(made.c_str(), target.c_str());
  std::filesystem::remove_all(building, error);
  if (!PathExists(target + "/LC_NUMERIC")) {
    whyNot = "localedef could not generate " + locale + ": " + result.output + result.errors;
    return "";
  }
  return folder;
}

LocaleSwitch::LocaleSwitch(const std::string& folder, const std::string& locale) {
  const char* path = std::getenv("LOCPATH");
  hadPath_ = path != nullptr;
  // Copied because the setenv below may invalidate the pointer that getenv returned.
  if (path) previousPath_ = path;
  // LOCPATH has to be set before setlocale, which looks there for the locale.
  setenv("LOCPATH", folder.c_str(), 1);
  active_ = std::setlocale(LC_ALL, locale.c_str()) != nullptr;
}

LocaleSwitch::~LocaleSwitch() {
  std::setlocale(LC_ALL, "C");
  if (hadPath_) {
    setenv("LOCPATH", previousPath_.c_str(), 1);
  } else {
    unsetenv("LOCPATH");
  }
}
