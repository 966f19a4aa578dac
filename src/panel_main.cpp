/*
 * Calls return_big_buffers_when_freed before app::run, whose result becomes the exit code.
 */
#include "app/run.h"
#include "base/freed_memory.h"

int main(int argc, char** argv) {
  orvane::base::return_big_buffers_when_freed();
  return orvane::app::run(argc, argv);
}
