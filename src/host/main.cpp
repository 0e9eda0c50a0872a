/*
 * The process entry point: it hands the arguments to zal::process_entry and returns its exit
 * status.
 */
#include "host/startup.h"

int main(int argc, char** argv) { return zal::process_entry(argc, argv); }
