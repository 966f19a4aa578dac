#include "app/run.h"

int main(int argc, char** argv) { return orvane::app::run(argc, argv); }
