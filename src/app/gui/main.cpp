#include "app/gui/program.h"

int main() {
  return qv::RunProgram();
}
