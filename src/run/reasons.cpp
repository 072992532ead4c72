/*
 * Builds the detail of a file message, adding the system's error text.
 */
#include "run/reasons.h"

#include "platform/errors.h"

std::string WithReason(std::string_view detail, int error) {
  std::string text(detail);
  if (error == 0) return text;
  if (!text.empty()) text += ' ';
  return text + "(" + SystemErrorText(error) + ")";
}
