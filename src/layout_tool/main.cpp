// The entry point of kolverta-layout.

#include "layout_tool/tool.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunLayoutTool(arguments);
}
