// The file text the line hooks, the memory report and the stop at a
// runtime error use for a node: the lower-cased base name of the node's
// source file, or "<null>" when the node has none.
#pragma once
#include <string>

namespace zal {

struct App;
struct Node;

const std::string& node_file_text(const App* app, const Node* node);

}  // namespace zal
