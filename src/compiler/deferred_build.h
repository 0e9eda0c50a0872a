// What the procedure bodies of a program loaded from its compiled file
// need until their first call: the tokens, their heap, the procedure
// tables and the build options. Kept per application and dropped with it,
// or once every body is built.
#pragma once
#include "compiler/compile_load.h"
#include "compiler/node_builder.h"
#include "compiler/processor.h"

namespace zal {

// Takes the load's tokens, heap and interned file names and the tables for
// the bodies in `built.deferred`; the load keeps empty ones.
void keep_deferred_bodies(App* app, CompileLoad& load, ProgramTables& tables, const char* file_name,
                          const BuildOptions& options, BuildResult& built);

}  // namespace zal
