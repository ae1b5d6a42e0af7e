#include "app/run.h"

// The program reads no command line.
int main() { termwick::run(); }
