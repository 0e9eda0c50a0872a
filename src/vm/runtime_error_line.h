// The standard-error line of a runtime error report, FILE:LINE:COLUMN:
// error: MESSAGE, naming the file as the user gave it. The load driver
// tells which files the nodes of each program image came from.
#pragma once
#include <string>
#include <vector>

namespace zal {

struct App;
struct Node;

// main_path: the program file as given ("" for program text); files: the
// files of the nodes' source references 1, 2, ...
void remember_source_paths(const App* app, const std::string& main_path, const std::vector<const char*>& files);
// The file a node came from; the image's own name when it is not known.
std::string node_source_path(const App* app, const Node* node);
// Writes the line for a report about the current node of the current
// image (the procedure running is named after the message).
void write_runtime_error_line(const char* message);

}  // namespace zal
